"""The ingestion and insights steps of the lookalike compute rooms on given rows, for the tests of
the compute packages (the test module chooses the edition)."""

import os

from sqlite_lookalike_package import PackageTestCase, read_json


def users(count, prefix="u"):
    return [f"{prefix}{i}" for i in range(count)]


class Room(PackageTestCase):
    """The ingestion and insights steps, each writing into the folder named like its computation."""
    # The insights settings of the room's scripts.
    SETTINGS = dict(round_counts_to=100, round_floats_to=3, min_postmatch_postround_segment_size=100,
                    min_overlap_size_in_statistics=150, drop_na_segments=True, store_results_as_csv=False)

    def ingest(self, matching, audiences, segments, demographics=None, embeddings=None):
        self.out = {name: self.folder(name) for name in (
            "ingest_audiences", "ingest_matching", "ingest_segments", "ingest_demographics", "ingest_embeddings",
            "compute_relevant_users", "overlap_basic", "insights")}
        self.lumq.ingest_audiences(output_dir=str(self.out["ingest_audiences"]), csv_path=self.csv("a.csv", audiences))
        self.lumq.ingest_matching(output_dir=str(self.out["ingest_matching"]), audiences_db_path=self.db("audiences"),
                                  matching_csv_path=self.csv("m.csv", matching))
        self.lumq.ingest_segments(output_dir=str(self.out["ingest_segments"]), csv_path=self.csv("s.csv", segments))
        self.demographics = None
        if demographics is not None:
            self.lumq.ingest_demographics(output_dir=str(self.out["ingest_demographics"]),
                                          csv_path=self.csv("d.csv", demographics))
            self.demographics = self.db("demographics")
        self.embeddings = None
        if embeddings is not None:
            self.lumq.ingest_embeddings(output_dir=str(self.out["ingest_embeddings"]),
                                        csv_path=self.csv("e.csv", embeddings))
            self.embeddings = self.db("embeddings")
        self.lumq.compute_relevant_users(db_path=self.db("relevant_users"), output_dir=str(self.out["compute_relevant_users"]),
                                         segments_path=self.db("segments"), embeddings_path=self.embeddings)

    def db(self, name):
        step = {"audiences": "ingest_audiences", "matching": "ingest_matching", "segments": "ingest_segments",
                "demographics": "ingest_demographics", "embeddings": "ingest_embeddings",
                "relevant_users": "compute_relevant_users",
                "overlap": "overlap_basic"}[name]
        return str(self.out[step] / f"{name}.db")

    def insights(self, created=None, **options):
        """overlap.json and segments.json of the scripts' settings (or `options`), over the uploaded
        audiences or, given the folder of activated audiences, over those."""
        out = str(self.out["insights"])
        working = os.path.join(out, "db.db")
        try:
            if created is None:
                self.lumq.prepare_advertiser_data(db_path=working, output_dir=out, audiences_path=self.db("audiences"))
                options.setdefault("matching_path", self.db("matching"))
            else:
                self.lumq.prepare_advertiser_data_for_created_audiences(
                    db_path=working, output_dir=out, created_audiences_dir=str(created),
                    created_audiences_config_path=str(created / "activated_audience_users.json"))
            settings = dict(self.SETTINGS, **options)
            self.lumq.compute_data_insights(db_path=working, output_dir=out, segments_path=self.db("segments"),
                                            relevant_users_path=self.db("relevant_users"),
                                            demographics_path=self.demographics, **settings)
        finally:
            # The script removes the working database whatever happened.
            if os.path.exists(working):
                os.remove(working)
        return read_json(self.out["insights"] / "overlap.json"), read_json(self.out["insights"] / "segments.json")
