"""Audience definitions as requests and the room's audiences file give them: the audience kinds,
operators and records, the requested audience of a run, the audiences file and the check that a
request's target is published there.

A request's payload is data: an audience id is looked up only among the payload's own audiences,
and every reference is followed with a guard against cycles."""
import dataclasses
import enum
import hashlib
import json
import os
from typing import Any, Dict, List, Optional

from .config import ADVERTISER_TARGET_PROPERTY
from .error import MediaDcrError
from .versions import AUDIENCES_JSON_SUPPORTED_VERSION, version_number

__all__ = ["ALL_PUBLISHER_USERS", "AudienceKind", "AudienceStatus", "FilterOp", "BooleanOp", "CombinatorOp",
           "MutableAudienceData", "AdvertiserAudience", "AudienceFilter", "AudienceFilters", "AudienceCombinator",
           "RuleBasedAudience", "LookalikeAudience", "RequestedAudience", "load_requested_audience", "AudiencesJson",
           "canonical_text", "audience_key", "requested_audience_in_audiences_json",
           "has_exclude_seed_audience_enabled", "lookalike_audience_of"]

ALL_PUBLISHER_USERS = "ALL_PUBLISHER_USERS"


class _TextEnum(enum.Enum):
    @classmethod
    def from_string(cls, text):
        for member in cls:
            if member.value == text:
                return member
        raise MediaDcrError.from_safe(cls._unknown_text.format(op=text))


class AudienceKind(enum.Enum):
    ADVERTISER = "advertiser"
    LOOKALIKE = "lookalike"
    RULEBASED = "rulebased"


class AudienceStatus(enum.Enum):
    READY = "ready"
    PUBLISHED = "published"
    PUBLISHED_AS_INTERMEDIATE = "published_as_intermediate"


class FilterOp(_TextEnum):
    UNKNOWN = "unknown"
    CONTAINS_NONE_OF = "contains_none_of"
    CONTAINS_ANY_OF = "contains_any_of"
    CONTAINS_ALL_OF = "contains_all_of"
    EMPTY = "empty"
    NOT_EMPTY = "not_empty"


class BooleanOp(_TextEnum):
    UNKNOWN = "unknown"
    AND = "and"
    OR = "or"


class CombinatorOp(_TextEnum):
    UNKNOWN = "unknown"
    INTERSECT = "intersect"
    UNION = "union"
    DIFF = "diff"


FilterOp._unknown_text = "Unknown filter operator {op}"
BooleanOp._unknown_text = "Unknown boolean operator {op}"
CombinatorOp._unknown_text = "Unknown combinator operator {op}"


def _sort_dict_recursively(value):
    if isinstance(value, dict):
        return {k: _sort_dict_recursively(value[k]) for k in sorted(value) if value[k] is not None}
    if isinstance(value, list):
        return [_sort_dict_recursively(v) for v in value]
    return value


def _as_hashable_dict(definition):
    top = {k: v for k, v in definition.items() if k != "mutable" and v is not None}
    return _sort_dict_recursively(top)


def canonical_text(definition):
    """The definition without "mutable" and null members, keys sorted at every depth, as JSON."""
    return json.dumps(_as_hashable_dict(definition), separators=(", ", ": "), ensure_ascii=True)


def audience_key(definition):
    return hashlib.sha256(canonical_text(definition).encode("utf-8")).hexdigest()


class _Definition:
    def as_hashable_dict(self):
        return _as_hashable_dict(self.definition)


@dataclasses.dataclass
class MutableAudienceData:
    name: str
    status: str
    created_at: Optional[str] = None

    @classmethod
    def from_definition(cls, definition):
        return cls(name=definition["name"], status=definition["status"], created_at=definition.get("created_at"))


def _mutable(definition):
    mutable = definition.get("mutable")
    return MutableAudienceData.from_definition(mutable) if mutable else None


@dataclasses.dataclass
class AdvertiserAudience(_Definition):
    id: str
    audience_type: str
    definition: Dict[str, Any]
    kind: str = AudienceKind.ADVERTISER.value
    mutable: Optional[MutableAudienceData] = None

    @classmethod
    def from_definition(cls, definition):
        return cls(id=definition["id"], audience_type=definition["audience_type"], definition=definition,
                   mutable=_mutable(definition))


