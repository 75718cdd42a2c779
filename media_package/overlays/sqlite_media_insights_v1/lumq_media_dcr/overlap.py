"""The overlap of the publisher's and the advertiser's users, with its noisy statistics "overlap.json",
which can hide the absolute sizes."""

from .helper import OVERLAP_STATISTICS_FILE_NAME, compute_overlap
from .timing import timed, with_timer_report

__all__ = ["OVERLAP_STATISTICS_FILE_NAME", "overlap_basic"]


@with_timer_report
@timed("overlap_basic")
def overlap_basic(db_path, matching_path, audiences_path, *, min_overlap_size_in_statistics, output_dir="/output",
                  add_noise=True, hide_absolute_values_from_insights=False, timer_ref=None):
    """overlap.db with the matched users by audience type, and overlap.json with the noisy sizes, or
    with the audience names alone when absolute values are hidden."""
    compute_overlap(**locals())
