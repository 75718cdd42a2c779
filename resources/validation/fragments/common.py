# Every program that this script starts, the validation program included, prints a backtrace
# when it fails.
os.environ["RUST_BACKTRACE"] = "1"

TMP_DIR = "/tmp"
# Inputs of this size or more are validated chunk by chunk, in chunks of at most this size.
CHUNK_SIZE = 64 * 1024 * 1024
NUM_ERRORS_RECORD_BY_KEY_TUPLE = 10


def tmp_path(name):
    return os.path.join(TMP_DIR, name)


def option_parser():
    parser = argparse.ArgumentParser(prog="Validation", description="Validation of input data")
    parser.add_argument("-i", "--input", help="Path to the data to be validated")
    parser.add_argument("-c", "--config", help="Path to the validation config in JSON format")
    parser.add_argument("-b", "--bin", help="Path to the validation program")
    parser.add_argument("-o", "--output", help="Path to where the validated results should be stored")
    parser.add_argument("-r", "--report", help="Path to where the final report should be stored")
    parser.add_argument("-t", "--types", help="Path to where the types info file should be stored")
    return parser


def read_json(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


def write_json(path, value, indent=None):
    with open(path, "w", encoding="utf-8") as file:
        json.dump(value, file, indent=indent)


def read_config(path):
    return read_json(path)["config"]


def configured_unique_keys(config):
    """The key tuples of the configuration's uniqueness rule; empty when there is none."""
    table = config.get("table") or {}
    uniqueness = table.get("uniqueness") or {}
    return uniqueness.get("uniqueKeys") or []


def update_report_with_duplication_check_result(report_path, total, errors):
    report = read_json(report_path)
    report["report"]["uniqueness"] = {"recordedErrors": errors, "numErrorsTotal": total}
    if total > 0:
        report["report"]["outcome"] = "FAILED"
    write_json(report_path, report, indent=2)


def write_shell_scripts():
    for name, text in (("run.sh", run_sh), ("filter.sh", filter_sh), ("merge.sh", merge_sh)):
        with open(tmp_path(name), "w", encoding="utf-8") as file:
            file.write(text)


def run_driver(args, input_path, input_format):
    """Validates `input_path` ("plain" CSV, or "numbered" with a record number in front of every
    record) into the report and types paths of `args`."""
    command = ["bash", tmp_path("run.sh"), args.bin, args.config, input_path, args.report, args.types,
               str(CHUNK_SIZE), sys.argv[0], input_format]
    if subprocess.run(command).returncode != 0:
        raise Exception("Validation command error")
