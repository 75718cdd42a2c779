def create_pyarrow_schema_from_validation_config(config):
    import pyarrow

    arrow_types = {"INTEGER": pyarrow.int64(), "FLOAT": pyarrow.float64(), "STRING": pyarrow.string()}
    return pyarrow.schema([pyarrow.field(name, arrow_types[kind], nullable)
                           for name, kind, nullable in schema_fields(config)])


def read_numbered_with_pandas():
    """The numbered input without its numbers, every value as text; only an empty value is null.
    Columns are numbered from 0."""
    import pandas

    frame = pandas.read_csv(NUMBERED_PATH, header=None, dtype="string[pyarrow]", keep_default_na=False,
                            na_values=[""])
    frame = frame.drop(columns=frame.columns[0])
    frame.columns = range(frame.shape[1])
    return frame


def find_duplicates_pandas(frame, unique_keys):
    """Every row whose key occurs in more than one row is a duplicate, its first occurrence
    included (as with Spark)."""
    return count_duplicate_rows(frame, unique_keys, keep=False)


def write_pandas_parquet(frame, config, output_path):
    """Writes the frame of texts as one parquet file, converted to the configured types."""
    import pyarrow
    import pyarrow.parquet

    schema = create_pyarrow_schema_from_validation_config(config)
    frame.columns = schema.names
    table = pyarrow.Table.from_pandas(frame, preserve_index=False).cast(schema)
    pyarrow.parquet.write_table(table, output_path)


def write_empty_output(config, output_path, write_parquet):
    if write_parquet:
        import pyarrow.parquet

        pyarrow.parquet.write_table(create_pyarrow_schema_from_validation_config(config).empty_table(), output_path)
    else:
        remove_line_numbers_from_file_and_write_file(NUMBERED_PATH, output_path)
