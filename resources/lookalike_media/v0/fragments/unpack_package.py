@include feature/fragments/unpack_package.py


unpack_package(f"/input/{PACKAGE}.tar.gz", "/tmp", f"/tmp/{PACKAGE}")

import lumq_media_dcr as lumq
from quarlex_util.error import catch_safe_error
