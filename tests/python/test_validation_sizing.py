"""The Spark sizing of run script v6 (which v7 runs too): memory limit, CPUs and input size
give the partition count and the driver's memory."""

import contextlib
import io
import json
import pathlib
import sys
import tempfile
import types
import unittest
from unittest import mock

from validation_scripts import load_script

GIB = 1024 ** 3


class SparkSizingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.script = load_script("v6", cls.folder.name)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.tmp.name)
        self.memory_max = self.root / "memory.max"
        self.limit_in_bytes = self.root / "memory.limit_in_bytes"
        self.script.CGROUP_MEMORY_FILES = (str(self.memory_max), str(self.limit_in_bytes))

    def tearDown(self):
        self.tmp.cleanup()

    def sparse_file(self, size):
        path = self.root / f"input_{size}.csv"
        with open(path, "wb") as file:
            file.truncate(size)
        return str(path)

    def spark_config(self, cpus, input_size):
        output = io.StringIO()
        with mock.patch("os.cpu_count", return_value=cpus), contextlib.redirect_stdout(output):
            settings = self.script.get_spark_config([self.sparse_file(input_size)])
        return settings, output.getvalue()

    def test_worked_examples(self):
        cases = [
            # memory limit, CPUs, input size, partitions, driver memory
            (8 * GIB, 4, GIB, 14, 7516192768),
            (8 * GIB, 4, 10_000_000, 1, 7516192768),
            (4 * GIB, 16, 50 * GIB, 1600, 3 * GIB),
            (3_221_225_595, 2, GIB, 7, 2147483648),
        ]
        for limit, cpus, size, partitions, memory in cases:
            with self.subTest(limit=limit, cpus=cpus, size=size):
                self.memory_max.write_text(f"{limit}\n")
                settings, output = self.spark_config(cpus, size)
                self.assertEqual(settings, [("spark.sql.shuffle.partitions", str(partitions)),
                                            ("spark.default.parallelism", str(partitions)),
                                            ("spark.driver.cores", str(cpus)),
                                            ("spark.driver.memory", str(memory))])
                self.assertIn("Spark settings:\n('spark.sql.shuffle.partitions', '%d')\n" % partitions, output)

    def test_intermediate_sizes_of_the_first_example(self):
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            partitions = self.script._get_num_partitions([self.sparse_file(GIB)], 7516192768, 4)
        self.assertEqual(partitions, 14)
        lines = output.getvalue().splitlines()
        self.assertEqual(lines[0], f"File size: {GIB}")
        self.assertEqual(lines[1], "Max target partition size: 312475648")
        self.assertEqual(float(lines[2].split(": ")[1]), 78118912)

    def test_memory_limit_sources(self):
        psutil = types.SimpleNamespace(virtual_memory=lambda: types.SimpleNamespace(available=6 * GIB))
        cases = [
            ("cgroup v2 limit", {"memory.max": "8589934592\n"}, 8 * GIB, ""),
            ("cgroup v1 limit", {"memory.limit_in_bytes": "4294967296\n"}, 4 * GIB, ""),
            ("v2 before v1", {"memory.max": "1073741824", "memory.limit_in_bytes": "4294967296"}, GIB, ""),
            ("no limit", {"memory.max": "max\n"}, 6 * GIB, ""),
            ("no file", {}, 4 * GIB, "Unable to determine available memory from cgroup, assuming 4G\n"),
        ]
        for name, files, memory, message in cases:
            with self.subTest(name):
                for path in (self.memory_max, self.limit_in_bytes):
                    path.unlink(missing_ok=True)
                for file_name, text in files.items():
                    (self.root / file_name).write_text(text)
                output = io.StringIO()
                with mock.patch.dict(sys.modules, {"psutil": psutil}), contextlib.redirect_stdout(output):
                    self.assertEqual(self.script._get_cgroup_memory(), memory)
                self.assertEqual(output.getvalue(), message)
        self.memory_max.write_text("unlimited")
        with self.assertRaises(ValueError):
            self.script._get_cgroup_memory()

    def test_partitions_of_empty_and_missing_paths(self):
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            self.assertEqual(self.script._get_num_partitions([self.sparse_file(0)], 8 * GIB, 4), 200)
        self.assertEqual(output.getvalue(), "")
        missing = str(self.root / "missing.csv")
        with self.assertRaisesRegex(ValueError, f"^The path {missing} is neither a file nor a directory.$"):
            self.script._get_num_partitions([missing], 8 * GIB, 4)

    def test_parquet_sizes_are_uncompressed_column_chunk_sizes(self):
        # A stand-in reader: each ".parquet" file holds the column chunk sizes of its row groups.
        def read_metadata(path):
            groups = json.loads(pathlib.Path(path).read_text())
            row_group = lambda sizes: types.SimpleNamespace(
                num_columns=len(sizes), column=lambda c: types.SimpleNamespace(total_uncompressed_size=sizes[c]))
            return types.SimpleNamespace(num_row_groups=len(groups), row_group=lambda g: row_group(groups[g]))

        parquet = types.SimpleNamespace(read_metadata=read_metadata)
        pyarrow = types.SimpleNamespace(parquet=parquet)
        folder = self.root / "dataset.parquet"
        (folder / "nested").mkdir(parents=True)
        (folder / "part-0.parquet").write_text("[[10, 20], [5]]")
        (folder / "nested" / "part-1.parquet").write_text("[[100]]")
        (folder / "_SUCCESS").write_text("not counted")
        (self.root / "plain.csv").write_text("[[1000]]")
        with mock.patch.dict(sys.modules, {"pyarrow": pyarrow, "pyarrow.parquet": parquet}):
            self.assertEqual(self.script._get_uncompressed_parquet_size(str(folder)), 135)
            self.assertEqual(self.script._get_uncompressed_parquet_size(str(self.root / "plain.csv")), 0)
            with contextlib.redirect_stdout(io.StringIO()):
                self.assertEqual(self.script._get_num_partitions([str(folder)], 8 * GIB, 4), 1)


if __name__ == "__main__":
    unittest.main()
