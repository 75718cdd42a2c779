"""The segmentation graph that turns a requested audience (module `audience`) into the user ids
of the publisher's users, and the checks of what a room allows a request to use.

No text of a payload reaches a query as code; every reference is followed with a guard against
cycles."""
import dataclasses
from typing import Any

from .audience import (ALL_PUBLISHER_USERS, AdvertiserAudience, AudienceFilters, BooleanOp, CombinatorOp, FilterOp,
                       LookalikeAudience, RuleBasedAudience, _walk)
from .error import MediaDcrError
from .logger import get_logger

__all__ = ["check_requested_audience", "LeafDatasets", "SegmentationGraph", "AdvertiserAudienceLeaf",
           "LookalikeUsersLeaf", "AllPublisherUsersLeaf", "CombineNode", "AttributeFilterNode", "ReachFilterNode",
           "create_segmentation_graph", "reach_selection_size"]

SINGLE_VALUED_ATTRIBUTES = ("age", "gender")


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
