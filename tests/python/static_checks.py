"""Static checks of generated scripts, shared by the tests."""

import os
import py_compile
import subprocess
import tempfile


def check_python_source(test, source, name="<generated>"):
    """Fails `test` unless `source` (text) compiles as Python; writes nothing beside it."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "script.py")
        with open(path, "w", encoding="utf-8") as f:
            f.write(source)
        try:
            py_compile.compile(path, cfile=os.path.join(tmp, "script.pyc"), doraise=True)
        except py_compile.PyCompileError as error:
            test.fail(f"{name} does not compile: {error.msg}")


def check_bash_source(test, source, name="<generated>"):
    """Fails `test` unless `bash -n` accepts `source`."""
    result = subprocess.run(["bash", "-n"], input=source, capture_output=True, text=True)
    test.assertEqual(result.returncode, 0, f"{name}: {result.stderr}")
