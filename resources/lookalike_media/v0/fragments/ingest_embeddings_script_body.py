
EMBEDDINGS_PATH = "/input/embeddings"

if __name__ == '__main__':
    with catch_safe_error():
        if os.path.exists(EMBEDDINGS_PATH) and os.path.getsize(EMBEDDINGS_PATH) > 0:
            # The embeddings are not validated in this room: the number of embedding columns
            # is open, and the data lab that produced the file has validated it.
            lumq.ingest_embeddings(output_dir="/output", csv_path=EMBEDDINGS_PATH)
