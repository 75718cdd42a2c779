        )
    remove_scratch_database()
