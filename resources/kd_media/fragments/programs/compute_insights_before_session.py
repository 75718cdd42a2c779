OUTPUT_DIR = "/output"
CONFIG_PATH = "/input/config.json"
SEGMENTS_PATH = "/input/ingest_segments/dataset.parquet"

if __name__ == '__main__':
    with catch_safe_error():
        cfg = lumq.load_config(CONFIG_PATH)
        demographics_dataset_path = "/input/ingest_demographics/dataset.parquet"
        use_demographics = os.path.exists(demographics_dataset_path)
        has_segments = os.path.exists(SEGMENTS_PATH)
        if not has_segments:
            raise lumq.MediaDcrError.from_safe(
                "Computation of data insights requires segments information"
            )
