"""The requested audience of a run, which also tells advertiser targets apart. The audience model
it is made of is the module `segmentation`, which every build shares."""
from .segmentation import AudienceKind, RequestedAudienceBase

__all__ = ["RequestedAudience", "load_requested_audience"]


class RequestedAudience(RequestedAudienceBase):
    @property
    def is_target_audience_advertiser(self):
        return self._get_audience_kind_by_target_ref() == AudienceKind.ADVERTISER.value


def load_requested_audience(path):
    return RequestedAudience.load(path)
