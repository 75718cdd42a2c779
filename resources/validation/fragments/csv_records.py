def _records(path):
    """Yields the CSV records of a file, each with its line end. A record ends at a line end
    outside quoted fields, so a quoted field may hold line breaks ("" stands for a quote inside a
    quoted field, so the quotes before a record end always pair up)."""
    record = []
    quoted = False
    with open(path, "rb") as file:
        for line in file:
            if line.count(b'"') % 2:
                quoted = not quoted
            if quoted:
                record.append(line)
            elif record:
                record.append(line)
                yield b"".join(record)
                record = []
            else:
                yield line
    if record:
        yield b"".join(record)


def _strip_number(record):
    """A record of a numbered file without the number and comma in front of it."""
    return record[record.index(b",") + 1:]


def _chunks(records, chunk_size):
    """Groups records, in order, into chunks of at most `chunk_size` bytes; a record longer than
    that is a chunk of its own. Yields (chunk bytes, number of records)."""
    chunk = []
    size = 0
    for record in records:
        if chunk and size + len(record) > chunk_size:
            yield b"".join(chunk), len(chunk)
            chunk = []
            size = 0
        chunk.append(record)
        size += len(record)
    if chunk:
        yield b"".join(chunk), len(chunk)


def split_into_chunks(input_path, chunk_size, input_format):
    """Hands the input, chunk by chunk of whole records, to a run of the chunk filter each. Called
    by the driver, which holds the task and result queues on descriptors 3 and 4."""
    records = _records(input_path)
    if input_format == "numbered":
        records = map(_strip_number, records)
    for chunk, record_count in _chunks(records, int(chunk_size)):
        filter_run = subprocess.run(["bash", tmp_path("filter.sh"), str(record_count)], input=chunk,
                                    pass_fds=(3, 4))
        if filter_run.returncode != 0:
            sys.exit("Validation of a chunk failed")
