if __name__ == "__main__":
    with catch_safe_error():
        lumq.load_config(CONFIG_PATH)
        requested_audience = lumq.load_requested_audience(REQUESTED_AUDIENCE_PATH)
