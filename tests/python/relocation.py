"""The folder into which a test moves a resource script's fixed paths ("/tmp", "/input", ...). The
scripts name those paths bare in their shell commands, as they may where they run, so the folder's
path must be one that a shell reads as one word: a temporary directory whose path holds a space
(TMPDIR="/tmp/a b") cannot serve, and the folder is made in /tmp instead."""

import shlex
import tempfile


def relocation_folder():
    """A TemporaryDirectory for a script's moved paths: in the temporary directory where a shell
    reads its path as one word, else in /tmp."""
    parent = tempfile.gettempdir()
    if shlex.quote(parent) != parent:
        parent = "/tmp"
    return tempfile.TemporaryDirectory(prefix="tessel-relocated-", dir=parent)
