"""Rooms compiled by the module (Python 3.12, TESSEL_PACK_PYTHON) and read back in the package
environment: per compute node its kind, command, mounts, dependencies and static file, in the
room's element order."""

import base64
import dataclasses
import json
import os
import subprocess

from editions import BUILD, PACK_PYTHON, SOURCE

_READ_BACK = r"""
import base64, json, sys
import _tessel_py as m
import wire

room = getattr(m, sys.argv[1])(sys.argv[2])
nodes = []
for element in wire.element_messages(room):
    element_id, kind, _, shape = wire.describe_element(element)
    if kind != "compute node":
        continue
    node = {"id": element_id, "shape": shape, "dependencies": [], "command": None, "mounts": [], "file": None}
    if shape == "branch":
        branch = wire.field(wire.field(element, 2), 3)
        node["dependencies"] = [d.decode() for d in wire.repeated(branch, 2)]
        container = wire.field(wire.unframe(wire.field(branch, 1)), 1)
        if container is None:
            node["file"] = base64.b64encode(wire.static_file(element)).decode()
        else:
            node["command"] = [w.decode() for w in wire.repeated(container, 1)]
            node["mounts"] = [[wire.field(x, 1).decode(), wire.field(x, 2).decode()]
                              for x in wire.repeated(container, 2)]
    nodes.append(node)
print(json.dumps(nodes))
"""


@dataclasses.dataclass
class Node:
    id: str
    shape: str
    dependencies: list
    command: list
    mounts: list
    file: bytes

    @property
    def is_static(self):
        return self.file is not None


def compile_room(entry, document):
    """The compute nodes of the room that the module's `entry` (a compile function taking the
    serialized document) compiles from `document`."""
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([str(BUILD / "python"), str(SOURCE / "examples")]))
    result = subprocess.run([PACK_PYTHON, "-P", "-c", _READ_BACK, entry, json.dumps(document)], capture_output=True,
                            text=True, env=environment, check=True)
    return [Node(n["id"], n["shape"], n["dependencies"], n["command"], [tuple(m) for m in n["mounts"]],
                 base64.b64decode(n["file"]) if n["file"] is not None else None)
            for n in json.loads(result.stdout)]


def dependency_order(nodes):
    """The nodes with a command, each after every node it depends on (room order otherwise)."""
    by_id = {n.id: n for n in nodes}
    done, order = set(), []

    def visit(node):
        if node.id in done:
            return
        done.add(node.id)
        for dependency in node.dependencies:
            visit(by_id[dependency])
        if node.command is not None:
            order.append(node)

    for node in nodes:
        visit(node)
    return order
