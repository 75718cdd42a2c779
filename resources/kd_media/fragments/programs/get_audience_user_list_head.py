import tarfile
import sys
import pathlib

@include kd_media/fragments/package/preamble.py

CONFIG_PATH = "/input/config.json"
AUDIENCES_JSON_PATH = "/input/audiences.json"
GENERATE_AUDIENCE_JSON_PATH = "/input/generate_audience.json"
AUDIENCE_USER_LIST_PATH = "/input/create_audience_user_list/users.parquet"

if __name__ == '__main__':
    with catch_safe_error():
        config = lumq.load_config(CONFIG_PATH)
        requested_audience = lumq.load_requested_audience(GENERATE_AUDIENCE_JSON_PATH)
@include kd_media/fragments/package/refuse_advertiser_target.py
