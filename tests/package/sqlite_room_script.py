"""The room script that unpacks the SQLite media package, as the room tests run it."""

from editions import EXTRACT

SCRIPT = f'''
import os
import sys
import tarfile

from quarlex_util.error import catch_safe_error

os.makedirs("/tmp/lumq-media-dcr", exist_ok=True)
with tarfile.open("/input/lumq_media_dcr.tar.gz") as tar:
    tar.extractall("/tmp/lumq-media-dcr", **{EXTRACT!r})
sys.path.append("/tmp/lumq-media-dcr")
import lumq_media_dcr as lumq

with catch_safe_error():
    config = lumq.load_config("/input/lm_dcr_config.json")
    for step in ("ingest_audiences", "ingest_matching", "ingest_segments", "compute_relevant_users", "overlap_basic",
                 "compute_insights"):
        os.makedirs(f"/output/{{step}}")
    lumq.ingest_audiences(output_dir="/output/ingest_audiences", csv_path="/input/audiences.csv")
    lumq.ingest_matching(output_dir="/output/ingest_matching",
                         audiences_db_path="/output/ingest_audiences/audiences.db",
                         matching_csv_path="/input/matching.csv")
    lumq.ingest_segments(output_dir="/output/ingest_segments", csv_path="/input/segments.csv")
    lumq.compute_relevant_users(db_path="/output/compute_relevant_users/relevant_users.db",
                                output_dir="/output/compute_relevant_users",
                                segments_path="/output/ingest_segments/segments.db", embeddings_path=None)
    lumq.overlap_basic(db_path="/output/overlap_basic/overlap.db", matching_path="/output/ingest_matching/matching.db",
                       audiences_path="/output/ingest_audiences/audiences.db", min_overlap_size_in_statistics=150,
                       output_dir="/output/overlap_basic", add_noise=True)
    if config.enable_insights:
        lumq.compute_data_insights(
            db_path="/output/db.db", segments_path="/output/ingest_segments/segments.db",
            relevant_users_path="/output/compute_relevant_users/relevant_users.db",
            overlap_path="/output/overlap_basic/overlap.db", matching_path="/output/ingest_matching/matching.db",
            audiences_path="/output/ingest_audiences/audiences.db", min_postmatch_postround_segment_size=100,
            min_overlap_size_in_statistics=150, round_floats_to=3, output_dir="/output/compute_insights",
            add_noise=True)
        os.remove("/output/db.db")
'''