@dataclasses.dataclass
class AudienceFilter(_Definition):
    attribute: str
    definition: Dict[str, Any]
    values: List[str] = dataclasses.field(default_factory=list)
    operator: FilterOp = FilterOp.UNKNOWN

    @classmethod
    def from_definition(cls, definition):
        return cls(attribute=definition["attribute"], definition=definition, values=list(definition["values"]),
                   operator=FilterOp.from_string(definition["operator"]))


@dataclasses.dataclass
class AudienceFilters(_Definition):
    definition: Dict[str, Any]
    boolean_op: BooleanOp = BooleanOp.UNKNOWN
    filters: List[AudienceFilter] = dataclasses.field(default_factory=list)

    @classmethod
    def from_definition(cls, definition):
        return cls(definition=definition, boolean_op=BooleanOp.from_string(definition["boolean_op"]),
                   filters=[AudienceFilter.from_definition(f) for f in definition.get("filters") or []])


def _filters(definition):
    filters = definition.get("filters")
    return AudienceFilters.from_definition(filters) if filters else None


@dataclasses.dataclass
class AudienceCombinator(_Definition):
    source_ref: str
    definition: Dict[str, Any]
    operator: CombinatorOp = CombinatorOp.UNKNOWN
    filters: Optional[AudienceFilters] = None

    @classmethod
    def from_definition(cls, definition):
        return cls(source_ref=definition["source_ref"], definition=definition,
                   operator=CombinatorOp.from_string(definition["operator"]), filters=_filters(definition))


@dataclasses.dataclass
class RuleBasedAudience(_Definition):
    id: str
    source_ref: str
    definition: Dict[str, Any]
    kind: str = AudienceKind.RULEBASED.value
    mutable: Optional[MutableAudienceData] = None
    filters: Optional[AudienceFilters] = None
    combine: Optional[List[AudienceCombinator]] = None

    @classmethod
    def from_definition(cls, definition):
        combine = definition.get("combine")
        return cls(id=definition["id"], source_ref=definition["source_ref"], definition=definition,
                   mutable=_mutable(definition), filters=_filters(definition),
                   combine=[AudienceCombinator.from_definition(c) for c in combine] if combine else None)


@dataclasses.dataclass
class LookalikeAudience(_Definition):
    id: str
    source_ref: str
    reach: int
    definition: Dict[str, Any]
    kind: str = AudienceKind.LOOKALIKE.value
    mutable: Optional[MutableAudienceData] = None
    exclude_seed_audience: Optional[bool] = None

    @classmethod
    def from_definition(cls, definition):
        return cls(id=definition["id"], source_ref=definition["source_ref"], reach=definition["reach"],
                   definition=definition, mutable=_mutable(definition),
                   exclude_seed_audience=definition.get("exclude_seed_audience"))


_AUDIENCE_CLASSES = {AudienceKind.LOOKALIKE.value: LookalikeAudience, AudienceKind.ADVERTISER.value: AdvertiserAudience,
                     AudienceKind.RULEBASED.value: RuleBasedAudience}


def _create_audience(kind, definition):
    audience_class = _AUDIENCE_CLASSES.get(kind)
    if audience_class is None:
        raise MediaDcrError.from_safe(f"Unknown audience type {kind}")
    return audience_class.from_definition(definition)


@dataclasses.dataclass
class RequestedAudience:
    """The payload of a request: the target's id and the audiences it may refer to."""
    target_ref: str
    definition: Dict[str, Any]
    audiences: List[Any]

    def _get_audience_kind_by_target_ref(self):
        by_id = {a["id"]: a for a in self.definition["audiences"]}
        if self.target_ref not in by_id:
            raise MediaDcrError.from_safe(f"Requested audience '{self.target_ref}' does not exist in list of audiences")
        return by_id[self.target_ref]["kind"]

    @property
    def is_target_audience_rule_based(self):
        return self._get_audience_kind_by_target_ref() == AudienceKind.RULEBASED.value

    if ADVERTISER_TARGET_PROPERTY:
        @property
        def is_target_audience_advertiser(self):
            return self._get_audience_kind_by_target_ref() == AudienceKind.ADVERTISER.value

    @classmethod
    def from_definition(cls, definition):
        return cls(target_ref=definition["target_ref"], definition=definition,
                   audiences=[_create_audience(a["kind"], a) for a in definition["audiences"]])

    @classmethod
    def load(cls, path):
        if not os.path.exists(path):
            raise MediaDcrError.from_safe(f"Cannot load audience from path '{path}' as it does not exist")
        with open(path) as f:
            return cls.from_definition(json.load(f))

    def audiences_by_id(self):
        """The payload's audiences by id; a later audience replaces an earlier one of its id."""
        return {audience.id: audience for audience in self.audiences}


