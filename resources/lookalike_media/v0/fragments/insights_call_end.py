            drop_na_segments=True,
            store_results_as_csv=False,
        )
    if os.path.exists(DB_PATH):
        os.remove(DB_PATH)
