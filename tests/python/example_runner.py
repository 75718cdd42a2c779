"""Runs a script of examples/ with the built module, as the README's example command does."""

import os
import subprocess
import sys

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def run_example(test, script):
    """The standard output of examples/`script`; fails `test` when the script fails."""
    result = subprocess.run([sys.executable, os.path.join(EXAMPLES, script)], capture_output=True, text=True,
                            env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    test.assertEqual(result.returncode, 0, result.stderr)
    return result.stdout
