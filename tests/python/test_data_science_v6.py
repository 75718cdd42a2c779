"""Data science rooms of version v6 through the module functions: the element lists of the
V6 node family (previews, connectors, dataset sinks besides the v5 kinds), what the new
elements hold, participants' permissions, verification, commits chained and rebased, and
the error texts of every arm."""

import copy
import unittest

import _tessel_py as m
from data_science_rooms import (BASE, EVERY_KIND_ELEMENTS, EXECUTE, LEAF_CRUD, PARTICIPANTS, RETRIEVE_RESULT,
                                SPECIFICATIONS, UPDATE_STATUS, V6_KIND_ELEMENTS, VerifiedRoomCases, aws, branch, commit,
                                commit_body, computation, compute_node, dataset_sink, dependencies, elements_by_id,
                                every_kind, export_connector, failure, import_connector, initial_pin, next_pin,
                                permission_list, preview, raw_leaf, room, sql, v6_kinds, wire, worker_config)


class CompileRoomTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.nodes = every_kind() + v6_kinds()
        cls.output = m.compile_data_science_data_room(room(6, cls.nodes, PARTICIPANTS))
        cls.elements = elements_by_id(cls.output)

    def test_every_kind_compiles_to_the_element_list(self):
        for commits in (None, []):
            with self.subTest(interactive=commits is not None):
                output = m.compile_data_science_data_room(room(6, self.nodes, PARTICIPANTS, commits))
                self.assertEqual([wire.describe_element(e) for e in wire.element_messages(output.data_room)],
                                 [(s["id"], "attestation specification", None, None) for s in SPECIFICATIONS] +
                                 EVERY_KIND_ELEMENTS + V6_KIND_ELEMENTS + [
                                     ("authentication_method", "authentication method", None, None),
                                     ("participant_owner@x.org", "user permission", None, None),
                                     ("participant_analyst@x.org", "user permission", None, None)])
                self.assertEqual(output.commits, [])
                self.assertEqual(m.verify_data_room(output.data_room, output.commits, output.high_level),
                                 output.high_level.decode())

    def test_the_v5_kinds_compile_as_in_v5(self):
        v5 = wire.element_messages(m.compile_data_science_data_room(room(5, every_kind(), PARTICIPANTS)).data_room)
        v6 = wire.element_messages(self.output.data_room)
        self.assertEqual(v6[:len(v5) - 3], v5[:-3])
        self.assertEqual(v6[-3:], v5[-3:])

    def test_the_preview_airlocks_the_primary_id(self):
        airlock = wire.field(compute_node(self.elements["v"]), 6)
        self.assertEqual(wire.field(airlock, 1), 2**64 - 1)
        self.assertEqual(wire.field(airlock, 2), b"m_match_node")
        for dependency, airlocked in (("t", b"t_validation"), ("p", b"p_container"), ("i", b"i")):
            with self.subTest(dependency=dependency):
                output = m.compile_data_science_data_room(room(6, self.nodes + [preview("w", "W", dependency, 0)]))
                airlock = wire.field(compute_node(elements_by_id(output)["w"]), 6)
                self.assertEqual((wire.field(airlock, 1, 0), wire.field(airlock, 2)), (0, airlocked))

    def test_the_import_names_the_object_and_the_credentials_output(self):
        element = self.elements["i"]
        self.assertEqual(dependencies(element), ["t_validation"])
        config = worker_config(element)
        self.assertEqual(list(wire.fields(config)), [
            (1, b"\x0a\x09my.bucket\x12\x09eu-west-1\x1a\x08data.csv"), (2, b"t_validation")])
        self.assertEqual((wire.field(branch(element), 3, 0), wire.field(wire.field(branch(element), 4), 1),
                          wire.field(branch(element), 5)), (0, 4, b"worker"))

    def test_the_export_uploads_to_the_bucket_in_its_region(self):
        element = self.elements["e"]
        self.assertEqual(dependencies(element), ["r", "t_validation", "t_validation_check"])
        config = worker_config(element)
        self.assertEqual(wire.field(config, 1), b"https://my.bucket.s3.eu-west-1.amazonaws.com")
        self.assertEqual(wire.field(config, 2), b"eu-west-1")
        self.assertEqual(wire.field(wire.field(config, 6), 1), b"r")
        self.assertIsNone(wire.field(config, 5))
        upload = wire.field(config, 4)
        self.assertEqual(wire.field(upload, 1), b"t_validation")
        self.assertEqual(wire.field(wire.field(upload, 2), 1), b"\x0a\x08data.csv\x12\x05a.csv")

    def test_the_export_types(self):
        cases = [({"raw": []}, aws(), 3, b"\x0a\x08data.csv"), ({"zipAllFiles": []}, aws(None), 2, b"\x12\x00"),
                 ({"zipSingleFile": "x"}, aws(""), 2, b"\x0a\x03\x12\x01x")]
        for export_type, kind, choice, content in cases:
            with self.subTest(export_type=export_type):
                node = export_connector("x", "X", "r", "p", export_type, kind)
                output = m.compile_data_science_data_room(room(6, self.nodes + [node]))
                upload = wire.field(worker_config(elements_by_id(output)["x"]), 4)
                self.assertEqual(list(wire.fields(upload)), [(1, b"p_container"), (choice, content)])

    def test_the_export_ignores_the_key_of_all_files_and_takes_an_empty_region(self):
        def config(kind):
            node = export_connector("x", "X", "r", "p", {"zipAllFiles": []}, kind)
            return worker_config(elements_by_id(m.compile_data_science_data_room(room(6, self.nodes + [node])))["x"])

        self.assertEqual(config(aws("key")), config(aws(None)))
        empty_region = config(aws(region=""))
        self.assertEqual(wire.field(empty_region, 1), b"https://my.bucket.s3..amazonaws.com")
        self.assertIsNone(wire.field(empty_region, 2))

    def test_the_dataset_sink_stores_the_input_with_the_key(self):
        element = self.elements["d"]
        self.assertEqual(dependencies(element), ["r", "t_validation", "t_validation_check"])
        config = worker_config(element)
        sink_input = wire.field(config, 1)
        self.assertEqual(wire.field(sink_input, 1), b"t_validation")
        self.assertEqual(wire.field(sink_input, 2), b"Stored")
        files = wire.repeated(wire.field(wire.field(sink_input, 4), 2), 1)
        self.assertEqual(files, [b"\x0a\x05b.csv", b"\x0a\x05a.csv"])
        self.assertEqual([wire.field(config, n) for n in (2, 3, 4)], [b"r", b"import-1", 1])

    def test_the_dataset_sink_input_types(self):
        cases = [({"raw": []}, 3, b""), ({"zip": {"all": []}}, 4, b"\x0a\x00"),
                 ({"zip": {"files": []}}, 4, b"\x12\x00")]
        for input_type, choice, content in cases:
            with self.subTest(input_type=input_type):
                node = dataset_sink("x", "X", "r", "r", input_type)
                config = worker_config(elements_by_id(m.compile_data_science_data_room(room(6, [raw_leaf("r", "R"),
                                                                                                 node])))["x"])
                self.assertEqual(list(wire.fields(wire.field(config, 1))), [(1, b"r"), (2, b"Stored"),
                                                                           (choice, content)])
                self.assertEqual([wire.field(config, n) for n in (2, 3, 4)], [b"r", None, 1])


