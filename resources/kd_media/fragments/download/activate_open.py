        with lumq.spark_session(input_files=[AUDIENCE_USER_LIST_PATH]) as ss:
@include kd_media/fragments/get_activated_audience_call.py
