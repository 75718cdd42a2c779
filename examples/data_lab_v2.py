"""Creates a v2 data lab from a creation input (users with segments and demographics, no
embeddings), compiles it and prints what the room compiled to: its elements with their kinds,
compute node names and sizes, the statistics configuration file and the publisher's
permissions."""

import base64
import json

import _tessel_py as tessel
import wire

# A length-delimited attestation specification of the Intel DCAP kind (mrenclave "abc").
ATTESTATION = base64.b64encode(bytes([7, 0x12, 5, 0x0A, 3]) + b"abc").decode()

creation = json.dumps({"v2": {
    "id": "publisher-lab-1", "name": "Publisher audiences", "publisherEmail": "data@publisher.example",
    "hasSegments": True, "hasDemographics": True, "hasEmbeddings": False, "numEmbeddings": 0,
    "matchingIdFormat": "EMAIL", "matchingIdHashingAlgorithm": "SHA256_HEX",
    "authenticationRootCertificatePem": "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n",
    "driverEnclaveSpecification": {"id": "driver-1", "attestationProtoBase64": ATTESTATION, "workerProtocol": 1},
    "pythonEnclaveSpecification": {"id": "python-1", "attestationProtoBase64": ATTESTATION, "workerProtocol": 2}}})
data_lab = tessel.create_data_lab_serialized(creation)
document = json.loads(data_lab)["v0"]
print(f"Data lab features: {', '.join(document['features'])}")
print(f"Provides: {', '.join(flag['name'] for flag in document['provides']['optional'])}")

data_room = tessel.compile_data_lab_serialized(data_lab)
wire.print_data_room(data_room)
elements = wire.element_messages(data_room)

by_id = {wire.describe_element(element)[0]: element for element in elements}
print(f"datalab_config.json: {wire.static_file(by_id['data_lab_config']).decode()}")
publisher = wire.field(by_id["permission_publisher_data@publisher.example"], 4)
print(f"Publisher permissions: {len(wire.repeated(publisher, 2))}")