class PermissionTest(unittest.TestCase):
    def permissions_of(self, roles, interactive=None):
        participants = [{"user": "u@x.org", "permissions": roles}]
        output = m.compile_data_science_data_room(room(6, every_kind() + v6_kinds(), participants, interactive))
        return permission_list(elements_by_id(output)["participant_u@x.org"])

    def test_roles_in_order_then_the_validation_permissions(self):
        roles = [{"dataOwner": {"nodeId": "t"}}, {"analyst": {"nodeId": "v"}}, {"analyst": {"nodeId": "m"}},
                 {"manager": {}}, {"dataOwner": {"nodeId": "r"}}, {"analyst": {"nodeId": "d"}}]
        self.assertEqual(self.permissions_of(roles), BASE + [
            (LEAF_CRUD, "t_leaf"), (EXECUTE, "t_validation"), (RETRIEVE_RESULT, "t_validation"),
            (EXECUTE, "v"), (RETRIEVE_RESULT, "v"), (EXECUTE, "m_match_filter_node"),
            (RETRIEVE_RESULT, "m_match_filter_node"), (UPDATE_STATUS, None),
            (LEAF_CRUD, "r"), (EXECUTE, "r"), (RETRIEVE_RESULT, "r"), (EXECUTE, "d"), (RETRIEVE_RESULT, "d"),
            (RETRIEVE_RESULT, "t_validation_check"), (EXECUTE, "t_validation_check"),
            (RETRIEVE_RESULT, "t_validation_report"), (EXECUTE, "t_validation_report")])

    def test_interactive_rooms_add_the_merge_permissions(self):
        self.assertEqual(self.permissions_of([], []), BASE + [(9, None), (11, None)])

    def test_unknown_nodes_and_owners_of_computations_fail(self):
        for role in ({"analyst": {"nodeId": "zz"}}, {"dataOwner": {"nodeId": "e"}}):
            with self.subTest(role=role):
                node_id = next(iter(role.values()))["nodeId"]
                with self.assertRaises(OSError) as caught:
                    self.permissions_of([role])
                self.assertEqual(str(caught.exception), f"Failed to compile: No node found for '{node_id}'")


