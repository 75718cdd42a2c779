
if __name__ == '__main__':
    with catch_safe_error():
        lumq.ingest_segments(output_dir="/output", csv_path="/input/segments")
