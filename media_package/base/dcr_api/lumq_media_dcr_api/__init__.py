"""Result models of the media computations, as the rooms' scripts write them and clients read
them back.

Rule for later changes: a new field is added as optional with the default None. A field
without a default makes clients reject every older result with a validation error."""

from typing import List, Literal, Optional

from pydantic import BaseModel


class SeedAudience(BaseModel):
    audience_type: str
    number_of_users: int


class GetSeedAudiencesResult(BaseModel):
    seed_audiences: List[SeedAudience]


class CustomAudience(BaseModel):
    id: str
    audience_type: str
    number_of_users: Optional[int] = None


class GetCustomAudiencesResult(BaseModel):
    custom_audiences: List[CustomAudience]


class SegmentInsight(BaseModel):
    audience_type: str
    segment: str
    age: Optional[str] = None
    gender: Optional[str] = None
    share_in_overlap: float
    share_in_matchable_publisher_users: float
    affinity_ratio: float
    count_users_overlap: Optional[int] = None


class ComputeInsightsResult(BaseModel):
    insights: List[SegmentInsight]


class AudienceOverlap(BaseModel):
    audience_type: str
    advertiser_size: int
    overlap_size: int


class OverlapStatisticsResult(BaseModel):
    overlap_statistics: List[AudienceOverlap]
    total_publisher_users: int


class LookalikeAudienceStatisticsResult(BaseModel):
    audience_type: str
    reach: int
    false_positive_rates: List[float]
    true_positive_rates: List[float]
    area_under_curve: Optional[float] = None


class DataAttributesResult(BaseModel):
    audience_types: List[str]
    segments: List[str]
    ages: List[str]
    genders: List[str]


class ValidationReport(BaseModel):
    version: Literal["v0"] = "v0"
    outcome: Literal["PASSED", "FAILED"]
    errors: Optional[List[str]] = None
