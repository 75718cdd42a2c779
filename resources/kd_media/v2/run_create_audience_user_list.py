import shutil
import os

# TODO: This computation should not output anything as it should only be a trigger function.
# Outputting data here is only for testing.

source_dir = '/input'
destination_dir = '/output'
for item in os.listdir(source_dir):
    s = os.path.join(source_dir, item)
    d = os.path.join(destination_dir, item)
    if os.path.isdir(s):
        shutil.copytree(s, d, dirs_exist_ok=True)  # Copy directory and contents
    else:
        shutil.copy2(s, d)  # Copy file
