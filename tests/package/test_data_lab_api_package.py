"""The API package of data lab v13 to v15 (edition data_lab_api_v13), unpacked from its built
archive and imported under the pinned pydantic 2: the models the main package imports, their
validation, optional fields that default to None, and the later main package that imports them."""

import importlib
import os
import subprocess
import sys
import tarfile
import typing
import unittest

import kd_package
from editions import all_editions, extracted

EDITION = next(e for e in all_editions() if e.name == "data_lab_api_v13")


def load_package():
    directory = extracted(EDITION.name)
    sys.path.insert(0, directory)
    try:
        return importlib.import_module("lumq_media_dcr_api")
    finally:
        sys.path.remove(directory)


api = load_package()
MODELS = ("GetCustomAudiencesResult", "GetSeedAudiencesResult", "ComputeInsightsResult", "OverlapStatisticsResult",
          "LookalikeAudienceStatisticsResult", "DataAttributesResult", "ValidationReport")


class ApiPackageTest(unittest.TestCase):
    def test_the_archive_holds_the_one_module(self):
        with tarfile.open(EDITION.archive) as archive:
            self.assertEqual(archive.getnames(), ["lumq_media_dcr_api/__init__.py"])

    def test_the_models_read_results_and_refuse_wrong_ones(self):
        overlap = api.OverlapStatisticsResult.model_validate(
            {"overlap_statistics": [{"audience_type": "shoes", "advertiser_size": 10, "overlap_size": 4}],
             "total_publisher_users": 100})
        self.assertEqual(overlap.overlap_statistics[0].overlap_size, 4)
        self.assertEqual(api.ValidationReport(outcome="FAILED").version, "v0")
        for model, value in ((api.ValidationReport, {"outcome": "OK"}),
                             (api.ValidationReport, {"version": "v1", "outcome": "PASSED"}),
                             (api.DataAttributesResult, {"audience_types": [], "segments": [], "ages": []}),
                             (api.LookalikeAudienceStatisticsResult, {"audience_type": "a", "reach": "many",
                                                                      "false_positive_rates": [],
                                                                      "true_positive_rates": []})):
            with self.subTest(model=model.__name__, value=value):
                with self.assertRaises(ValueError):
                    model.model_validate(value)

    def test_optional_fields_default_to_none(self):
        models = [value for value in vars(api).values() if isinstance(value, type) and issubclass(value, api.BaseModel)
                  and value is not api.BaseModel]
        self.assertTrue(set(MODELS) <= {model.__name__ for model in models})
        def takes_none(field):
            return type(None) in typing.get_args(field.annotation)

        self.assertEqual(sum(takes_none(f) for model in models for f in model.model_fields.values()), 6)
        for model in models:
            for name, field in model.model_fields.items():
                if takes_none(field):
                    with self.subTest(model=model.__name__, field=name):
                        self.assertEqual((field.is_required(), field.default), (False, None))
        insight = api.SegmentInsight(audience_type="a", segment="s", share_in_overlap=0.5,
                                     share_in_matchable_publisher_users=0.2, affinity_ratio=2.5)
        self.assertEqual((insight.age, insight.gender, insight.count_users_overlap), (None, None, None))


class ApiPackageImportTest(unittest.TestCase):
    def test_the_later_build_imports_the_result_models_of_the_api_package(self):
        program = "import lumq_media_dcr as lumq\nprint(lumq.OverlapStatisticsResult.__module__)"
        self.assertEqual(kd_package.run_in_edition("data_lab_v15", program.split("\n", 1)[1]).strip(),
                         "lumq_media_dcr_api")
        self.assertEqual(kd_package.run_in_edition("data_lab_v11", "print(hasattr(lumq, 'ComputeInsightsResult'))")
                         .strip(), "False")
        # Without the API package beside it, the later build does not import. Its folder is known
        # by its own name (editions.extracted), not by a text anywhere in its path, which the
        # temporary directory's may hold.
        api_folder = f"tessel-{EDITION.name}-"
        path = [p for p in kd_package.module_path("data_lab_v13") if not os.path.basename(p).startswith(api_folder)]
        self.assertEqual(len(path), len(kd_package.module_path("data_lab_v13")) - 1)
        run = subprocess.run([sys.executable, "-P", "-c", f"import sys\nsys.path[:0] = {path!r}\n" + program],
                             capture_output=True, text=True)
        self.assertIn("No module named 'lumq_media_dcr_api'", run.stderr)


if __name__ == "__main__":
    unittest.main()
