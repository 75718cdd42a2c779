# At most this many recorded errors of each kind (cells of all columns together, schema, table)
# are kept in a merged report; the totals always count every error.
MAX_RECORDED_ERRORS = 499


def initial_report():
    return {
        "version": "v0",
        "report": {
            "columns": [],
            "schema": {"recordedErrors": [], "numErrorsTotal": 0},
            "table": {"recordedErrors": [], "numErrorsTotal": 0},
            "outcome": "PASSED",
            "numInvalidRowsTotal": 0,
        },
    }


def _room_for(recorded):
    return max(0, MAX_RECORDED_ERRORS - recorded)


def merge_single(merged, chunk, row_offset):
    """Merges the report of a chunk whose first row is row `row_offset` of the whole input into
    the merged report. The chunk report's errors move into the merged one."""
    target = merged["report"]
    source = chunk["report"]

    columns = {entry["column"]: entry for entry in target["columns"]}
    recorded = sum(len(entry["recordedErrors"]) for entry in target["columns"])
    for entry in source["columns"]:
        merged_entry = columns.get(entry["column"])
        if merged_entry is None:
            merged_entry = {"column": entry["column"], "recordedErrors": [], "numErrorsTotal": 0}
            target["columns"].append(merged_entry)
            columns[entry["column"]] = merged_entry
        merged_entry["numErrorsTotal"] += entry["numErrorsTotal"]
        taken = entry["recordedErrors"][:_room_for(recorded)]
        for error in taken:
            error["location"]["row"] += row_offset
        merged_entry["recordedErrors"].extend(taken)
        recorded += len(taken)

    schema_errors = source["schema"]["recordedErrors"][:_room_for(len(target["schema"]["recordedErrors"]))]
    for error in schema_errors:
        error["row"] += row_offset
    target["schema"]["recordedErrors"].extend(schema_errors)
    target["schema"]["numErrorsTotal"] += source["schema"]["numErrorsTotal"]

    table_errors = source["table"]["recordedErrors"][:_room_for(len(target["table"]["recordedErrors"]))]
    target["table"]["recordedErrors"].extend(table_errors)
    target["table"]["numErrorsTotal"] += source["table"]["numErrorsTotal"]

    passed = target["outcome"] == "PASSED" and source["outcome"] == "PASSED"
    target["outcome"] = "PASSED" if passed else "FAILED"
    target["numInvalidRowsTotal"] += source["numInvalidRowsTotal"]


def _read_number(path, default=None):
    if default is not None and not os.path.exists(path):
        return default
    with open(path, encoding="utf-8") as file:
        return int(file.read())


def _write_number(path, number):
    with open(path, "w", encoding="utf-8") as file:
        file.write(str(number))


def merge_result(high):
    """Merges the reports of the chunks that have finished, strictly in chunk order, up to chunk
    number `high` (counted from 1). A chunk that is still running stops the merge; it and the
    chunks after it are merged by a later call. The merge state lives in /tmp."""
    high = int(high)
    low_watermark_path = tmp_path("merge_low_watermark")
    row_offset_path = tmp_path("merge_row_offset")
    current_path = tmp_path("merge_current")
    merged_chunks = _read_number(low_watermark_path, 0)
    row_offset = _read_number(row_offset_path, 0)
    merged = read_json(current_path) if os.path.exists(current_path) else initial_report()
    while merged_chunks < high:
        chunk = merged_chunks + 1
        report_path = tmp_path("output_%d.json" % chunk)
        if not os.path.exists(report_path):
            break
        chunk_report = read_json(report_path)
        os.remove(report_path)
        row_count_path = tmp_path("row_count_%d" % chunk)
        rows = _read_number(row_count_path)
        os.remove(row_count_path)
        merge_single(merged, chunk_report, row_offset)
        types_path = tmp_path("types_%d" % chunk)
        if os.path.exists(types_path):
            os.replace(types_path, tmp_path("merge_types"))
        row_offset += rows
        merged_chunks = chunk
    _write_number(low_watermark_path, merged_chunks)
    _write_number(row_offset_path, row_offset)
    write_json(current_path, merged)
