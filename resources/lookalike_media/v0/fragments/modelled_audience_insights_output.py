
# /output/segments.json:
# {"audiences": [
#   {"audience_type": "shoes", "aggregations": [
#     {"id": "<64 hexadecimal digits>",
#      "aggregation": [{"column": "interest", "possible_values": ["N/A", "news", "sports"]}],
#      "audience_type": "shoes",
#      "rows": [["sports", 1.25, 0.5, 0.4, 400, 100]],
#      "columns": ["interest", "affinity_ratio", "share_in_overlap", "share_in_addressable_audience",
#                  "addressable_audience_size", "count_users_overlap"]}
#   ], "reach": 22.0}
# ]}
