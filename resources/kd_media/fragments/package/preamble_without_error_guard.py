@include media_insights/v0/fragments/extract_package.py

import lumq_media_dcr as lumq