def load_requested_audience(path):
    return RequestedAudience.load(path)


@dataclasses.dataclass
class AudiencesJson:
    version: str
    audiences: List[Any]
    matching_manifest_hash: Optional[str] = None
    audiences_manifest_hash: Optional[str] = None
    segments_manifest_hash: Optional[str] = None
    embeddings_manifest_hash: Optional[str] = None
    demographics_manifest_hash: Optional[str] = None

    @classmethod
    def from_file(cls, path):
        """The room's audiences file. Its version is compared as a number ("v10" is newer than
        "v9"); a version that is not "v" and digits is refused as newer than supported."""
        if not os.path.exists(path):
            raise MediaDcrError.from_safe(f"Cannot load audiences.json from path '{path}' as it does not exist")
        with open(path) as f:
            document = json.load(f)
        if "version" not in document:
            raise MediaDcrError.from_safe("audiences.json is missing a version")
        version = document["version"]
        number = version_number(version)
        if number is None or number > version_number(AUDIENCES_JSON_SUPPORTED_VERSION):
            raise MediaDcrError.from_safe(f"audiences.json version {version} is newer than this DCR's supported "
                                          f"version {AUDIENCES_JSON_SUPPORTED_VERSION}.")
        hashes = {k: document.get(k) for k in ("matching_manifest_hash", "audiences_manifest_hash",
                                               "segments_manifest_hash", "embeddings_manifest_hash",
                                               "demographics_manifest_hash")}
        return cls(version=version, audiences=[_create_audience(a["kind"], a) for a in document["audiences"]],
                   **hashes)


def requested_audience_in_audiences_json(requested_audience, audiences_json, check_if_published):
    """Whether the request's target is an audience of the file (compared by canonical text), and
    with `check_if_published` one whose status there is "published"."""
    by_key = {audience_key(a.definition): a for a in audiences_json.audiences}
    selected = [a for a in requested_audience.audiences if a.id == requested_audience.target_ref]
    if len(selected) != 1:
        raise MediaDcrError.from_safe(
            f"Unable to find target_ref '{requested_audience.target_ref}' in provided audiences.")
    entry = by_key.get(audience_key(selected[0].definition))
    if entry is None:
        return False
    if check_if_published:
        return entry.mutable is not None and entry.mutable.status == AudienceStatus.PUBLISHED.value
    return True


def _references(audience):
    """The ids an audience's users are built from, as (id, positive) pairs: positive unless the
    id is the removed side of a diff. A lookalike audience's users come from the scoring, which
    already learnt from its source, so it refers to nothing here."""
    if isinstance(audience, RuleBasedAudience):
        references = [(audience.source_ref, True)]
        for combinator in audience.combine or []:
            references.append((combinator.source_ref, combinator.operator != CombinatorOp.DIFF))
        return references
    return []


def _walk(target_ref, audiences):
    """Every (audience, positive) the target depends on, target first, positive when its users
    can be among the target's; an id the payload does not define fails, as does a cycle."""
    seen = []
    stack = [(target_ref, True, ())]
    while stack:
        audience_id, positive, path = stack.pop()
        if audience_id == ALL_PUBLISHER_USERS:
            continue
        if audience_id in path:
            raise ValueError(f"Audience with id {audience_id} refers to itself")
        if audience_id not in audiences:
            raise ValueError(f"Audience with id {audience_id} not found in list of audiences")
        audience = audiences[audience_id]
        seen.append((audience, positive))
        for reference, reference_positive in reversed(_references(audience)):
            # Removing removed users adds them again: A minus (C minus B) holds users of B.
            stack.append((reference, positive == reference_positive, path + (audience_id,)))
    return seen


def lookalike_audience_of(requested_audience):
    """The lookalike audience that the request's target depends on (the first in the walk from
    the target), or None."""
    for audience, _ in _walk(requested_audience.target_ref, requested_audience.audiences_by_id()):
        if isinstance(audience, LookalikeAudience):
            return audience
    return None


def has_exclude_seed_audience_enabled(requested_audience):
    """Whether the lookalike audience that the target depends on excludes its seed audience."""
    lookalike = lookalike_audience_of(requested_audience)
    return bool(lookalike is not None and lookalike.exclude_seed_audience)
