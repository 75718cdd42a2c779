"""The rounded size of a requested audience."""
import json
import os

from .error import MediaDcrError
from .logger import get_logger
from .rounding import round_audience_size
from .audience import AudiencesJson, requested_audience_in_audiences_json
from .timing import timed, with_timer_report

__all__ = ["estimate_audience_size", "require_published_target"]

AUDIENCE_SIZE_FILE = "audience_size.json"


def require_published_target(requested_audience, audiences_json_path):
    """Fails unless the request's target is published in the room's audiences file."""
    audiences_json = AudiencesJson.from_file(audiences_json_path)
    if not requested_audience_in_audiences_json(requested_audience=requested_audience, audiences_json=audiences_json,
                                                check_if_published=True):
        raise MediaDcrError.from_safe(
            f"Requested audience '{requested_audience.target_ref}' does not match any existing audiences.")


def _write_audience_size(output_dir, size):
    audience_size_payload = json.dumps({"audience_size": size})
    with open(os.path.join(output_dir, AUDIENCE_SIZE_FILE), "w") as f:
        f.write(audience_size_payload)
    get_logger().debug(f"Writing audience size to disk:\n{audience_size_payload}")


@with_timer_report
@timed("estimate_audience_size")
def estimate_audience_size(requested_audience, audience_user_list_metadata_path, audiences_json_path,
                           hide_absolute_values, timer_ref, require_is_published, output_dir="/output"):
    get_logger().debug("Estimate audience size")
    if hide_absolute_values:
        _write_audience_size(output_dir, None)
        return
    if require_is_published:
        require_published_target(requested_audience, audiences_json_path)
    with open(audience_user_list_metadata_path) as f:
        size = json.load(f)["size"]
    _write_audience_size(output_dir, round_audience_size(size))
