REQUESTED_AUDIENCE_PATH = "/input/requested_audience.json"
LAL_AUDIENCE_USERS_DIR = "/input/persist_lookalike_audience_users"
LAL_AUDIENCE_USERS_CONFIG_PATH = LAL_AUDIENCE_USERS_DIR + "/activated_audience_users.json"
OVERLAP_PATH = "/input/overlap_basic/overlap.parquet"
MATCHING_PATH = "/input/ingest_matching/matching.parquet"
OUTPUT_CSV_PATH = "/output/audience_users.csv"


def write_audience_users(activated_audiences_path, require_is_published):
    """Writes the users of the requested audience, one of those `activated_audiences_path` lists."""
    with catch_safe_error():
        lumq.load_config(CONFIG_PATH)
        with open(REQUESTED_AUDIENCE_PATH, "r") as requested_audience_file:
            requested_audience = lumq.RequestedAudience(**json.load(requested_audience_file))
        with spark_session(TEMP_DIR, name=SPARK_APP_NAME) as ss:
            lumq.get_activated_audience(
                requested_audience=requested_audience,
                activated_audiences_path=activated_audiences_path,
                lookalike_audiences_dir=LAL_AUDIENCE_USERS_DIR,
                lookalike_audiences_config_path=LAL_AUDIENCE_USERS_CONFIG_PATH,
                overlap_path=OVERLAP_PATH,
                matching_path=MATCHING_PATH,
                output_csv_path=OUTPUT_CSV_PATH,
                temp_dir=TEMP_DIR,
                output_dir="/output",
                require_is_published=require_is_published,
                ss=ss,
            )
