@include validation/fragments/duplicates_pandas.py


@include validation/fragments/pandas_arrow.py


DEFAULT_USE_SPARK_FILE_SIZE_THRESHOLD_BYTES = 5 * 10 ** 9


def main():
    parser = option_parser()
    parser.add_argument("--force-spark", action="store_true",
                        help="Whether to force the validation to use spark (e.g. for testing)")
    parser.add_argument("--spark-threshold-bytes", type=int, default=DEFAULT_USE_SPARK_FILE_SIZE_THRESHOLD_BYTES,
                        help="Input files bigger than the given threshold are processed using pyspark.")
    args = parser.parse_args()
    write_shell_scripts()
    if not os.path.exists(args.input):
        raise Exception("Input file does not exist")
    input_size = os.path.getsize(args.input)
    use_spark = args.force_spark or input_size > args.spark_threshold_bytes
    try:
        number_input(args.input)
        validate_numbered_input(args)
        config = read_config(args.config)
        write_parquet = args.output.endswith(".parquet")
        unique_keys = configured_unique_keys(config)
        if input_size == 0:
            write_empty_output(config, args.output, write_parquet)
            return
        # A table that failed its validation gets no duplicate search and no validated copy.
        if read_json(args.report)["report"]["outcome"] == "FAILED":
            return
        open_session = spark_session_factory()
        if unique_keys and use_spark:
            with open_session() as spark, searched_frame(spark, config) as frame:
                record_duplicates(args.report, find_duplicates_spark, frame, unique_keys)
                start = time.time()
                if write_parquet:
                    write_spark_parquet(frame, args.output)
                else:
                    remove_line_numbers_from_file_and_write_file(NUMBERED_PATH, args.output)
        elif unique_keys:
            frame = read_numbered_with_pandas()
            record_duplicates(args.report, find_duplicates_pandas, frame, unique_keys)
            start = time.time()
            if write_parquet:
                write_pandas_parquet(frame, config, args.output)
            else:
                remove_line_numbers_from_file_and_write_file(NUMBERED_PATH, args.output)
        else:
            start = time.time()
            if write_parquet and use_spark:
                with open_session() as spark:
                    write_spark_parquet(read_numbered_with_spark(spark, config), args.output)
            elif write_parquet:
                write_pandas_parquet(read_numbered_with_pandas(), config, args.output)
            else:
                remove_line_numbers_from_file_and_write_file(NUMBERED_PATH, args.output)
        print_writing_time(start)
    finally:
        remove_numbered_input()
