"""Test stand-in for the platform's utility package, which the enclave's Python provides and no
archive holds: only what the analytics packages and the room scripts use of it."""
