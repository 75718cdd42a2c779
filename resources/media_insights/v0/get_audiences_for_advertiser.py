"""The advertiser's view of the activated audiences: every entry of the advertiser's activation
file, and an unpublished entry for each available retarget audience it does not name.

Writes under /output: activated_audiences.json, {"advertiser_manifest_hash": ...,
"activated_audiences": [{"audience_type", "activation_type", "reach" (lookalike entries),
"is_published"}, ...]}."""
import json
import os

INPUT_CONFIG_PATH = "/input/activated_audiences.json"
AVAILABLE_AUDIENCES_PATH = "/input/compute_available_audiences/available_audiences.json"
OUTPUT_CONFIG_PATH = "/output/activated_audiences.json"


def default_retarget_entry(audience_type):
    return {"audience_type": audience_type, "activation_type": "retarget", "is_published": False}


if __name__ == '__main__':
    with open(AVAILABLE_AUDIENCES_PATH, "r") as available_file:
        available = json.load(available_file)["available_audiences"]
    retarget_types = set(
        entry["audience_type"] for entry in available if entry["activation_type"] == "retarget"
    )
    with open(OUTPUT_CONFIG_PATH, "w") as output_file:
        if os.path.exists(INPUT_CONFIG_PATH) and os.path.getsize(INPUT_CONFIG_PATH) > 0:
            with open(INPUT_CONFIG_PATH, "r") as input_file:
                activation = json.load(input_file)
            activated = activation.get("activated_audiences", [])
            for entry in activated:
                if entry["activation_type"] == "retarget":
                    # A type that is no longer available has nothing to remove.
                    retarget_types.discard(entry["audience_type"])
            result = {
                "advertiser_manifest_hash": activation.get("advertiser_manifest_hash"),
                "activated_audiences": activated + [default_retarget_entry(t) for t in retarget_types],
            }
        else:
            result = {
                "advertiser_manifest_hash": None,
                "activated_audiences": [default_retarget_entry(t) for t in retarget_types],
            }
        json.dump(result, output_file)
