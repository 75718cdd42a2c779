# Computes the size of every audience type's lookalike audience per reach.
#
# Output file /output/audience_sizes.json:
# {"audience_sizes": [{"audience_type": "shoes", "reach": 1, "size": 1200},
#                     {"audience_type": "shoes", "reach": 2, "size": 2400}]}
import tarfile
import sys

