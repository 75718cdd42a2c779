"""The error texts and prefixes that the callers' pages quote are the module's own: every quoted
text of docs/module-reference.md, docs/rooms-to-bytes.md and docs/versioned-documents.md matches
the message of a failing call below, each function's documented prefix starts the message of
its own failing call, and the upgrade figures of docs/rooms-to-bytes.md are the example's."""

import hashlib
import json
import os
import pathlib
import re
import sys
import unittest

import _tessel_py as m
import data_science_rooms as rooms

SOURCE = pathlib.Path(os.environ.get("TESSEL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
DOCS = SOURCE / "docs"
PAGES = ("module-reference.md", "rooms-to-bytes.md", "versioned-documents.md")
sys.path.insert(0, str(SOURCE / "examples"))
import wire  # noqa: E402  (examples/wire.py)

ROOM_FILE = SOURCE / "examples" / "data_science_v5_room.json"
ROOM = ROOM_FILE.read_text(encoding="utf-8")
ENCLAVE = json.dumps({"id": "driver", "attestationProtoBase64": "AA==", "workerProtocol": 2})
PYTHON_ENCLAVE = json.dumps({"id": "python", "attestationProtoBase64": "AA==", "workerProtocol": 2})
MI_CREATION = {
    "id": "room", "name": "Room", "mainPublisherEmail": "q@x", "mainAdvertiserEmail": "a@x",
    "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": [], "agencyEmails": [],
    "enableDebugMode": False, "enableInsights": True, "enableLookalike": False, "enableRetargeting": False,
    "hideAbsoluteValuesFromInsights": False, "enableDataPartner": False, "enableExclusionTargeting": False,
    "authenticationRootCertificatePem": "", "driverEnclaveSpecification": json.loads(ENCLAVE),
    "pythonEnclaveSpecification": json.loads(PYTHON_ENCLAVE), "matchingIdFormat": "STRING"}
LAL_CREATION = json.dumps({"v3": {"v1": {
    "id": "room", "name": "Room", "mainPublisherEmail": "p@x", "mainAdvertiserEmail": "a@x",
    "publisherEmails": ["p@x"], "advertiserEmails": ["a@x"], "observerEmails": [], "agencyEmails": [],
    "enableAuditLogRetrieval": False, "enableDevComputations": False, "enableDebugMode": False,
    "authenticationRootCertificatePem": "", "driverEnclaveSpecification": json.loads(ENCLAVE),
    "pythonEnclaveSpecification": json.loads(PYTHON_ENCLAVE), "matchingIdFormat": "EMAIL"}}})
RETRIEVE = json.dumps({"retrieveDataRoom": {"dataRoomIdHex": "0a0b"}})
PUBLISHED = json.dumps({"retrievePublishedDatasets": {"dataRoomIdHex": "0a0b"}})
UNKNOWN_AUDIENCE = ['{"kind": "x"}']

# Quoted texts of the pages that are no error texts: names, values and examples of inputs.
NOT_ERRORS = {"Prefix", "PrefixN", "DataLabComputeV", "DataLabCompute", "SEGMENTS_DATA", "segments", "Unknown",
              "publish this room", "publish this dataset", "run this computation"}
# Texts that no input reaches in this build, which builds every version and every edition: each
# must still be a text of the module's code.
UNREACHED = {"not available in this build", "The package edition `NAME` is not in this build"}
ROOM_ID = "5eed0000000000000000000000000001"  # the example room's


def commit(history_pin, node):
    """A v5 commit adding an SQL computation over `node`."""
    return json.dumps({"v5": {"id": "c", "name": "c", "enclaveDataRoomId": ROOM_ID, "historyPin": history_pin,
                              "kind": {"addComputation": {
                                  "node": {"id": "n", "name": "n", "kind": {"computation": {"kind": {"sql": {
                                      "specificationId": "sql", "statement": "SELECT 1",
                                      "dependencies": [{"tableName": "t", "nodeId": node}]}}}}},
                                  "analysts": [], "enclaveSpecifications": []}}}})


def epsilon_beyond_range():
    """A v5 room whose synthetic data computation has an `epsilon` beyond the 32-bit range."""
    return rooms.room(5, [rooms.raw_leaf("r", "R"), rooms.computation("y", "Synth", "syntheticData", {
        "staticContentSpecificationId": "static", "synthSpecificationId": "worker", "columns": [],
        "dependency": "r", "outputOriginalDataStatistics": False, "epsilon": 1e39, "enableLogsOnError": False,
        "enableLogsOnSuccess": False})])


def unknown_validation_enclave():
    """A v6 room that compiles there and not once upgraded: its table's validation names an
    enclave that the latest version looks up."""
    table = rooms.table_leaf("t", "Table")
    table["kind"]["leaf"]["kind"]["table"]["validationNode"]["staticContentSpecificationId"] = "unknown"
    return rooms.room(6, [table])


def failing_calls():
    """Per function, the arguments of calls that fail; the first one's text starts with the
    function's documented prefix."""
    room = m.compile_data_science_data_room(ROOM)
    data_lab = lab()
    dcr = json.dumps({"v0": {"features": [], "consumes": {"optional": [], "required": None}, "compute": None}})
    return {
        "compile_data_science_data_room": [('{"v99": {}}',),
                                           (rooms.room(5, [rooms.script("s", "S", "python", "main.py")]),),
                                           (epsilon_beyond_range(),),
                                           ('{"' + "v" * (2 << 20) + '": {}}',),  # a quoted value cut
                                           (str(ROOM_FILE),), (data_lab,)],  # a path, a document of another kind
        "compile_data_science_commit": [('{"v5": {}}', room.commit_context),
                                        (commit("00", "customers"), room.commit_context),
                                        (commit(hashlib.sha256(bytes.fromhex(ROOM_ID)).hexdigest(), "x"),
                                         room.commit_context)],
        "verify_data_room": [(room.data_room[:-1], room.commits, room.high_level),
                             (room.data_room, room.commits, b"{"),
                             (m.compile_data_lab_serialized(data_lab), [], room.high_level),
                             (room.data_room, room.commits,
                              ROOM.replace('"nodeId": "customers"', '"nodeId": "x"').encode())],
        "verify_configuration_commit": [(b"\x00", b"{}", room.commit_context),
                                        (b"\x00", "{}", room.commit_context)],
        "upgrade_data_science_data_room_to_latest": [('{"v99": {}}',), (unknown_validation_enclave(),)],
        "create_data_lab_serialized": [('{"v2": {}}',), ('{"v2": {"id": 5}}',), ('{"v12": []}',), (str(ROOM_FILE),),
                                       (ROOM,)],
        "compile_data_lab_serialized": [('{"v0": {}}',), (with_compute(data_lab, {"v99": {}}),),
                                        (lab(python_enclave=ENCLAVE),), (ROOM,)],
        "get_data_lab_features_serialized": [("{}",)],
        "update_data_lab_enclave_specifications_serialized": [("{}", ENCLAVE, ENCLAVE, "")],
        "is_data_lab_compatible_with_media_insights_dcr_serialized": [("{}", "{}")],
        "is_data_lab_compatible_with_lookalike_media_dcr_serialized": [("{}", "{}")],
        "is_data_lab_compatible_with_kd_media_dcr_serialized": [("{}", "{}")],
        "create_media_insights_dcr_serialized": [('{"v99": {}}',)],
        "compile_media_insights_dcr_serialized": [(m.create_media_insights_dcr_serialized(
            json.dumps({"v3": MI_CREATION})),), (data_lab,)],
        "get_media_insights_dcr_features_serialized": [("{}",)],
        "get_media_insights_data_room_requirements_serialized": [("{}",)],
        "upgrade_media_insights_dcr_to_latest": [("{}",), (dcr,)],
        "compile_media_insights_request_serialized": [(RETRIEVE, b""), (dcr, b"\x00")],
        "decompile_media_insights_response_serialized": [(PUBLISHED, b"\x02\x1a\x00")],  # field 3, empty
        "create_lookalike_media_data_room_serialized": [
            ('{"v3": {"v99": {}}}',), (m.create_lookalike_media_data_room_serialized(LAL_CREATION),)],
        "compile_lookalike_media_data_room_serialized": [("{}",)],
        "get_lookalike_media_data_room_features_serialized": [("{}",)],
        "get_lookalike_media_data_room_consumed_datasets_serialized": [("{}",)],
        "compile_lookalike_media_request_serialized": [("{}", b"\x00")],
        "decompile_lookalike_media_response_serialized": [("{}", b"\x00")],
        "create_kd_media_dcr_serialized": [('{"v99": {}}',)],
        "compile_kd_media_dcr_serialized": [("{}",)],
        "get_kd_media_dcr_features_serialized": [("{}",)],
        "get_kd_media_data_room_requirements_serialized": [("{}",)],
        "upgrade_kd_media_dcr_to_latest": [("{}",), (dcr,)],
        "compile_kd_media_request_serialized": [("{}", b"\x00")],
        "decompile_kd_media_response_serialized": [("{}", b"\x00")],
        "get_parameter_payloads": [("x", []), ("x", UNKNOWN_AUDIENCE)],
        "get_audience_dependencies": [("x", []), ("x", UNKNOWN_AUDIENCE)],
        "does_audience_depend_on_lookalike_audience": [("x", []), ("x", UNKNOWN_AUDIENCE)],
        "get_data_lab_node_id": [("x", []), (m.DataLabNode.Users, "x")],
    }


def lab(python_enclave=PYTHON_ENCLAVE):
    return m.create_data_lab_serialized(json.dumps({"v2": {
        "id": "lab", "name": "Lab", "publisherEmail": "p@x", "hasSegments": True, "hasDemographics": False,
        "hasEmbeddings": False, "numEmbeddings": 0, "matchingIdFormat": "EMAIL",
        "matchingIdHashingAlgorithm": "SHA256_HEX", "authenticationRootCertificatePem": "",
        "driverEnclaveSpecification": json.loads(ENCLAVE), "pythonEnclaveSpecification": json.loads(python_enclave)}}))


def with_compute(data_lab, compute):
    document = json.loads(data_lab)
    document["v0"]["compute"] = compute
    return json.dumps(document)


def message(function, args):
    try:
        function(*args)
    except (OSError, TypeError) as error:
        return str(error)
    raise AssertionError(f"{function.__name__}{args!r} does not fail")


def prose_and_code(page):
    """The page's prose (without fenced blocks, and without inline code that holds a double quote,
    such as a JSON shape) and the lines of its indented code blocks."""
    text = re.sub(r"^```.*?^```$", "", (DOCS / page).read_text(encoding="utf-8"), flags=re.M | re.S)
    prose, code, in_code, after_blank = [], [], False, True
    for line in text.splitlines():
        in_code = line.startswith("    ") and (after_blank or in_code)
        (code if in_code else prose).append(line)
        after_blank = not line.strip()
    prose = re.sub(r"`[^`]*`", lambda span: "" if '"' in span[0] else span[0], "\n".join(prose))
    return prose, [line.strip() for line in code]


def prose(page):
    return prose_and_code(page)[0]


def quoted(text):
    """The double-quoted texts, a line break with its indentation read as one space."""
    return [re.sub(r"\s*\n\s*", " ", q) for q in re.findall(r'"([^"]+)"', text)]


def documented_texts(page):
    """The error texts a page quotes: its double-quoted texts and its code lines of error texts."""
    text, code = prose_and_code(page)
    return quoted(text) + [line for line in code if line.startswith("Failed to ")]


def pattern(quote):
    """A quote as a pattern: "..." stands for any text, `x`, `NAME` and <given> for any word, a
    lone N for a number."""
    parts = re.split(r"(\.\.\.|`x`|`NAME`|<\w+>|\bN\b)", quote)
    wild = {"...": ".*", "`x`": "`\\S+`", "`NAME`": "`\\S+`", "N": "\\d+"}
    # A search finds a match anywhere: a leading "any text" would only make it retry from every
    # position of a long text that does not match.
    return "".join(wild.get(p, ".*" if p.startswith("<") else re.escape(p)) for p in parts).removeprefix(".*")


def source_literals():
    """The string literals of the module's C++ code, comments left out. The code rather than the
    built module: a compiler may build a short literal from pieces and immediate stores (GCC 14 at
    -O3), so that its bytes are nowhere in the module whole."""
    literals = []
    for path in sorted((SOURCE / "src").rglob("*.[ch]pp")):
        code = re.sub(r"//[^\n]*|/\*.*?\*/", "", path.read_text(encoding="utf-8"), flags=re.S)
        literals += re.findall(r'"((?:[^"\\\n]|\\.)*)"', code)
    return literals


def sections(page):
    """The prose of each `### `name`` section of a page, by name."""
    parts = re.split(r"^### `(\w+)`$", prose(page), flags=re.M)
    return dict(zip(parts[1::2], parts[2::2]))


class DocumentedTextsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.calls = failing_calls()
        cls.messages = {name: [message(getattr(m, name), args) for args in calls]
                        for name, calls in cls.calls.items()}

    def test_every_quoted_error_text_is_the_modules(self):
        given = [text for texts in self.messages.values() for text in texts]
        literals = source_literals()
        for page in PAGES:
            for quote in documented_texts(page):
                if quote in NOT_ERRORS or re.fullmatch(r"v(\d+|N)", quote):
                    continue
                with self.subTest(page=page, quote=quote):
                    if quote in UNREACHED:
                        for piece in re.split(r"`NAME`", quote):
                            self.assertTrue(any(piece in literal for literal in literals), piece)
                    else:
                        # The short texts first: matching against one of a few hundred KiB costs
                        # far more, and only the quotes that lie inside such a text need it.
                        texts = sorted(given, key=len)
                        found = next((text for text in texts if re.search(pattern(quote), text)), None)
                        self.assertTrue(found, f"no failing call gives {quote!r}")

    def test_each_function_fails_with_its_documented_prefix(self):
        documented = sections("module-reference.md")
        pending = []  # the three compatibility checks share the paragraph after the last of them
        for name, text in documented.items():
            if not text.strip():
                pending.append(name)
                continue
            errors = text.split("Errors", 1)
            if len(errors) == 1:
                continue
            prefix = quoted(errors[1])[0] if quoted(errors[1]) else None
            for function in pending + [name]:
                if function not in self.messages or prefix is None:
                    continue
                with self.subTest(function=function, prefix=prefix):
                    self.assertTrue(self.messages[function][0].startswith(prefix), self.messages[function][0])
            pending = []
        self.assertEqual(set(self.messages) - set(documented), set())

    def test_the_upgrade_figures_are_the_examples(self):
        text = prose("rooms-to-bytes.md")
        before, after = map(int, re.search(r"compiles to (\d+) elements, its upgrade to (\d+)", text).groups())
        upgraded = m.upgrade_data_science_data_room_to_latest(ROOM)
        counts = [len(list(wire.element_messages(m.compile_data_science_data_room(room).data_room)))
                  for room in (ROOM, upgraded)]
        self.assertEqual(counts, [before, after])


if __name__ == "__main__":
    unittest.main()
