def find_duplicates(input_path, unique_keys):
    """Duplicate search over the whole input; every value is compared as the text it is."""
    import pandas

    try:
        frame = pandas.read_csv(input_path, header=None, dtype=str, keep_default_na=False,
                                skip_blank_lines=False)
    except pandas.errors.EmptyDataError:
        return 0, []
    return count_duplicate_rows(frame, unique_keys, keep="first")


def _has_data(path):
    return os.path.exists(path) and os.path.getsize(path) > 0


def main():
    args = option_parser().parse_args()
    write_shell_scripts()
    run_driver(args, args.input, "plain")
    unique_keys = configured_unique_keys(read_config(args.config))
    if unique_keys and (SEARCH_EMPTY_INPUT or _has_data(args.input)):
        total, errors = find_duplicates(args.input, unique_keys)
        update_report_with_duplication_check_result(args.report, total, errors)
    shutil.copyfile(args.input, args.output)
