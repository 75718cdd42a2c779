"""The example datasets of the SQLite media insights tests."""


# U1 (S1) in A1, U2 (S1) and U3 (S2) in A2; "A3" matches nobody.
EXAMPLE = {"audiences": [("m1", "A1"), ("m2", "A2"), ("m3", "A2"), ("x", "A3")],
           "matching": [("U1", "m1"), ("U2", "m2"), ("U3", "m3")],
           "segments": [("U1", "S1"), ("U2", "S1"), ("U3", "S2")]}


def without_ids(segments):
    for audience in segments["audiences"]:
        for aggregation in audience["aggregations"]:
            aggregation.pop("id")
    return segments
