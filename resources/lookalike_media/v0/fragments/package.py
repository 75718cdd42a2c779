PACKAGE = "lumq_media_dcr-0.1.0"
@include lookalike_media/v0/fragments/unpack_package.py
