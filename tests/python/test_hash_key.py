"""No output follows the process's hash key, which each process draws for itself: the tests'
sample rooms of every family (room_samples.py), a room of many nodes with a duplicate id, and
audience lists walked for their dependencies give the same bytes and the same refusals in two
fresh processes, and in a child forked from one (which draws a key of its own as it forks), where
commits on a room compiled before the fork compile as they do in the parent."""

import hashlib
import json
import os
import subprocess
import sys
import unittest

import _tessel_py as m
import room_samples
from data_science_rooms import commit, initial_pin, raw_leaf, room, sql
from versions import DATA_SCIENCE_VERSIONS


def outcome(call):
    try:
        return call()
    except OSError as error:
        return str(error)


def data_science_outcome(text):
    def compiled():
        output = m.compile_data_science_data_room(text)
        return [output.data_room, *output.commits, output.high_level]
    return outcome(compiled)


def many_nodes_room(duplicate, commits=None):
    nodes = [raw_leaf(f"leaf {i}", f"Leaf {i}") for i in range(300)]
    nodes += [sql(f"query {i}", f"Query {i}", f"leaf {i}") for i in range(300)]
    if duplicate:
        nodes.append(raw_leaf("leaf 7", "Again"))
    return room(DATA_SCIENCE_VERSIONS[-1], nodes, commits=commits)


def commit_digest(context):
    """The outcomes of commits on `context` that add a computation on a node of the room (which
    they look up in the room's tables) or on one it lacks."""
    hashed = hashlib.sha256()
    for node in ("leaf 7", "query 299", "no such node"):
        text = commit(DATA_SCIENCE_VERSIONS[-1], "c1", sql("added", "Added", node), initial_pin())

        def compiled():
            output = m.compile_data_science_commit(text, context)
            return [output.commit, output.high_level]
        hashed.update(repr(outcome(compiled)).encode())
    return hashed.hexdigest()


def audience_lists():
    chain = [{"kind": "rulebased", "id": f"a{i}", "source_ref": f"a{i - 1}" if i else "ALL_PUBLISHER_USERS",
              "combine": [{"operator": "union", "source_ref": f"a{j}"} for j in range(max(0, i - 3), i)]}
             for i in range(200)]
    yield "a199", [json.dumps(audience) for audience in chain]
    yield "a150", [json.dumps(audience) for audience in chain + [dict(chain[0], source_ref="a150")]]


def outcomes():
    """Every outcome, in order, as text or bytes."""
    for _, _, text in [*room_samples.matrix_rooms(), *room_samples.every_kind_rooms(),
                       *room_samples.random_data_science_rooms()]:
        yield data_science_outcome(text)
    for duplicate in (False, True):
        yield data_science_outcome(many_nodes_room(duplicate))
    for _, _, text in room_samples.media_insights_rooms():
        yield outcome(lambda: m.compile_media_insights_dcr_serialized(text))
    for _, _, text in room_samples.kd_media_rooms():
        yield outcome(lambda: m.compile_kd_media_dcr_serialized(text))
    for target, texts in audience_lists():
        yield outcome(lambda: m.get_audience_dependencies(target, texts))


def digest():
    hashed = hashlib.sha256()
    for result in outcomes():
        hashed.update(repr(result).encode())
    return hashed.hexdigest()


class HashKey(unittest.TestCase):
    def test_two_processes_give_the_same_outputs(self):
        digests = [subprocess.run([sys.executable, __file__, "--digest"], env=os.environ, check=True,
                                  capture_output=True, text=True).stdout for _ in range(2)]
        self.assertEqual(digests[0], digests[1])
        self.assertEqual(digests[0].strip(), digest())

    def test_a_forked_child_gives_its_parents_outputs(self):
        context = m.compile_data_science_data_room(many_nodes_room(False, commits=[])).commit_context
        expected = commit_digest(context) + digest()
        read_end, write_end = os.pipe()
        child = os.fork()
        if child == 0:
            code = 1
            try:
                os.close(read_end)
                with os.fdopen(write_end, "w") as sent:
                    sent.write(commit_digest(context) + digest())
                code = 0
            finally:
                os._exit(code)
        os.close(write_end)
        with os.fdopen(read_end) as received:
            got = received.read()
        _, status = os.waitpid(child, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        self.assertEqual(got, expected)


if __name__ == "__main__":
    if sys.argv[1:] == ["--digest"]:
        print(digest())
    else:
        unittest.main()
