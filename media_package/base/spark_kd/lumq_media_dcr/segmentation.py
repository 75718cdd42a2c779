"""Audience definitions as requests and the room's audiences file give them, and the segmentation
graph that turns a requested audience into the user ids of the publisher's users.

A request's payload is data: an audience id is looked up only among the payload's own audiences,
no text of it reaches a query as code, and every reference is followed with a guard against
cycles."""
import dataclasses
import enum
import hashlib
import json
import os
from typing import Any, Dict, List, Optional

from .error import MediaDcrError
from .logger import get_logger
from .versions import AUDIENCES_JSON_SUPPORTED_VERSION, version_number

__all__ = ["ALL_PUBLISHER_USERS", "AudienceKind", "AudienceStatus", "FilterOp", "BooleanOp", "CombinatorOp",
           "MutableAudienceData", "AdvertiserAudience", "AudienceFilter", "AudienceFilters", "AudienceCombinator",
           "RuleBasedAudience", "LookalikeAudience", "RequestedAudienceBase", "AudiencesJson", "canonical_text",
           "audience_key", "requested_audience_in_audiences_json", "has_exclude_seed_audience_enabled",
           "lookalike_audience_of", "check_requested_audience", "LeafDatasets", "SegmentationGraph",
           "AdvertiserAudienceLeaf", "LookalikeUsersLeaf", "AllPublisherUsersLeaf", "CombineNode",
           "AttributeFilterNode", "ReachFilterNode", "create_segmentation_graph", "reach_selection_size"]

ALL_PUBLISHER_USERS = "ALL_PUBLISHER_USERS"
SINGLE_VALUED_ATTRIBUTES = ("age", "gender")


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
class RequestedAudienceBase:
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


def check_requested_audience(requested_audience, enable_remarketing, enable_rulebased):
    """Refuses a request whose users would come from an advertiser audience in a room without
    remarketing, or that uses a rule-based audience in a room without them, wherever in the
    target's dependencies that audience stands."""
    for audience, positive in _walk(requested_audience.target_ref, requested_audience.audiences_by_id()):
        if not enable_rulebased and isinstance(audience, RuleBasedAudience):
            raise MediaDcrError.from_safe(
                "Target audience is rule-based, but rule-based audiences are not allowed in this DCR")
        if not enable_remarketing and positive and isinstance(audience, AdvertiserAudience):
            raise MediaDcrError.from_safe(
                "Target audience is of type advertiser, but remarketing is not allowed in this DCR")


@dataclasses.dataclass
class LeafDatasets:
    overlap_df: Any
    all_publisher_users_df: Any
    lookalike_users_df: Any = None


@dataclasses.dataclass
class AdvertiserAudienceLeaf:
    audience_type: str

    def run(self, datasets):
        from pyspark.sql import functions as F

        return (datasets.overlap_df.filter(F.col("audience_type") == F.lit(self.audience_type))
                .drop("audience_type").dropDuplicates(["user_id"]))


@dataclasses.dataclass
class LookalikeUsersLeaf:
    def run(self, datasets):
        if datasets.lookalike_users_df is None:
            raise MediaDcrError.from_safe("No lookalike users available")
        # One row per user, also where the publisher's users have a row per scope.
        return (datasets.lookalike_users_df.join(datasets.all_publisher_users_df, on="user_id", how="left")
                .dropDuplicates(["user_id"]).orderBy("score", ascending=False))


@dataclasses.dataclass
class AllPublisherUsersLeaf:
    def run(self, datasets):
        return datasets.all_publisher_users_df


@dataclasses.dataclass
class CombineNode:
    """A set operation on user ids; every result lists each user once."""
    type: str
    input_1: Any
    input_2: Any

    def run(self, datasets):
        first = self.input_1.run(datasets)
        second = self.input_2.run(datasets)
        if self.type == CombinatorOp.INTERSECT.value:
            result = first.join(second.select("user_id").distinct(), on="user_id", how="left_semi")
        elif self.type == CombinatorOp.UNION.value:
            result = first.unionByName(second, allowMissingColumns=True)
        elif self.type == CombinatorOp.DIFF.value:
            result = first.join(second.select("user_id"), on="user_id", how="left_anti")
        else:
            raise ValueError(f"Unknown join type: '{self.type}'")
        return result.dropDuplicates(["user_id"])


