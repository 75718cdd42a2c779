"""The requested audience of a run. The audience model it is made of (definitions, the audiences
file and the publication check) is the module `segmentation`, which every build shares."""
from .segmentation import RequestedAudienceBase

__all__ = ["RequestedAudience", "load_requested_audience"]


class RequestedAudience(RequestedAudienceBase):
    pass


def load_requested_audience(path):
    return RequestedAudience.load(path)
