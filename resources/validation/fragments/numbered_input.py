SCRATCH_DIR = "/scratch"
# The input with its record number, counted from 0, and a comma in front of every record.
NUMBERED_PATH = "/scratch/dataset.csv"


def minutes_since(start):
    return (time.time() - start) / 60


def add_line_numbers(input_path, numbered_path):
    with open(numbered_path, "wb") as numbered:
        for number, record in enumerate(_records(input_path)):
            numbered.write(b"%d,%s" % (number, record))


def remove_line_numbers_from_file_and_write_file(numbered_path, output_path):
    try:
        with open(output_path, "wb") as output:
            for record in _records(numbered_path):
                output.write(_strip_number(record))
    except (OSError, ValueError) as error:
        raise Exception("Failed to remove line numbers") from error


def number_input(input_path):
    start = time.time()
    try:
        add_line_numbers(input_path, NUMBERED_PATH)
    except OSError as error:
        raise Exception("Failed to add line numbers") from error
    print("Initial copy took %s min" % minutes_since(start))


def validate_numbered_input(args):
    start = time.time()
    run_driver(args, NUMBERED_PATH, "numbered")
    print("Validation pipeline took %s min" % minutes_since(start))


def remove_numbered_input():
    if os.path.exists(NUMBERED_PATH):
        os.remove(NUMBERED_PATH)


def record_duplicates(report_path, find, frame, unique_keys):
    """Runs the duplicate search `find` over the frame and adds its result to the report."""
    start = time.time()
    total, errors = find(frame, unique_keys)
    print("Finding duplicates took %s min" % minutes_since(start))
    update_report_with_duplication_check_result(report_path, total, errors)


def print_writing_time(start):
    print("Writing out file took %s min" % minutes_since(start))


def schema_fields(config):
    """(name, type, nullable) of every configured column, in order. A column without a name is
    called "c" and its index; the type is "INTEGER", "FLOAT", or "STRING" for any other format."""
    fields = []
    for index, column in enumerate(config.get("columns") or []):
        name = column.get("name") or "c%d" % index
        format_type = column.get("formatType")
        kind = format_type if format_type in ("INTEGER", "FLOAT") else "STRING"
        fields.append((name, kind, column.get("allowNull") is not False))
    return fields
