
if __name__ == '__main__':
    with catch_safe_error():
        lumq.create_activated_audiences(
            output_dir="/output",
            scored_users_dir="/input/score_users",
            activated_audiences_path="/input/activated_audiences.json",
        )
