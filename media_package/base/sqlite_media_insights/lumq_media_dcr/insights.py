import os
import struct

USER_ID_COLUMN = "user_id"
SEGMENT_COLUMN = "interest"
AGE_COLUMN = "age"
GENDER_COLUMN = "gender"
AUDIENCE_TYPE_COLUMN = "audience_type"
AUDIENCE_SEP = "@@"


def generate_seed():
    """The noise seed of this task: the first four bytes of the hexadecimal "RESULT_HASH_HASH" as an
    unsigned little-endian 32-bit integer."""
    return struct.unpack("<I", bytes.fromhex(os.environ["RESULT_HASH_HASH"])[:4])[0]


def split_audience_type(name):
    """(audience type, reach or none) of an audience name that may carry "@@" and a reach."""
    if AUDIENCE_SEP not in name:
        return name, None
    audience_type, reach = name.split(AUDIENCE_SEP)
    return audience_type, float(reach)
