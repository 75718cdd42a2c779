                lumq.ingest_embeddings(
                    output_dir="/output",
                    # Note that the embeddings file is not validated in the DCR as we don't
                    # know how many embeddings columns there are and it has already been validated as
                    # part of the DataLab.
                    csv_path=EMBEDDINGS_PATH,
                    ss=ss,
                    temp_dir="/scratch",
                )
