"""The task hash that the enclave sets as "RESULT_HASH_HASH", and the noise seed it gives:
its first four bytes read as an unsigned little-endian 32-bit integer."""

RESULT_HASH_HASH = "78563412" + "a5" * 28
SEED = 0x12345678
