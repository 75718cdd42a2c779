@include feature/fragments/unpack_package.py


pathlib.Path("/tmp/lumq-media-dcr").mkdir(parents=True, exist_ok=True)
unpack_package("/input/lumq_media_dcr.tar.gz", "/tmp/lumq-media-dcr")
