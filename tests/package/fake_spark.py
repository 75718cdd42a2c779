"""A stand-in for the few pyspark operations the Spark package's data lab statistics use, over
pandas frames: enough to run `compute_statistics` end to end on small rows where
pyspark is not installed. `install()` gives the mapping to patch into `sys.modules`; a
`Session` reads "parquet" paths from the frames it was given."""

import types

import pandas as pd


class Column:
    """An expression over a frame's rows, named by `alias`."""

    def __init__(self, evaluate, name):
        self.evaluate = evaluate
        self.name = name

    def alias(self, name):
        return Column(self.evaluate, name)

    def isNull(self):
        return Column(lambda df: self.evaluate(df).isna(), self.name)

    def __eq__(self, other):
        return Column(lambda df: self.evaluate(df) == _value(other, df), self.name)

    def __or__(self, other):
        return Column(lambda df: self.evaluate(df) | _value(other, df), self.name)

    def __and__(self, other):
        return Column(lambda df: self.evaluate(df) & _value(other, df), self.name)

    def __invert__(self):
        return Column(lambda df: ~self.evaluate(df), self.name)


def _value(value, df):
    return value.evaluate(df) if isinstance(value, Column) else value


def col(name):
    return Column(lambda df: df[name], name)


class _When:
    def __init__(self, condition, value):
        self.condition, self.value = condition, value

    def otherwise(self, other):
        def evaluate(df):
            chosen = _value(other, df).astype(object).copy()
            chosen[self.condition.evaluate(df).fillna(False).astype(bool)] = self.value
            return chosen

        return Column(evaluate, getattr(other, "name", None))


def when(condition, value):
    return _When(condition, value)


class _Count:
    def __init__(self, what):
        self.what, self.name = what, "count"

    def alias(self, name):
        aliased = _Count(self.what)
        aliased.name = name
        return aliased


def count(what):
    return _Count(what)


class Row(dict):
    pass


class DataFrame:
    def __init__(self, frame):
        self.frame = frame.reset_index(drop=True)

    @property
    def columns(self):
        return list(self.frame.columns)

    def persist(self, *_):
        return self

    def unpersist(self):
        return self

    def select(self, *columns):
        picked = [c if isinstance(c, Column) else col(c) for c in columns]
        return DataFrame(pd.DataFrame({c.name: c.evaluate(self.frame).values for c in picked}))

    def distinct(self):
        return DataFrame(self.frame.drop_duplicates())

    def count(self):
        return len(self.frame)

    def groupBy(self, *names):
        return _Grouped(self.frame, list(names))

    def join(self, other, on, how):
        assert how == "inner"
        return DataFrame(self.frame.merge(other.frame, on=on, how="inner"))

    def union(self, other):
        return DataFrame(pd.concat([self.frame, other.frame.set_axis(self.columns, axis=1)]))

    def filter(self, condition):
        return DataFrame(self.frame[condition.evaluate(self.frame).fillna(False).astype(bool)])

    def collect(self):
        return [Row(record) for record in self.frame.astype(object).where(self.frame.notna(), None).to_dict("records")]


class _Grouped:
    def __init__(self, frame, names):
        self.frame, self.names = frame, names

    def agg(self, aggregate):
        assert aggregate.what == "*"
        sizes = self.frame.groupby(self.names, dropna=False, sort=False).size()
        return DataFrame(sizes.rename(aggregate.name).reset_index())


class _Reader:
    def __init__(self, tables):
        self.tables = tables

    def parquet(self, path):
        return DataFrame(self.tables[path])


class Session:
    """A session whose parquet reader serves `tables`, a mapping of path to rows (lists of
    tuples) with their column names: {path: (columns, rows)}."""

    def __init__(self, tables):
        self.read = _Reader({path: pd.DataFrame(rows, columns=columns, dtype=object)
                             for path, (columns, rows) in tables.items()})


def install():
    """The modules `pyspark`, `pyspark.sql` and `pyspark.sql.functions`, for `mock.patch.dict(sys.modules, ...)`."""
    functions = types.ModuleType("pyspark.sql.functions")
    functions.col, functions.when, functions.count = col, when, count
    sql = types.ModuleType("pyspark.sql")
    sql.functions = functions
    pyspark = types.ModuleType("pyspark")
    pyspark.sql = sql
    return {"pyspark": pyspark, "pyspark.sql": sql, "pyspark.sql.functions": functions}
