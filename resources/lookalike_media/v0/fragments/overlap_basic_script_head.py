# Compute overlap between publisher and advertiser users.
#
# Output files:
# - /output/overlap.json, for example
#   {"audience_types": [
#     {"audience_type": "shoes", "advertiser_size": 1200, "overlap_size": 400},
#     {"audience_type": "travel", "advertiser_size": 800, "overlap_size": 0},
#     {"audience_type": "cars", "advertiser_size": 300, "overlap_size": 100}
#   ]}
# - /output/overlap.db
import tarfile
import sys
import os

