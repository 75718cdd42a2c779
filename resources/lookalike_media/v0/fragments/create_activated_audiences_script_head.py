# For each defined (audience, reach) pair, a separate list of users is made from all scored
# users of the publisher's dataset.
#
# Output files:
# - /output/activated_audience_users.json
# - one CSV file of user ids per audience, for example /output/users_001.csv
import tarfile
import sys