def with_payload(node, **changes):
    changed = copy.deepcopy(node)
    payload = next(iter(changed["kind"]["computation"]["kind"].values()))
    payload.update(changes)
    return changed


class ArmErrorTest(unittest.TestCase):
    def test_error_texts(self):
        nodes = every_kind()
        imported = import_connector("x", "X", "r")
        exported = export_connector("x", "X", "r", "p", {"raw": []})
        sink = dataset_sink("x", "X", "r", "p", {"raw": []})
        scripting = next(n for n in nodes if n["id"] == "p")
        cases = [
            (preview("x", "X", "zz"), "No node found for 'zz'"),
            (with_payload(imported, credentialsDependency="zz", specificationId="nope"), "No node found for 'zz'"),
            (with_payload(imported, specificationId="nope", kind=aws(None)),
             "No enclave specification found for 'nope'"),
            (with_payload(imported, kind=aws(None)), "Object key not provided"),
            (with_payload(exported, credentialsDependency="zz"), "No node found for 'zz'"),
            (with_payload(exported, specificationId="nope", dependency={"name": "zz", "exportType": {"raw": []}}),
             "No enclave specification found for 'nope'"),
            (with_payload(exported, dependency={"name": "zz", "exportType": {"raw": []}}, kind=aws(None)),
             "No node found for 'zz'"),
            (with_payload(exported, kind=aws(None)), "Object key not provided"),
            (with_payload(exported, kind=aws(None), dependency={"name": "p", "exportType": {"zipSingleFile": "f"}}),
             "Object key not provided"),
            (with_payload(exported, kind=aws(bucket="evil.com/x?")),
             'Invalid bucket name "evil.com/x?": only letters, digits, ".", "-" and "_" are allowed'),
            (with_payload(exported, kind=aws(region="eu@evil")),
             'Invalid region "eu@evil": only lower-case letters, digits and "-" are allowed'),
            (with_payload(sink, encryptionKeyDependency={"dependency": "zz", "isKeyHexEncoded": False},
                          input={"dependency": "yy", "datasetName": "n", "inputDataType": {"raw": []}}),
             "No node found for 'zz'"),
            (with_payload(sink, input={"dependency": "yy", "datasetName": "n", "inputDataType": {"raw": []}},
                          specificationId="nope"), "No node found for 'yy'"),
            (with_payload(sink, specificationId="nope"), "No enclave specification found for 'nope'"),
            (computation("x", "X", "post", {"specificationId": "worker", "dependency": "r", "useMockBackend": False}),
             "Post computation nodes no longer supported"),
            (sql("x", "X", "zz"), "No node found for 'zz'"),
            (with_payload(scripting, dependencies=["zz"]), "Node not found"),
            (with_payload(scripting, scriptingSpecificationId="nope"), "No enclave specification found for 'nope'"),
            (with_payload(next(n for n in nodes if n["id"] == "k"), region=""),
             "AWS S3Sink Computation requires region to be set"),
            (with_payload(next(n for n in nodes if n["id"] == "m"), config="{"),
             "Failed to deserialise Match node config"),
        ]
        for node, expected in cases:
            node["id"] = "x" if node["id"] in ("p", "k", "m") else node["id"]
            with self.subTest(expected=expected, node=node["kind"]):
                self.assertEqual(failure(self, m.compile_data_science_data_room, room(6, nodes + [node])),
                                 "Failed to compile: " + expected)

    def test_table_leaf_needs_its_python_specification(self):
        leaf = copy.deepcopy(every_kind()[0])
        leaf["kind"]["leaf"]["kind"]["table"]["validationNode"]["pythonSpecificationId"] = "nope"
        self.assertEqual(failure(self, m.compile_data_science_data_room, room(6, [leaf])),
                         "Failed to compile: No python enclave specification found for 'nope'")


