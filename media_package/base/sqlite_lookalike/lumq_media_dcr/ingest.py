from .helper import ingest_coded, ingest_embeddings_data, ingest_matching_data, timed_ingestion

# Whether an empty age or gender gets a code of its own, as in this build, or reads as "N/A".
CODE_EMPTY_DEMOGRAPHICS = True


@timed_ingestion
def ingest_matching_info(output_dir, audiences_csv_path, matching_csv_path):
    ingest_matching_data(output_dir, audiences_csv_path, matching_csv_path)


@timed_ingestion
def ingest_segments(output_dir, csv_path):
    ingest_coded(output_dir, csv_path, "segments.db", "segments",
                 [("user_id", "TEXT NOT NULL"), ("segment", "INTEGER NOT NULL")],
                 [("segment_map", "segment", "segment_str")], True)


@timed_ingestion
def ingest_demographics(output_dir, csv_path):
    ingest_coded(output_dir, csv_path, "demographics.db", "demographics",
                 [("user_id", "TEXT"), ("age", "INTEGER"), ("gender", "INTEGER")],
                 [("age_mapping", "age", "age_str"), ("gender_mapping", "gender", "gender_str")],
                 CODE_EMPTY_DEMOGRAPHICS)


@timed_ingestion
def ingest_embeddings(output_dir, csv_path):
    ingest_embeddings_data(output_dir, csv_path)
