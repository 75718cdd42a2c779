"""The publisher's view of the activated audiences: the entries of the advertiser's activation
file that are published.

Writes under /output: activated_audiences.json, {"advertiser_manifest_hash": ...,
"activated_audiences": [{"audience_type", "activation_type", "reach" (lookalike entries),
"is_published"}, ...]}."""
import json
import os

INPUT_CONFIG_PATH = "/input/activated_audiences.json"
OUTPUT_CONFIG_PATH = "/output/activated_audiences.json"

if __name__ == '__main__':
    if os.path.exists(INPUT_CONFIG_PATH) and os.path.getsize(INPUT_CONFIG_PATH) > 0:
        with open(INPUT_CONFIG_PATH, "r") as input_file:
            activation = json.load(input_file)
        result = {
            "advertiser_manifest_hash": activation.get("advertiser_manifest_hash"),
            "activated_audiences": [
                entry for entry in activation.get("activated_audiences", []) if entry.get("is_published", False)
            ],
        }
    else:
        result = {"advertiser_manifest_hash": None, "activated_audiences": []}
    with open(OUTPUT_CONFIG_PATH, "w") as output_file:
        json.dump(result, output_file)
