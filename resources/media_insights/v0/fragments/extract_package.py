PACKAGE_ARCHIVE_PATH = "/input/lumq_media_dcr.tar.gz"
PACKAGE_DIR = "/tmp/lumq-media-dcr"

pathlib.Path(PACKAGE_DIR).mkdir(parents=True, exist_ok=True)
with tarfile.open(PACKAGE_ARCHIVE_PATH) as archive:
    if hasattr(tarfile, "data_filter"):
        archive.extractall(PACKAGE_DIR, filter="data")
    else:
        archive.extractall(PACKAGE_DIR)
sys.path.append(PACKAGE_DIR)
