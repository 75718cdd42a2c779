import tarfile
import sys
import pathlib

@include kd_media/fragments/package/preamble.py

CONFIG_PATH = "/input/config.json"
AUDIENCES_JSON_PATH = "/input/audiences.json"
REQUESTED_AUDIENCE_PATH = "/input/lal_audience.json"
AUDIENCE_USER_LIST_PATH = "/input/create_audience_user_list_lal/users.parquet"

if __name__ == '__main__':
    with catch_safe_error():
        config = lumq.load_config(CONFIG_PATH)
        requested_audience = lumq.load_requested_audience(REQUESTED_AUDIENCE_PATH)
        # Put here as a safety measure since a user could maliciously construct LAL payloads
        # that point to a remarketing audience.
@include kd_media/fragments/package/refuse_advertiser_target.py
