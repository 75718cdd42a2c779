"""The KD media package's audiences on the test layer's local Spark (edition kd_media_v4): one
table of requested audiences over `create_audience_user_list`, each list compared with set
arithmetic on the fixture's rows; then the size estimate and the activated list of a created list."""

import csv
import json
import os
import unittest

import kd_spark_fixture as fixture
import spark_layer

lumq = fixture.edition()
read_json = fixture.read_json

CONFIG = {"enableDebugMode": False, "enableInsights": True, "enableLookalikeAudiences": True,
          "enableRuleBasedAudiences": True, "enableRemarketing": True, "enableHideAbsoluteAudienceSizes": False}
# The scored users of a lookalike model: 400 users, best first in this order, the shoes users
# among them in the overlap.
SCORED = [fixture.USERS[(7 * i) % 600] for i in range(400)]


def scored(user):
    return 1.0 - SCORED.index(user) / 1000


def write_scored_users(folder):
    ss = spark_layer.session()
    shoes = fixture.overlap_users("shoes")
    rows = [(u, scored(u), int(u in shoes)) for u in SCORED]
    ss.createDataFrame(rows, "user_id string, score double, in_overlap short").coalesce(1).write.parquet(
        str(folder / "scored-users_model-xgb.parquet"))
    with open(folder / "scored_users.json", "w") as f:
        json.dump({"scored_users": [{"model_name": "XGB", "results": {"path": "scored-users_model-xgb.parquet"}}]}, f)


def advertiser(id, audience_type):
    return {"id": id, "kind": "advertiser", "audience_type": audience_type}


def lookalike(id, reach, exclude=None):
    return {"id": id, "kind": "lookalike", "source_ref": "shoes", "reach": reach, "exclude_seed_audience": exclude}


def rulebased(id, source_ref, combine=None, filters=None):
    return {"id": id, "kind": "rulebased", "source_ref": source_ref, "combine": combine, "filters": filters}


def where(*filters, boolean_op="and"):
    return {"boolean_op": boolean_op,
            "filters": [{"attribute": a, "operator": o, "values": list(v)} for a, o, v in filters]}


SHOES, BAGS = advertiser("shoes", "shoes"), advertiser("bags", "bags")


# What each filter keeps, on a user's value (a text, or a set of segments), in Spark's
# three-valued logic: a test on a missing value keeps nothing.
def single_valued(operator, values):
    tests = {"contains_any_of": lambda v: v is not None and v in values,
             "contains_none_of": lambda v: v is not None and v not in values,
             "contains_all_of": lambda v: v is not None and v == values[0],
             "empty": lambda v: v is None,
             "not_empty": lambda v: v is not None}
    return tests[operator]


def list_valued(operator, values):
    tests = {"contains_any_of": lambda s: s is not None and bool(s & set(values)),
             "contains_none_of": lambda s: s is not None and not s & set(values),
             "contains_all_of": lambda s: s is not None and set(values) <= s,
             "empty": lambda s: s is None,
             "not_empty": lambda s: s is not None}
    return tests[operator]


def value_of(user, attribute):
    if attribute == "segments":
        return fixture.segments_of().get(user)
    age, gender = fixture.demographics_of().get(user, ("", ""))
    return (age if attribute == "age" else gender) or None  # Spark reads an empty CSV field as null


def kept(users, attribute, operator, values):
    test = (list_valued if attribute == "segments" else single_valued)(operator, values)
    return {u for u in users if test(value_of(u, attribute))}


def lookalike_users(reach, exclude):
    """The best-scored users a reach selects: without the overlap users when the seed is excluded,
    else without as many of the last-scored users as the overlap holds."""
    in_overlap = [u for u in SCORED if u in fixture.overlap_users("shoes")]
    usable = [u for u in SCORED if u not in in_overlap] if exclude else SCORED[:len(SCORED) - len(in_overlap)]
    return set(usable[:lumq.reach_selection_size(reach, len(usable), len(fixture.USERS))])


