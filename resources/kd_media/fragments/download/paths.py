REQUESTED_AUDIENCE_PATH = "/input/generate_audience.json"
AUDIENCE_USER_LIST_PATH = "/input/create_audience_user_list/users.parquet"
AUDIENCES_JSON_PATH = "/input/audiences.json"

