"""Imports the module, lists what it offers and answers two naming questions."""

import _tessel_py as tessel

print(f"{len(tessel.__all__)} names in _tessel_py:")
for name in tessel.__all__:
    obj = getattr(tessel, name)
    signature = getattr(obj, "__text_signature__", None)
    print(f"  {name}{signature or ''}")

features = ["MDCR_DATA_NODE_NAMES"]
for node in (tessel.DataLabNode.Users, tessel.DataLabNode.Statistics):
    print(f"{node!r} with {features}: {tessel.get_data_lab_node_id(node, features)}")
print("SEGMENTS_DATA ->", tessel.get_lookalike_media_node_names_from_data_lab_data_type("SEGMENTS_DATA"))
