"""Runs the Python nodes of a compiled media insights room as the enclave runs them: each executes
its own script in the package harness (tests/package/runner.py), in the order of the room's
dependencies, its inputs laid out from the node's own mounts: leaves from the given contents,
static nodes as their files, other nodes' outputs as folders."""

import concurrent.futures
import os
import pathlib
import shutil
import sys
import tempfile
import unittest

import _tessel_py as m
from media_insights_rooms import Room

PACKAGE_TESTS = os.path.join(os.path.dirname(__file__), "..", "package")
sys.path.insert(0, PACKAGE_TESTS)
from runner import Sandbox  # noqa: E402


def python_nodes(room):
    """The nodes that run a script: each follows its script node."""
    return [i for i in room.ids if i + "_script.py" in room.by_id or i + "_script" in room.by_id]


def run_levels(room, nodes):
    """The nodes in levels: each node runs after the nodes it depends on, which are all in
    earlier levels, and the nodes of one level may run side by side."""
    done, levels, pending = set(), [], list(nodes)
    while pending:
        ready = [n for n in pending if all(d in done or d not in nodes for d in room.dependencies(n))]
        if not ready:
            raise AssertionError(f"dependency cycle among {pending}")
        done.update(ready)
        levels.append(ready)
        pending = [n for n in pending if n not in done]
    return levels


class RoomRunCase(unittest.TestCase):
    def run_room(self, document, contents, outputs=None, nodes=None):
        """Runs the Python nodes of the room that the DCR `document` compiles to (`nodes`, by default
        every one), over the leaf `contents` ({node: text or bytes, or {file name: text or bytes} for
        a folder}) and the outputs of earlier runs in `outputs`, the nodes of one level side by side
        (a room runs for minutes one node at a time); returns the nodes in the order they ran and
        the folder of their outputs."""
        room = Room(m.compile_media_insights_dcr_serialized(document))
        if outputs is None:
            outputs = pathlib.Path(tempfile.mkdtemp(prefix="tessel-room-run-"))
            self.addCleanup(shutil.rmtree, outputs)

        def run_node(node):
            with Sandbox() as sandbox:
                for file_name, source in room.mounts(node):
                    target = sandbox.input / file_name
                    if (outputs / source).is_dir():
                        shutil.copytree(outputs / source, target)
                    elif isinstance(contents.get(source), dict):
                        target.mkdir()
                        for name, content in contents[source].items():
                            (target / name).write_bytes(content if isinstance(content, bytes) else content.encode())
                    elif source in contents:
                        sandbox.add_input(file_name, contents[source])
                    else:  # a static node
                        sandbox.add_input(file_name, room.file(source))
                script = (sandbox.input / pathlib.Path(room.command(node)[1]).name).read_text()
                # One thread per model: on these few rows a thread per core costs minutes, not seconds.
                run = sandbox.run(script, env={"OMP_NUM_THREADS": "1"})
                if run.returncode == 0:
                    shutil.rmtree(outputs / node, ignore_errors=True)
                    shutil.copytree(sandbox.output, outputs / node)
                return run

        order = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=5) as pool:
            for level in run_levels(room, [n for n in python_nodes(room) if nodes is None or n in nodes]):
                for node, run in zip(level, pool.map(run_node, level)):
                    self.assertEqual(run.returncode, 0, f"{node}: {run.stderr[-3000:]}")
                order.extend(level)
        return order, outputs
