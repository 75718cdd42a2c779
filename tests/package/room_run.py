"""Runs every node of a compiled room (compiled_rooms) as the enclave runs it, one at a time in the
order of the room's dependencies: each script node in the room runner (runner.Sandbox), on one
Spark JVM when a runner.SparkHost is given, its inputs laid out from the node's own mounts: leaves
from the given contents, static nodes as their files, other nodes' outputs as folders. Each run is
shown a container memory limit, as the enclave's containers have one.

What the platform runs itself stands in here: a validation node's output is what the caller's
`validated` writes for the leaf it validates (the validation program is the platform's), the
environment nodes give the pinned environment (an empty "custom_environment"), and report, log and
check copies are not run."""

import shutil

import compiled_rooms
from runner import Sandbox

# The platform's scripts: creating an environment and checking a validation are not run.
PLATFORM_SCRIPTS = ("/env_creation.py", "/check_validation.py")
VALIDATION_SCRIPT = "/run_validation.py"
# The container memory limit each run is shown (Sandbox.limit_memory). The scripts size their Spark
# sessions from it; without one, from the memory the machine has free at the moment, and on a
# loaded machine with less than 1 GiB free they refuse to start.
MEMORY_LIMIT = 4 * 1024 ** 3


def script_of(node):
    """The path of the Python script the node's command runs, or None."""
    return next((w for w in node.command[1:] if w.startswith("/input/") and w.endswith(".py")), None)


def runs_room_script(node):
    """Whether the node runs a script of the room's own (not the platform's, not a validation)."""
    script = script_of(node)
    return script is not None and not script.endswith(PLATFORM_SCRIPTS + (VALIDATION_SCRIPT,))


class Room:
    """The run of one room's `nodes` under `folder`, the case `case` checking each node's exit.
    `leaves`: {leaf node: text or bytes}; `validated(leaf, folder)` writes into the (existing)
    folder the output of the validation node of that leaf; `env` adds to every run's environment."""

    def __init__(self, case, nodes, folder, leaves, validated, env=None, host=None):
        self.case, self.folder, self.leaves, self.validated = case, folder, leaves, validated
        self.env, self.host = env, host
        self.by_id = {n.id: n for n in nodes}
        self.order = compiled_rooms.dependency_order(nodes)
        self.outputs = {}

    def run_all(self):
        """{node: its output folder} of every node with a command."""
        for node in self.order:
            self.outputs[node.id] = self.run(node)
        return self.outputs

    def run(self, node):
        out = self.folder / node.id
        if runs_room_script(node):
            self.run_script(node, out)
            return out
        out.mkdir()
        if (script_of(node) or "").endswith(VALIDATION_SCRIPT):
            self.validated(dict(node.mounts)["input_data"], out)
        return out

    def run_script(self, node, out):
        with Sandbox() as sandbox:
            sandbox.limit_memory(MEMORY_LIMIT)
            for path, source in node.mounts:
                if self.by_id[source].is_static:
                    sandbox.add_input(path, self.by_id[source].file)
                elif source in self.leaves:
                    sandbox.add_input(path, self.leaves[source])
                elif source in self.outputs:
                    shutil.copytree(self.outputs[source], sandbox.input / path)
            text = self.by_id[dict(node.mounts)[script_of(node).removeprefix("/input/")]].file.decode()
            run = sandbox.run(text, env=self.env, host=self.host)
            self.case.assertEqual(run.returncode, 0, f"{node.id}:\n{run.stderr[-4000:]}")
            shutil.copytree(sandbox.output, out)
