def quote_identifier(name):
    """The name as an SQL identifier in double quotes, inner double quotes doubled."""
    return '"' + str(name).replace('"', '""') + '"'


def quote_table_name(name):
    """A table name, "schema.table" for a table of an attached database, with each part quoted."""
    return ".".join(quote_identifier(part) for part in str(name).split("."))


def create_round_integer_fn(round_counts_to):
    """A function from a column expression to the SQL expression rounding it to the nearest multiple
    of `round_counts_to` (the expression unchanged for none or 0)."""
    if not round_counts_to:
        return lambda column: column
    n = int(round_counts_to)
    return lambda column: f"CAST(ROUND(CAST({column} AS FLOAT) / {n}, 0) * {n} AS INTEGER)"


def sanitize_sql_string(text):
    """The text with every single quote doubled, for an SQL string literal. Refuses text that is not
    valid UTF-8 or holds a NUL character."""
    text.encode("utf-8")
    nul = text.find("\0")
    if nul >= 0:
        raise UnicodeEncodeError("utf-8", text, nul, nul + 1, "NUL not allowed")
    return text.replace("'", "''")
