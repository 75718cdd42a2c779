@include media_insights/v0/fragments/extract_package.py

import lumq_media_dcr as lumq
from quarlex_util.error import catch_safe_error
