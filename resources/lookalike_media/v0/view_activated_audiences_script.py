# Shows the advertiser's activated audiences.
#
# Output file /output/activated_audiences.json, for example
# {"advertiser_manifest_hash": "3f9a0c...e1",
#  "activated_audiences": [{"audience_type": "shoes", "reach": 22, "is_published": true}]}
import json
import os

INPUT_CONFIG_PATH = "/input/activated_audiences.json"
OUTPUT_CONFIG_PATH = "/output/activated_audiences.json"

if __name__ == '__main__':
    with open(OUTPUT_CONFIG_PATH, "w") as output:
        if os.path.exists(INPUT_CONFIG_PATH) and os.path.getsize(INPUT_CONFIG_PATH) > 0:
            with open(INPUT_CONFIG_PATH) as file:
                config = json.load(file)
            result = {
                "advertiser_manifest_hash": config.get("advertiser_manifest_hash"),
                "activated_audiences": config.get("activated_audiences", []),
            }
        else:
            result = {"advertiser_manifest_hash": None, "activated_audiences": []}
        output.write(json.dumps(result))
