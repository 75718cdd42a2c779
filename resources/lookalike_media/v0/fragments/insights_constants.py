
OUTPUT_DIR = "/output"
DB_PATH = "/output/db.db"
DEMOGRAPHICS_DATASET_PATH = "/input/ingest_demographics/demographics.db"
ROUND_FLOATS_TO = 3
ROUND_COUNTS_TO = 100
MIN_POSTMATCH_POSTROUND_SEGMENT_SIZE = 100
