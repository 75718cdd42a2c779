"""The base of the SQLite media package's lookalike tests."""

import json

import lookalike_fixtures as fixtures
from sqlite_media_package import PackageTestCase


class LookalikeTestCase(PackageTestCase):
    """Encoded inputs and the scoring steps, shared by both builds' tests."""

    AUDIENCES = ["shoes", "cars", "tiny"]

    def write_inputs(self, count=1000, embeddings=False, demographics=False):
        users, segments, seeds = fixtures.learnable_population(count)
        tmp = self.tmp
        matchable = users[: count * 9 // 10]
        paths = {"segments_file": fixtures.segments_db(tmp / "segments.db", segments),
                 "matching_db_path": fixtures.matching_db(tmp / "matching.db", matchable),
                 "merged_db_path": fixtures.overlap_db(tmp / "overlap.db", self.AUDIENCES, {
                     "shoes": sorted(seeds.intersection(matchable)), "cars": matchable[:300], "tiny": matchable[:50]})}
        scopes_by_user = None
        if embeddings:
            # Two scopes; the first 600 users are in both.
            scopes_by_user = {u: (["a", "b"] if i < 600 else ["a" if i % 2 else "b"]) for i, u in enumerate(users)}
            rows = [(u, s, float(u in seeds), float(i % 7)) for i, u in enumerate(users) for s in scopes_by_user[u]]
            paths["embeddings_file"] = fixtures.embeddings_db(tmp / "embeddings.db", rows)
        if demographics:
            paths["demographics_file"] = fixtures.demographics_db(
                tmp / "demographics.db", {u: ("25-34" if i % 3 else "", "f" if i % 2 else "m") for i, u in
                                          enumerate(users)})
        paths["relevant_users_path"] = fixtures.relevant_users_db(tmp / "relevant_users.db", users, scopes_by_user)
        return users, seeds, paths

    def prepare(self, **inputs):
        users, seeds, paths = self.write_inputs(**inputs)
        training = self.tmp / "training"
        training.mkdir()
        columns = self.lumq.prepare_training_data(db_path=str(self.tmp / "db.db"), output_dir=str(training), **paths)
        return users, seeds, training, columns

    def score(self, training, config=None):
        scored = self.tmp / "scored"
        scored.mkdir()
        self.lumq.score_users(output_dir=str(scored), training_data_dir_path=str(training),
                              model_evaluation_config=config)
        return scored, json.loads((scored / "scored_users.json").read_text())["scored_users"]
