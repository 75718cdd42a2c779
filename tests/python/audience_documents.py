"""Audience definitions and request payloads for the audience and KD media tests."""


def advertiser(id, **extra):
    return {"kind": "advertiser", "id": id, "audience_type": "type-" + id, **extra}


def lookalike(id, seed, **extra):
    return {"kind": "lookalike", "id": id, "source_ref": seed, "reach": 10, **extra}


# Written forms, as the payloads hold them.
def w_advertiser(id):
    return {"kind": "advertiser", "id": id, "audience_type": "type-" + id, "audience_size": None, "mutable": None}


def w_lookalike(id, seed):
    return {"kind": "lookalike", "id": id, "source_ref": seed, "reach": 10, "exclude_seed_audience": None,
            "mutable": None}


def payload(target, *audiences):
    return {"target_ref": target, "audiences": list(audiences)}
