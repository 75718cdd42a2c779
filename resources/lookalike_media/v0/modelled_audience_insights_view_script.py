# Shows the publisher the insights of the audiences that the advertiser published.
import json
import os

from quarlex_util.error import catch_safe_error

INPUT_DIR = "/input"
OUTPUT_DIR = "/output"
MODELLED_AUDIENCE_INSIGHTS_DIR = os.path.join(INPUT_DIR, "modelled_audience_insights")
INPUT_SEGMENTS_PATH = os.path.join(MODELLED_AUDIENCE_INSIGHTS_DIR, "segments.json")
ACTIVATED_AUDIENCES_CONFIG_PATH = os.path.join(INPUT_DIR, "activated_audiences.json")
OUTPUT_SEGMENTS_PATH = os.path.join(OUTPUT_DIR, "segments.json")

if __name__ == '__main__':
    with catch_safe_error():
        published = []
        if os.path.exists(ACTIVATED_AUDIENCES_CONFIG_PATH) and os.path.getsize(ACTIVATED_AUDIENCES_CONFIG_PATH) > 0:
            with open(ACTIVATED_AUDIENCES_CONFIG_PATH) as file:
                config = json.load(file)
            published = [
                (audience["audience_type"], audience["reach"])
                for audience in config.get("activated_audiences", [])
                if audience.get("is_published", False)
            ]
        with open(INPUT_SEGMENTS_PATH) as file:
            insights = json.load(file)
        audiences = [
            audience for audience in insights["audiences"] if (audience["audience_type"], audience["reach"]) in published
        ]
        with open(OUTPUT_SEGMENTS_PATH, "w") as output:
            output.write(json.dumps({"audiences": audiences}))

# /output/segments.json: the entries of the insights file's "audiences" whose (audience_type,
# reach) pair is published, each with "audience_type", "reach" and "aggregations" as there.
