
DEMOGRAPHICS_PATH = "/input/demographics"

if __name__ == '__main__':
    with catch_safe_error():
        if os.path.exists(DEMOGRAPHICS_PATH) and os.path.getsize(DEMOGRAPHICS_PATH) > 0:
            lumq.ingest_demographics(output_dir="/output", csv_path=DEMOGRAPHICS_PATH)
