# Downloads the user list of one generated audience. Run by the publisher only.
#
# Output file: /output/audience_users.csv, one user id per line.
import tarfile
import sys
import os
import json
import shutil

