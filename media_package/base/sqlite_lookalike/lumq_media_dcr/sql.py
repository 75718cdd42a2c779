def quote_identifier(name):
    """`name` as an SQL identifier in double quotes."""
    return '"' + str(name).replace('"', '""') + '"'


def create_round_integer_fn(round_counts_to):
    """A function that wraps an SQL expression into its rounding to a multiple of
    `round_counts_to` (halves away from zero), or leaves it as it is for None or 0."""
    if not round_counts_to:
        return lambda column: column
    n = int(round_counts_to)
    return lambda column: f"CAST((ROUND(CAST({column} AS FLOAT) / {n}, 0) * {n}) AS INTEGER)"
