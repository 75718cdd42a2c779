"""Data lab rooms of compute versions v3 to v15 run their statistics node as the enclave runs it:
the node of a compiled room with the users, segments and demographics datasets gets its static
mounts from the room (the script, the configuration file, the package archive and from v13 the
API package and the environment's activation script) and each dataset as the Parquet table its
validation node hands on, and runs in the package runner on a real Spark (the harness's session
for v3 to v10, the package's own from v11). Its result must be what the data lab statistics
tests expect of the edition the room carries.

Versions whose statistics node gets the same bytes run once: v4 is v3, v12 is v11, v14 and v15
are v13; v7 to v10 hand v6's script and archive on with other dataset paths.

The statistics node is the only one of a room that runs the package: the others run the
platform's validation and environment scripts (checked of a v6 and a v13 room with every dataset)."""

import json
import os
import pathlib
import subprocess
import sys
import unittest

from data_lab_rooms import STATISTICS, compile_elements, container_of, lab_by_kind, mounts_of, statistics_node
import wire  # noqa: E402 (data_lab_rooms puts it on the path)

PACKAGE_TESTS = os.path.join(os.path.dirname(__file__), "..", "package")
sys.path.insert(0, PACKAGE_TESTS)
from data_lab_statistics_cases import CONFIG_KEYS, EDITIONS, MAIN_TABLES, main_result, ordered_counts  # noqa: E402
from runner import PYTHON, Sandbox, SparkHost  # noqa: E402

# These tests spend their time in the scripts they run, under another interpreter, none of it
# in our native code (whose compiles of the same documents other tests cover): the sanitizer
# tree leaves them out.
SANITIZER_TREE = False

PACKAGES = pathlib.Path(os.environ["TESSEL_BUILD_DIR"]) / "resources" / "packages"
# The package's own session: the smallest heap it accepts.
# What the package prints when it sizes the session of v5 to v10 from the input files.
SIZED = "Spark settings:\n('spark.sql.shuffle.partitions', '"
SESSION_ENV = {"SPARK_MEMORY": str(2 * 1024 ** 3)}


def edition_of(archive):
    """The name of the built edition whose archive is `archive`."""
    return next(name for name in sorted(EDITIONS) if (PACKAGES / f"{name}.tar.gz").read_bytes() == archive)


def write_tables(sandbox, tables):
    """Each dataset's Parquet table in its mount folder, written by the package environment."""
    targets = {str(sandbox.input / path / "dataset.parquet"): MAIN_TABLES[kind] for path, kind in tables.items()}
    for target in targets:
        os.makedirs(os.path.dirname(target))
    program = ("import sys\nsys.path.insert(0, sys.argv[1])\nfrom data_lab_statistics_cases import write_table\n"
               f"for path, name in {targets!r}.items():\n    write_table(path, name)\n")
    subprocess.run([PYTHON, "-P", "-c", program, os.path.abspath(PACKAGE_TESTS)], check=True)


# The scripts of the platform's own nodes: dataset validation, its check, environment creation.
PLATFORM_SCRIPTS = {"run_validation.py", "check_validation.py", "env_creation.py"}


def container_scripts(elements):
    """{node: the Python script its command runs} of every container node that runs one."""
    scripts = {}
    for node, element in elements.items():
        _, kind, _, shape = wire.describe_element(element)
        container = container_of(element) if (kind, shape) == ("compute node", "branch") else None
        command = [w.decode() for w in wire.repeated(container, 1)] if container is not None else []
        script = next((w for w in command if w.endswith(".py")), None)
        if script is not None:
            scripts[node] = os.path.basename(script)
    return scripts


class PackageNodesTest(unittest.TestCase):
    def test_the_statistics_node_is_the_only_one_that_runs_the_package(self):
        # With every dataset: besides the platform's nodes, a data lab runs its statistics alone.
        for version in (6, 13):
            with self.subTest(version=version):
                elements = compile_elements(lab_by_kind(f"v{version}",
                                                        optional=["segments", "demographics", "embeddings"]))
                scripts = container_scripts(elements)
                self.assertEqual({n: s for n, s in scripts.items() if s not in PLATFORM_SCRIPTS},
                                 {STATISTICS: "publisher_data_statistics.py"})
                self.assertEqual([n for n, e in elements.items() if n in scripts
                                  and "lumq_media_dcr" in dict(mounts_of(e)).values()], [STATISTICS])


