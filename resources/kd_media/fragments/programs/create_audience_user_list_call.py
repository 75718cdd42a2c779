            lumq.create_audience_user_list(
                requested_audience=requested_audience,
                overlap_path=OVERLAP_PATH,
                demographics_path=DEMOGRAPHICS_PATH,
                segments_path=SEGMENTS_PATH,
                relevant_users_path=RELEVANT_USERS_PATH,
