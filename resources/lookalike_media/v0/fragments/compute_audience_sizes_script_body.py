
if __name__ == '__main__':
    with catch_safe_error():
        lumq.compute_audience_sizes(scored_users_dir="/input/score_users", output_dir="/output")
