from .db import attach_database, create_cursor, create_indexes, execute
from .error import MediaDcrError
from .logger import get_logger
from .timing import timed, with_timer_report


@with_timer_report
@timed("compute_relevant_users")
def compute_relevant_users(db_path, output_dir, segments_path=None, embeddings_path=None, timer_ref=None):
    """The publisher users that insights and lookalike models consider: those of the embeddings when
    given (also by scope), else those of the segments."""
    logger = get_logger()
    logger.info("Starting with determining relevant publisher user ids")
    if segments_path is None and embeddings_path is None:
        raise MediaDcrError.from_safe(
            "Computing the population of publisher users requires either segments or embeddings information")
    cursor, connection = create_cursor(db_path, output_dir)
    with timer_ref.nested("select_distinct"):
        if embeddings_path is not None:
            attach_database(cursor, embeddings_path, "embeddings")
            execute(cursor, "CREATE TABLE relevant_publisher_user_ids AS "
                            "SELECT DISTINCT user_id FROM embeddings.embeddings")
            execute(cursor, "CREATE TABLE relevant_publisher_user_ids_by_scope AS "
                            "SELECT DISTINCT user_id, scope FROM embeddings.embeddings")
            create_indexes(cursor, [("relevant_publisher_user_ids_by_scope_scope_index",
                                     "relevant_publisher_user_ids_by_scope", ["scope"])])
            execute(cursor, "DETACH DATABASE embeddings")
        else:
            attach_database(cursor, segments_path, "segments")
            execute(cursor, "CREATE TABLE relevant_publisher_user_ids AS "
                            "SELECT DISTINCT user_id FROM segments.segments")
            execute(cursor, "DETACH DATABASE segments")
    with timer_ref.nested("count_all"):
        num_considered_users = execute(cursor, "SELECT COUNT(*) FROM relevant_publisher_user_ids").fetchone()[0]
        logger.debug(f"Got a total of {num_considered_users} users.")
    connection.commit()
    connection.close()