def _filter_condition(audience_filter):
    from pyspark.sql import functions as F

    column = F.col(audience_filter.attribute)
    values = audience_filter.values
    operator = audience_filter.operator
    if audience_filter.attribute in SINGLE_VALUED_ATTRIBUTES:
        if operator == FilterOp.CONTAINS_NONE_OF:
            return ~column.isin(values)
        if operator == FilterOp.CONTAINS_ANY_OF:
            return column.isin(values)
        if operator == FilterOp.CONTAINS_ALL_OF:
            if len(values) != 1:
                raise ValueError("Attributes 'age' or 'gender' cannot be filtered with 'contains_all_of' when "
                                 "passing multiple values. Each user can only have one 'age' or 'gender' value.")
            return column == F.lit(values[0])
        if operator == FilterOp.EMPTY:
            return column.isNull() | (column == F.lit(""))
        if operator == FilterOp.NOT_EMPTY:
            return column.isNotNull() & (column != F.lit(""))
    else:
        tests = [F.array_contains(column, v) for v in values]
        if operator == FilterOp.CONTAINS_NONE_OF:
            return _joined([~t for t in tests], "and")
        if operator == FilterOp.CONTAINS_ANY_OF:
            return _joined(tests, "or")
        if operator == FilterOp.CONTAINS_ALL_OF:
            return _joined(tests, "and")
        if operator == FilterOp.EMPTY:
            return column.isNull() | (F.size(column) == 0)
        if operator == FilterOp.NOT_EMPTY:
            return column.isNotNull() & (F.size(column) > 0)
    raise ValueError(f"Unknown filter condition '{operator}'")


def _joined(conditions, boolean_op):
    if not conditions:
        raise ValueError("A filter needs at least one value")
    combined = conditions[0]
    for condition in conditions[1:]:
        combined = (combined & condition) if boolean_op == "and" else (combined | condition)
    return combined


@dataclasses.dataclass
class AttributeFilterNode:
    filters: AudienceFilters
    input_node: Any

    def run(self, datasets):
        df = self.input_node.run(datasets)
        conditions = [_filter_condition(f) for f in self.filters.filters]
        if self.filters.boolean_op == BooleanOp.AND:
            return df.filter(_joined(conditions, "and"))
        if self.filters.boolean_op == BooleanOp.OR:
            return df.filter(_joined(conditions, "or"))
        raise ValueError(f"Unknown boolean operator in filter: '{self.filters.boolean_op}'")


def reach_selection_size(reach, num_addressable_audience, publisher_population_size):
    """How many of the best-scored users a reach selects: reach percent of the population, at most
    the users there are."""
    assert num_addressable_audience <= publisher_population_size, (
        f"Addressable audience ({num_addressable_audience}) is greater than the publisher population "
        f"({publisher_population_size})")
    assert 0 <= reach <= 100, f"Reach value '{reach}' must be within [0, 100]"
    ratio = num_addressable_audience / publisher_population_size if publisher_population_size else 0
    num_users_to_select = int((reach / 100) / ratio * num_addressable_audience) if ratio > 0 else 0
    if num_users_to_select > num_addressable_audience:
        get_logger().warning(f"Trying to select {num_users_to_select} users while only {num_addressable_audience} "
                             f"exist, will select all {num_addressable_audience} users.")
        num_users_to_select = num_addressable_audience
    return num_users_to_select


@dataclasses.dataclass
class ReachFilterNode:
    """The best-scored users of its input, reach percent of the publisher's distinct users."""
    reach: int
    input_node: Any

    def run(self, datasets):
        df = self.input_node.run(datasets)
        population = datasets.all_publisher_users_df.select("user_id").distinct().count()
        k = reach_selection_size(self.reach, df.count(), population)
        return df.limit(k).drop("score", "scope")


@dataclasses.dataclass
class SegmentationGraph:
    root: Any

    def run(self, datasets):
        return self.root.run(datasets).select("user_id").distinct()


def _check_combinators(combinators):
    first = combinators[0].operator
    for combinator in combinators[1:]:
        if first == CombinatorOp.DIFF:
            raise ValueError("There can only be a single combinator if the first operator is 'setdiff'")
        if combinator.operator != first:
            raise ValueError(f"If the first combinator is '{first}', any subsequent one cannot be "
                             f"'{combinator.operator}'")


def _filtered(filters, node):
    return AttributeFilterNode(filters, node) if filters is not None else node


def create_segmentation_graph(target_ref, audiences):
    """The graph of `target_ref` over `audiences` (id to audience): the payload's audiences only."""

    def visit(audience_id, path):
        if audience_id == ALL_PUBLISHER_USERS:
            return AllPublisherUsersLeaf()
        if audience_id not in audiences:
            raise ValueError(f"Audience with id {audience_id} not found in list of audiences")
        if audience_id in path:
            raise ValueError(f"Audience with id {audience_id} refers to itself")
        path = path + (audience_id,)
        audience = audiences[audience_id]
        if isinstance(audience, AdvertiserAudience):
            return AdvertiserAudienceLeaf(audience.audience_type)
        if isinstance(audience, LookalikeAudience):
            return ReachFilterNode(audience.reach, LookalikeUsersLeaf())
        if isinstance(audience, RuleBasedAudience):
            node = _filtered(audience.filters, visit(audience.source_ref, path))
            if audience.combine:
                _check_combinators(audience.combine)
                for combinator in audience.combine:
                    other = _filtered(combinator.filters, visit(combinator.source_ref, path))
                    node = CombineNode(combinator.operator.value, node, other)
            return node
        raise ValueError(f"Unknown audience kind '{getattr(audience, 'kind', None)}'")

    return SegmentationGraph(visit(target_ref, ()))
