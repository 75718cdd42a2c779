CONFIG_PATH = "/input/lm_dcr_config.json"
REQUESTED_AUDIENCE_PATH = "/input/requested_audience.json"
LAL_AUDIENCE_USERS_DIR = "/input/persist_lookalike_audience_users"
LAL_AUDIENCE_USERS_CONFIG_PATH = os.path.join(LAL_AUDIENCE_USERS_DIR, "activated_audience_users.json")
OVERLAP_DB_PATH = "/input/overlap_basic/overlap.db"
OUTPUT_CSV_PATH = "/output/audience_users.csv"


def write_audience_users(activated_audiences_path, require_is_published, **inputs):
    """Writes the users of the requested audience, one of those `activated_audiences_path` lists;
    `inputs` are the further inputs the package reads them from."""
    with catch_safe_error():
        lumq.load_config(CONFIG_PATH)
        with open(REQUESTED_AUDIENCE_PATH, "r") as requested_audience_file:
            requested_audience = lumq.RequestedAudience(**json.load(requested_audience_file))
        lumq.get_activated_audience(
            requested_audience=requested_audience,
            activated_audiences_path=activated_audiences_path,
            lookalike_audiences_dir=LAL_AUDIENCE_USERS_DIR,
            lookalike_audiences_config_path=LAL_AUDIENCE_USERS_CONFIG_PATH,
            overlap_db_path=OVERLAP_DB_PATH,
            output_csv_path=OUTPUT_CSV_PATH,
            output_dir="/output",
            require_is_published=require_is_published,
            **inputs,
        )
