"""This computation is meant only as a trigger of the user list computation it mounts and
should not output anything; its output, a copy of its inputs, serves testing."""
import shutil
import os

if __name__ == "__main__":
    for name in os.listdir("/input"):
        source = os.path.join("/input", name)
        target = os.path.join("/output", name)
        if os.path.isdir(source):
            shutil.copytree(source, target, dirs_exist_ok=True)
        else:
            shutil.copy2(source, target)
