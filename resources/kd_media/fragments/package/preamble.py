@include kd_media/fragments/package/preamble_without_error_guard.py
from quarlex_util.error import catch_safe_error
