CONFIG_PATH = "/input/config.json"
AUDIENCE_USER_LIST_PATH = "/input/create_audience_user_list/users.parquet"

if __name__ == "__main__":
    with catch_safe_error():
        config = lumq.load_config(CONFIG_PATH)
