REQUESTED_AUDIENCE_PATH = "/input/lal_audience.json"
AUDIENCE_USER_LIST_PATH = "/input/create_audience_user_list_lal/users.parquet"
AUDIENCES_JSON_PATH = "/input/audiences.json"

