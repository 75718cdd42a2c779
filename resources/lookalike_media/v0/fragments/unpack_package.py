with tarfile.open(f"/input/{PACKAGE}.tar.gz") as archive:
    if hasattr(tarfile, "data_filter"):
        archive.extractall("/tmp", filter="data")
    else:
        archive.extractall("/tmp")
sys.path.append(f"/tmp/{PACKAGE}")

import lumq_media_dcr as lumq
from quarlex_util.error import catch_safe_error
