from .helper import ingest_demographics_data, ingest_embeddings, ingest_matching_info, ingest_segments, timed_ingestion

__all__ = ["ingest_demographics", "ingest_embeddings", "ingest_matching_info", "ingest_segments"]


@timed_ingestion
def ingest_demographics(output_dir, csv_path):
    """Ingests the demographics; an empty age or gender counts as missing ("N/A")."""
    ingest_demographics_data(output_dir, csv_path, code_empty=False)
