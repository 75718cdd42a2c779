PACKAGE = "lumq_media_dcr-0.3.0"
@include lookalike_media/v0/fragments/unpack_package.py
