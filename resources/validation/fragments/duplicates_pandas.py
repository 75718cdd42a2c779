def count_duplicate_rows(frame, unique_keys, keep):
    """Searches the frame, whose columns are numbered from 0, for rows that repeat the key of
    another row, key tuple after key tuple. `keep` is that of pandas' duplicate marking: "first"
    leaves the first occurrence of a key unmarked, False marks every occurrence. Returns the
    number of marked rows and the first marked rows of each tuple as errors."""
    total = 0
    errors = []
    for key in unique_keys:
        columns = key["columns"]
        marked = frame.duplicated(subset=[frame.columns[index] for index in columns], keep=keep)
        total += int(marked.sum())
        for row in marked.to_numpy().nonzero()[0][:NUM_ERRORS_RECORD_BY_KEY_TUPLE]:
            errors.append({"code": "DUPLICATE_KEY", "location": {"row": int(row), "columns": columns}})
    return total, errors