class StatisticsRoomTest(unittest.TestCase):
    expected_seconds = 45

    @classmethod
    def setUpClass(cls):
        # One Spark JVM for the versions' runs: a JVM each cost seconds of start-up and warm-up.
        cls.host = cls.enterClassContext(SparkHost())

    def run_versions(self, versions, moved=False, same_but_paths=()):
        """Runs the statistics node of the first version; the others must hand it the same files,
        those of `same_but_paths` the same script and archive with other dataset paths. `moved`:
        the configuration file and the result elsewhere, named by PDS_CONFIG_PATH and
        PDS_RESULT_PATH."""
        nodes = [statistics_node(version) for version in versions]
        for version, node in zip(versions[1:], nodes[1:]):
            with self.subTest(version=version):
                self.assertEqual(node, nodes[0])
        for version in same_but_paths:
            with self.subTest(version=version):
                files, tables, _ = statistics_node(version)
                config = json.loads(files.pop("datalab_config.json"))
                self.assertEqual(files, {k: v for k, v in nodes[0][0].items() if k != "datalab_config.json"})
                self.assertEqual(config, {CONFIG_KEYS[kind]: {"path": f"/input/{path}/dataset.parquet"}
                                          for path, kind in tables.items()} | {"dataset_embeddings": None})
        files, tables, folders = nodes[0]
        edition = EDITIONS[edition_of(files["lumq_media_dcr.tar.gz"])]
        env, result_name = dict(SESSION_ENV), "statistics.json"
        if moved:
            files["moved/config.json"] = files.pop("datalab_config.json")
            env.update(PDS_CONFIG_PATH="/input/moved/config.json", PDS_RESULT_PATH="/output/moved.json")
            result_name = "moved.json"
        with Sandbox() as sandbox:
            sandbox.limit_memory(4 * 1024 ** 3)
            for path, content in files.items():
                sandbox.add_input(path, content)
            for path in folders:
                (sandbox.input / path).mkdir()
            write_tables(sandbox, tables)
            run = sandbox.run(files["publisher_data_statistics.py"].decode(), env=env, host=self.host)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr[-6000:])
            self.assertEqual(sorted(p.name for p in sandbox.output.iterdir()), [result_name, "timer_report.csv"])
            result = json.loads((sandbox.output / result_name).read_text())
        self.assertEqual(ordered_counts(result), main_result(edition))
        return edition, run

    def test_v3_and_v4(self):
        # The session is opened with the input files, not with settings of the package.
        edition, run = self.run_versions([3, 4], moved=True)
        self.assertEqual(edition.name, "media_insights_v3")
        self.assertNotIn("Spark settings:", run.stdout)

    def test_v5(self):
        edition, run = self.run_versions([5])
        self.assertEqual(edition.name, "data_lab_v5")
        self.assertIn(SIZED, run.stdout)

    def test_v6_to_v10(self):
        edition, run = self.run_versions([6], same_but_paths=[7, 8, 9, 10])
        self.assertEqual(edition.name, "data_lab_v6")
        self.assertIn(SIZED, run.stdout)

    def test_v11_and_v12(self):
        edition, run = self.run_versions([11, 12], moved=True)
        self.assertEqual(edition.name, "data_lab_v11")
        self.assertIn(" - lumq-media-dcr - INFO: Spark settings:", run.stdout)

    def test_v13_to_v15(self):
        edition, run = self.run_versions([13, 14, 15])
        self.assertEqual(edition.name, "data_lab_v13")
        self.assertIn(" - lumq-media-dcr - INFO: Spark settings:", run.stdout)


if __name__ == "__main__":
    unittest.main()
