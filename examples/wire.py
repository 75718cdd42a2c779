"""A small reader of the protocol-buffer wire format, enough to look into compiled rooms.

Only what the data-room messages use: varints (wire type 0), 64-bit and 32-bit words
(types 1 and 5, returned as bytes) and length-delimited fields (type 2, returned as bytes).
"""


def read_varint(data, position):
    """The varint at `position` and the position after it."""
    value = shift = 0
    while True:
        if position >= len(data):
            raise ValueError("truncated varint")
        byte = data[position]
        position += 1
        value |= (byte & 0x7F) << shift
        if byte < 0x80:
            return value, position
        shift += 7


def fields(data):
    """The (field number, value) pairs of one message, in wire order."""
    position = 0
    while position < len(data):
        key, position = read_varint(data, position)
        number, wire_type = key >> 3, key & 7
        if wire_type == 0:
            value, position = read_varint(data, position)
        elif wire_type == 2:
            length, position = read_varint(data, position)
            value, position = bytes(data[position:position + length]), position + length
        elif wire_type in (1, 5):
            size = 8 if wire_type == 1 else 4
            value, position = bytes(data[position:position + size]), position + size
        else:
            raise ValueError(f"wire type {wire_type} of field {number}")
        if position > len(data):
            raise ValueError(f"truncated field {number}")
        yield number, value


def field(data, number, default=None):
    """The last value of field `number`, or `default`."""
    found = default
    for n, value in fields(data):
        if n == number:
            found = value
    return found


def repeated(data, number):
    return [value for n, value in fields(data) if n == number]


def unframe(data):
    """The message of a length-delimited encoding (a varint length, then the message)."""
    length, position = read_varint(data, 0)
    return bytes(data[position:position + length])


# Element kinds of a ConfigurationElement, by field number.
ELEMENT_KINDS = {2: "compute node", 3: "attestation specification", 4: "user permission", 5: "authentication method"}


def element_messages(data_room):
    """The encoded ConfigurationElements of a length-delimited DataRoom, in order."""
    return repeated(field(unframe(data_room), 5, b""), 1)


def describe_element(element):
    """(id, kind, compute node name or None, shape) of one ConfigurationElement; the shape
    of a compute node is "leaf", "branch" or "airlock", else None."""
    element_id = field(element, 1, b"").decode()
    kind = next(n for n, _ in fields(element) if n != 1)
    name = shape = None
    if kind == 2:
        node = field(element, 2)
        name = field(node, 1, b"").decode()
        shape = next((shape for number, shape in ((2, "leaf"), (3, "branch"), (6, "airlock"))
                      if field(node, number) is not None), None)
    return element_id, ELEMENT_KINDS[kind], name, shape


def static_file(element_bytes):
    """The file of a static content element: its branch's config holds the static content
    configuration (field 2) whose field 1 is the file."""
    branch = field(field(element_bytes, 2), 3)
    configuration = unframe(field(branch, 1))
    return field(field(configuration, 2), 1, b"")
