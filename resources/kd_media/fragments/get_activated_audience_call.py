            lumq.get_activated_audience(
                requested_audience=requested_audience,
                audience_user_list_path=AUDIENCE_USER_LIST_PATH,
                audiences_json_path=AUDIENCES_JSON_PATH,
                temp_dir="/scratch",
                output_dir="/output",