class UserListTest(unittest.TestCase):
    expected_seconds = 85

    def create(self, target, *audiences, scored_users=False, datasets=None, scratch=None):
        ss, prepared = spark_layer.session(), fixture.prepare(lumq)
        datasets = datasets or {name: prepared.path(f"ingest_{name}", f"{name}.parquet")
                                for name in ("demographics", "segments")}
        # Each call its own output and scratch folders, as each computation of a room has, unless
        # the call names the scratch folder.
        run = spark_layer.scratch() / "lists" / f"{len(os.listdir(spark_layer.scratch() / 'lists'))}"
        out = run / "output"
        out.mkdir(parents=True)
        if scratch is None:
            scratch = run / "scratch"
            scratch.mkdir()
        request = lumq.RequestedAudience.from_definition({"target_ref": target, "audiences": list(audiences)})
        lumq.create_audience_user_list(
            ss=ss, requested_audience=request, overlap_path=prepared.path("compute_overlap", "overlap.parquet"),
            demographics_path=datasets["demographics"], segments_path=datasets["segments"],
            relevant_users_path=prepared.path("compute_relevant_users", "relevant_users.parquet"),
            output_dir=str(out), temp_dir=str(scratch),
            scored_users_dir=str(spark_layer.fixture("kd-scored-users", write_scored_users)) if scored_users else None,
            config_path=str(self.config))
        users = [r[0] for r in ss.read.parquet(str(out / "users.parquet")).collect()]
        self.assertEqual(len(users), len(set(users)), "each user once")
        with open(out / "users.metadata.json") as f:
            self.assertEqual(json.load(f), {"size": len(users)})
        with open(out / "users.dataset-metadata.json") as f:
            self.assertEqual(json.load(f), {"dataset": "users", "row_count": len(users),
                                            "columns": [{"name": "user_id", "type": "string"}]})
        return set(users), out, request

    @classmethod
    def setUpClass(cls):
        (spark_layer.scratch() / "lists").mkdir(exist_ok=True)
        cls.config = spark_layer.scratch() / "config.json"
        cls.config.write_text(json.dumps(CONFIG))

    def test_requested_audiences_against_set_arithmetic(self):
        everyone, shoes, bags = set(fixture.USERS), fixture.overlap_users("shoes"), fixture.overlap_users("bags")
        cases = [  # name, target, audiences, uses scored users, expected users
            ("advertiser leaf", "shoes", [SHOES], False, shoes),
            ("all publisher users", "ALL_PUBLISHER_USERS", [], False, everyone),
            ("lookalike reach 10", "l", [lookalike("l", 10), SHOES], True, lookalike_users(10, False)),
            ("lookalike reach 40 without the seed", "l", [lookalike("l", 40, exclude=True), SHOES], True,
             lookalike_users(40, True)),
            ("union", "r", [rulebased("r", "shoes", combine=[{"source_ref": "bags", "operator": "union"}]), SHOES,
                            BAGS], False, shoes | bags),
            ("intersect", "r", [rulebased("r", "shoes", combine=[{"source_ref": "bags", "operator": "intersect"}]),
                                SHOES, BAGS], False, shoes & bags),
            ("difference", "r", [rulebased("r", "shoes", combine=[{"source_ref": "bags", "operator": "diff"}]), SHOES,
                                 BAGS], False, shoes - bags),
            ("difference of all users and a lookalike", "r",
             [rulebased("r", "ALL_PUBLISHER_USERS", combine=[{"source_ref": "l", "operator": "diff"}]),
              lookalike("l", 10), SHOES], True, everyone - lookalike_users(10, False)),
            ("own filter before, combinator's filter on its source only", "r",
             [rulebased("r", "shoes", filters=where(("gender", "contains_any_of", ["female"])),
                        combine=[{"source_ref": "bags", "operator": "union",
                                  "filters": where(("segments", "contains_any_of", ["pets"]))}]), SHOES, BAGS], False,
             kept(shoes, "gender", "contains_any_of", ["female"]) | kept(bags, "segments", "contains_any_of", ["pets"])),
            ("or of two filters", "r",
             [rulebased("r", "ALL_PUBLISHER_USERS", filters=where(("age", "contains_any_of", ["18-24"]),
                                                                 ("segments", "contains_all_of", ["news", "cars"]),
                                                                 boolean_op="or"))], False,
             kept(everyone, "age", "contains_any_of", ["18-24"]) | kept(everyone, "segments", "contains_all_of",
                                                                         ["news", "cars"])),
        ]
        for attribute, values in (("age", ["18-24", "55+"]), ("gender", ["male"]), ("segments", ["sports", "pets"])):
            for operator in ("contains_any_of", "contains_none_of", "contains_all_of", "empty", "not_empty"):
                chosen = values[:1] if operator == "contains_all_of" and attribute != "segments" else values
                cases.append((f"{attribute} {operator}", "r",
                              [rulebased("r", "ALL_PUBLISHER_USERS", filters=where((attribute, operator, chosen)))],
                              False, kept(everyone, attribute, operator, chosen)))
        for name, target, audiences, scored_users, expected in cases:
            with self.subTest(name):
                users, _, _ = self.create(target, *audiences, scored_users=scored_users)
                self.assertTrue(expected, "a case that selects nobody shows nothing")
                self.assertEqual(users, expected)

    def test_a_second_list_in_the_scratch_folder_of_the_first(self):
        scratch = spark_layer.scratch() / "one_scratch_folder"
        scratch.mkdir()
        first, _, _ = self.create("l", lookalike("l", 10), SHOES, scored_users=True, scratch=scratch)
        second, _, _ = self.create("bags", BAGS, scored_users=True, scratch=scratch)
        self.assertEqual((first, second), (lookalike_users(10, False), fixture.overlap_users("bags")))

    def test_validated_datasets_are_single_parquet_files(self):
        import pyarrow.parquet as pq

        prepared, files = fixture.prepare(lumq), {}
        for name in ("demographics", "segments"):
            files[name] = str(spark_layer.scratch() / f"{name}-dataset.parquet")
            pq.write_table(pq.read_table(prepared.path(f"ingest_{name}", f"{name}.parquet")), files[name])
        filters = where(("gender", "contains_any_of", ["female"]), ("segments", "not_empty", []))
        users, _, _ = self.create("r", rulebased("r", "shoes", filters=filters), SHOES, datasets=files)
        shoes = fixture.overlap_users("shoes")
        self.assertEqual(users, kept(shoes, "gender", "contains_any_of", ["female"]) & set(fixture.segments_of()))

    def test_refusals(self):
        cases = [([rulebased("r", "ALL_PUBLISHER_USERS", filters=where(("age", "contains_all_of", ["18-24", "55+"])))],
                  False, ValueError, "Attributes 'age' or 'gender' cannot be filtered with 'contains_all_of'"),
                 ([lookalike("r", 10), SHOES], False, lumq.MediaDcrError, "No lookalike users available")]
        for audiences, scored_users, error, text in cases:
            with self.subTest(text=text), self.assertRaisesRegex(error, text):
                self.create("r", *audiences, scored_users=scored_users)

    def test_size_estimate_and_activated_list_of_a_created_list(self):
        ss = spark_layer.session()
        users, folder, request = self.create("shoes", SHOES)
        audiences_json = spark_layer.scratch() / "audiences.json"
        audiences_json.write_text(json.dumps({"version": "v1", "audiences": [
            dict(SHOES, mutable={"name": "Shoes", "status": "published"})]}))
        out = spark_layer.scratch() / "activated"
        out.mkdir()
        for hide, size in ((False, lumq.round_audience_size(len(users))), (True, None)):
            lumq.estimate_audience_size(requested_audience=request,
                                        audience_user_list_metadata_path=str(folder / "users.metadata.json"),
                                        audiences_json_path=str(audiences_json), hide_absolute_values=hide,
                                        require_is_published=True, output_dir=str(out))
            with open(out / "audience_size.json") as f:
                self.assertEqual(json.load(f), {"audience_size": size})
        lumq.get_activated_audience(requested_audience=request, audience_user_list_path=str(folder / "users.parquet"),
                                    audiences_json_path=str(audiences_json), require_is_published=True, ss=ss,
                                    output_dir=str(out), temp_dir=str(spark_layer.scratch()),
                                    config_path=str(self.config))
        with open(out / "audience_users.csv", newline="") as f:
            listed = [row[0] for row in csv.reader(f)]
        self.assertEqual(sorted(listed), sorted(users))
        self.assertIn("timer_report.csv", os.listdir(out))
        unpublished = lumq.RequestedAudience.from_definition({"target_ref": "bags", "audiences": [BAGS]})
        with self.assertRaises(lumq.MediaDcrError) as caught:
            lumq.get_activated_audience(requested_audience=unpublished,
                                        audience_user_list_path=str(folder / "users.parquet"),
                                        audiences_json_path=str(audiences_json), require_is_published=True, ss=ss,
                                        output_dir=str(out), config_path=str(self.config))
        self.assertEqual(caught.exception.safe_str(), "Requested audience 'bags' does not match any existing audiences.")


if __name__ == "__main__":
    unittest.main()