class VerifyTest(VerifiedRoomCases, unittest.TestCase):
    version = 6
    nodes = [raw_leaf("r", "Raw"), sql("q", "Query", "r"), preview("v", "Preview", "q")]
    added = [export_connector("e", "Export", "r", "q", {"zipAllFiles": []}),
             dataset_sink("d", "Sink", "r", "e", {"raw": []})]

    def test_a_compile_failure_is_no_mismatch(self):
        self.assertEqual(failure(self, m.verify_data_room, self.output.data_room, self.output.commits,
                                 room(6, [preview("v", "Preview", "zz")])),
                         "Failed to verify: encoding to encoded type failed: No node found for 'zz'")


class CommitTest(unittest.TestCase):
    def setUp(self):
        self.nodes = [raw_leaf("r", "Raw"), sql("q", "Query", "r")]
        self.start = m.compile_data_science_data_room(room(6, self.nodes, [PARTICIPANTS[1]], commits=[]))

    def compile(self, *args, context):
        return m.compile_data_science_commit(commit(6, *args), context)

    def test_commits_chain_by_history_pins_and_replay(self):
        first = self.compile("c1", preview("v", "V", "q"), initial_pin(), context=self.start.commit_context)
        second = self.compile("c2", import_connector("i", "I", "r"), next_pin([first.commit]),
                              context=first.commit_context)
        self.assertEqual(wire.field(wire.unframe(second.commit), 4), next_pin([first.commit]))
        replayed = m.compile_data_science_data_room(room(6, self.nodes, [PARTICIPANTS[1]], commits=[
            commit_body("c1", preview("v", "V", "q"), initial_pin()),
            commit_body("c2", import_connector("i", "I", "r"), next_pin([first.commit]))]))
        self.assertEqual(replayed.commits, [first.commit, second.commit])
        # The known analyst's element changes: its permissions so far, then the new node's.
        modifications = wire.repeated(wire.unframe(second.commit), 5)
        changed = wire.field(modifications[-1], 2)
        self.assertEqual(permission_list(wire.field(changed, 1))[-7:], [
            (EXECUTE, "q"), (RETRIEVE_RESULT, "q"), (UPDATE_STATUS, None), (EXECUTE, "v"), (RETRIEVE_RESULT, "v"),
            (EXECUTE, "i"), (RETRIEVE_RESULT, "i")])

    def test_rebases_merge_new_nodes_and_refuse_taken_ids(self):
        first = self.compile("c1", preview("v", "V", "q"), initial_pin(), context=self.start.commit_context)
        context = first.commit_context
        rebased = self.compile("c2", preview("w", "W", "r"), initial_pin(), context=context)
        self.assertEqual(wire.field(wire.unframe(rebased.commit), 4), initial_pin())
        cases = [
            (preview("v", "V", "r"), initial_pin(), "Merge conflict: Trying to add node that was added previously"),
            (preview("v", "V", "r"), next_pin([first.commit]), "Node with id v already exists"),
            (preview("x", "X", "r"), next_pin([rebased.commit]), "History pin does not refer to an existing history")]
        for new_node, pin, expected in cases:
            with self.subTest(expected):
                self.assertEqual(failure(self, m.compile_data_science_commit, commit(6, "c3", new_node, pin), context),
                                 "Failed to compile: " + expected)
        after = self.compile("c3", preview("x", "X", "w"), next_pin([first.commit, rebased.commit]),
                             context=rebased.commit_context)
        self.assertEqual(wire.field(wire.unframe(after.commit), 4), next_pin([first.commit, rebased.commit]))

    def test_a_context_of_another_version_is_refused(self):
        v5_context = m.compile_data_science_data_room(room(5, self.nodes, commits=[])).commit_context
        body = commit(6, "c1", sql("q1", "Q1", "r"), initial_pin())
        self.assertEqual(failure(self, m.compile_data_science_commit, body, v5_context),
                         "Failed to compile: Incompatible compile context")


if __name__ == "__main__":
    unittest.main()
