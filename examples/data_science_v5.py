"""Compiles the v5 data science room of data_science_v5_room.json, adds one commit, prints
what the room compiled to and verifies both against their definitions."""

import hashlib
import json
import os

import _tessel_py as tessel
import wire

HERE = os.path.dirname(os.path.abspath(__file__))
# The id the data-room service gave the room, as hexadecimal text.
ENCLAVE_DATA_ROOM_ID = "5eed0000000000000000000000000001"

with open(os.path.join(HERE, "data_science_v5_room.json"), encoding="utf-8") as f:
    definition = f.read()

room = tessel.compile_data_science_data_room(definition)
wire.print_data_room(room.data_room)

# One commit: a second computation for the analyst, written against the room as created
# (history point 0, whose pin is the SHA-256 of the room id bytes).
room_id = bytes.fromhex(ENCLAVE_DATA_ROOM_ID)
commit_definition = json.dumps({"v5": {
    "id": "commit-1", "name": "Customers in total", "enclaveDataRoomId": ENCLAVE_DATA_ROOM_ID,
    "historyPin": hashlib.sha256(room_id).hexdigest(),
    "kind": {"addComputation": {
        "node": {"id": "total", "name": "Customers in total", "kind": {"computation": {"kind": {"sql": {
            "specificationId": "sql", "statement": "SELECT COUNT(*) AS customers FROM customers",
            "privacyFilter": {"minimumRowsCount": 10},
            "dependencies": [{"tableName": "customers", "nodeId": "customers"}]}}}}},
        "analysts": ["analyst@retailer-b.example"], "enclaveSpecifications": []}}}})
commit = tessel.compile_data_science_commit(commit_definition, room.commit_context)
modifications = wire.repeated(wire.unframe(commit.commit), 5)
print(f"ConfigurationCommit: {len(commit.commit)} bytes, {len(modifications)} modifications")
for modification in modifications:
    (number, change), = wire.fields(modification)
    element_id, kind, name, _ = wire.describe_element(wire.field(change, 1))
    print(f"  {'add' if number == 1 else 'change':<8}{element_id}  ({kind})")
# The pin of the point the commit creates: SHA-256 over the room id bytes and the SHA-256
# of each commit's plain encoding. The next commit names it as its historyPin.
pin = hashlib.sha256(room_id + hashlib.sha256(wire.unframe(commit.commit)).digest()).hexdigest()
print(f"History pin after commit-1: {pin}")

tessel.verify_data_room(room.data_room, room.commits, room.high_level)
tessel.verify_configuration_commit(commit.commit, commit.high_level, room.commit_context)
print("Verified: the DataRoom and the commit are what their definitions compile to.")
