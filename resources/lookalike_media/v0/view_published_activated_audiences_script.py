# Shows the activated audiences that the advertiser published.
#
# Output file /output/activated_audiences.json: as the advertiser's configuration, with the
# published audiences alone.
import json
import os

INPUT_CONFIG_PATH = "/input/activated_audiences.json"
OUTPUT_CONFIG_PATH = "/output/activated_audiences.json"

if __name__ == '__main__':
    if os.path.exists(INPUT_CONFIG_PATH) and os.path.getsize(INPUT_CONFIG_PATH) > 0:
        with open(INPUT_CONFIG_PATH) as file:
            config = json.load(file)
        result = {
            "advertiser_manifest_hash": config.get("advertiser_manifest_hash"),
            "activated_audiences": [
                audience for audience in config.get("activated_audiences", []) if audience.get("is_published", False)
            ],
        }
    else:
        result = {"advertiser_manifest_hash": None, "activated_audiences": []}
    with open(OUTPUT_CONFIG_PATH, "w") as output:
        output.write(json.dumps(result))
