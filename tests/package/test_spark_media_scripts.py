"""The room scripts of media insights v4 and v5 and the statistics scripts of the data labs
that carry a package against the package edition each version carries: every `lumq.` name a
script uses exists in the edition, and every call passes keywords the entry accepts and every
argument it requires (but `timer_ref`, which the timing wrapper supplies)."""

import ast
import inspect
import re
import unittest

from editions import BUILD, SOURCE
from kd_package import import_edition

ROOM_VERSIONS = SOURCE / "src" / "tessel" / "media_insights"
DATA_LAB_VERSIONS = SOURCE / "src" / "tessel" / "data_lab" / "versions.def"


def media_insights_rows():
    """(edition, script set) of every media insights version on Spark (v4 on), from versions.def."""
    rows = re.findall(r'^MEDIA_INSIGHTS_VERSION\((\d+), "(\w+)", (\w+),', (ROOM_VERSIONS / "versions.def").read_text(),
                      re.M)
    return [(edition, scripts) for version, edition, scripts in rows if int(version) >= 4]


def data_lab_rows():
    """(statistics script, package edition) of every data lab version that carries a package."""
    rows = re.findall(r'^DATA_LAB_VERSION\(\s*(\d+),.*?"(data_lab/[^"]+\.py)",\s*"(\w*)"', DATA_LAB_VERSIONS.read_text(),
                      re.M)
    return [(script, edition) for version, script, edition in rows if edition]


def row_versions(table, macro):
    """The version of every row of a versions.def, by the rows' first column alone."""
    return [int(version) for version in re.findall(rf"^{macro}\(\s*(\d+),", table.read_text(), re.M)]


def room_scripts(script_set):
    """The resource paths of a room's scripts: each script name of the folders of its set, from the
    newest folder that has it."""
    sets = (ROOM_VERSIONS / "room" / "room_scripts.hpp").read_text()
    chosen = re.search(r"script_folders_" + script_set + r"\{(.*?)\};", sets, re.S)
    scripts = {}
    for folder in re.findall(r'"([^"]+)"', chosen.group(1)):
        for path in sorted((SOURCE / "resources" / folder).iterdir()):
            name = path.name.removesuffix(".in")
            if name.endswith(".py"):
                scripts.setdefault(name.removesuffix(".py"), f"{folder}/{name}")
    return scripts


def lumq_chain(node):
    """["utils", "get_spark_config"] for the expression lumq.utils.get_spark_config, else None."""
    names = []
    while isinstance(node, ast.Attribute):
        names.append(node.attr)
        node = node.value
    return names[::-1] if isinstance(node, ast.Name) and node.id == "lumq" and names else None


def uses(tree):
    """(chain, call node or None) of every outermost lumq. expression of a script."""
    found, inner = [], set()
    for node in ast.walk(tree):
        if isinstance(node, ast.Attribute) and isinstance(node.value, ast.Attribute):
            inner.add(id(node.value))
        if isinstance(node, ast.Call) and lumq_chain(node.func):
            found.append((lumq_chain(node.func), node))
            inner.add(id(node.func))
    for node in ast.walk(tree):
        if isinstance(node, ast.Attribute) and id(node) not in inner and lumq_chain(node):
            found.append((lumq_chain(node), None))
    return found


def script_text(resource):
    """A script as the build assembled it (templates) or as the resources hold it."""
    built = BUILD / "resources" / resource
    return (built if built.is_file() else SOURCE / "resources" / resource).read_text()


def call_problems(target, call):
    """What a call passes that `target` does not take, or leaves out that it requires."""
    signature = inspect.signature(target)
    parameters = signature.parameters
    takes_any = any(p.kind is p.VAR_KEYWORD for p in parameters.values())
    passed = {k.arg for k in call.keywords if k.arg is not None}
    problems = [f"unknown keyword {k}" for k in sorted(passed) if k not in parameters and not takes_any]
    positional = [p for p in parameters.values() if p.kind in (p.POSITIONAL_ONLY, p.POSITIONAL_OR_KEYWORD)]
    given = passed | {p.name for p in positional[:len(call.args)]}
    if not any(k.arg is None for k in call.keywords):
        problems += [f"missing {p.name}" for p in parameters.values()
                     if p.default is p.empty and p.kind not in (p.VAR_POSITIONAL, p.VAR_KEYWORD)
                     and p.name not in given and p.name not in ("timer_ref", "self")]
    return problems


class ScriptsAgainstPackageTest(unittest.TestCase):
    def check_scripts(self, edition, scripts):
        """Checks the scripts {name: resource} against the edition; the names of the calls seen."""
        lumq = import_edition(edition)
        calls = set()
        for field, resource in scripts.items():
            tree = ast.parse(script_text(resource), resource)
            for chain, call in uses(tree):
                with self.subTest(edition=edition, script=field, name=".".join(chain)):
                    target = lumq
                    for name in chain:
                        self.assertTrue(hasattr(target, name), f"lumq.{'.'.join(chain)} is missing")
                        target = getattr(target, name)
                    if call is not None:
                        calls.add(".".join(chain))
                        self.assertEqual(call_problems(target, call), [])
        return calls

    def test_every_name_and_call_of_the_media_insights_scripts(self):
        rows = media_insights_rows()
        self.assertEqual([edition for edition, _ in rows][:2], ["media_insights_v4", "media_insights_v5"])
        self.assertEqual(len(rows), len([v for v in row_versions(ROOM_VERSIONS / "versions.def",
                                                                 "MEDIA_INSIGHTS_VERSION") if v >= 4]))
        calls = set()
        for edition, script_set in rows:
            scripts = room_scripts(script_set)
            self.assertEqual(len(scripts), 19)
            calls |= self.check_scripts(edition, scripts)
        self.assertLessEqual({"load_config", "utils.get_spark_config", "ingest_matching", "ingest_segments",
                              "ingest_demographics", "ingest_embeddings", "ingest_audiences",
                              "compute_relevant_users", "overlap_basic", "compute_data_insights",
                              "prepare_training_data", "score_users", "ModelEvaluationConfig",
                              "ModelEvaluationRocCurve", "create_activated_audiences",
                              "retrieve_model_quality_report", "RequestedAudience", "get_activated_audience",
                              "compute_available_audiences", "MediaDcrError.from_safe"}, calls)

    def test_every_name_and_call_of_the_data_lab_statistics_scripts(self):
        rows = data_lab_rows()
        # Every row from v3 on carries a package.
        self.assertEqual(len(rows), len([v for v in row_versions(DATA_LAB_VERSIONS, "DATA_LAB_VERSION") if v >= 3]))
        calls = {}
        for script, edition in rows:
            calls[script] = self.check_scripts(edition, {"statistics": script})
        common = {"data_lab.Config.load", "data_lab.compute_statistics"}
        self.assertEqual(calls, {"data_lab/v3/publisher_data_statistics.py": common,
                                 "data_lab/v5/publisher_data_statistics.py": common | {"utils.get_spark_config"},
                                 "data_lab/v11/publisher_data_statistics.py": common | {"spark_session"},
                                 "data_lab/v13/publisher_data_statistics.py": common | {"spark_session"}})

    def test_the_check_sees_a_wrong_keyword_and_a_missing_argument(self):
        lumq = import_edition("media_insights_v5")
        call = ast.parse("lumq.ingest_matching(output_dir='/output', csv='x', ss=None)").body[0].value
        self.assertEqual(call_problems(lumq.ingest_matching, call),
                         ["unknown keyword csv", "missing csv_path", "missing temp_dir"])


if __name__ == "__main__":
    unittest.main()
