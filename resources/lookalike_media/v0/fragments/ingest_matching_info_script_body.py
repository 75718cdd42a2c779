
if __name__ == '__main__':
    with catch_safe_error():
        lumq.ingest_matching_info(
            output_dir="/output",
            audiences_csv_path="/input/audiences/dataset.csv",
            matching_csv_path="/input/matching",
        )
