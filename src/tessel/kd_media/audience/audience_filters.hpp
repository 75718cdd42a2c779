#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessel/json/describe.hpp"

// The rules of a rule-based audience: attribute filters and set operations with further
// audiences. The library reads and writes them; the audience scripts in the room apply them.
namespace tessel::kd_media {

enum class BooleanOp { And, Or };

constexpr auto describe(json::Type<BooleanOp>) { return json::unit_enum("BooleanOp", "and", "or"); }

enum class FilterOp { ContainsAnyOf, ContainsNoneOf, ContainsAllOf, Empty, NotEmpty };

constexpr auto describe(json::Type<FilterOp>) {
  return json::unit_enum("FilterOp", "contains_any_of", "contains_none_of", "contains_all_of", "empty", "not_empty");
}

enum class CombinatorOp { Intersect, Union, Diff };

constexpr auto describe(json::Type<CombinatorOp>) {
  return json::unit_enum("CombinatorOp", "intersect", "union", "diff");
}

// A test on one user attribute; `values` is not related to the operator.
struct AudienceFilter {
  FilterOp op = FilterOp::ContainsAnyOf;
  std::string attribute;
  std::optional<std::vector<std::string>> values;

  bool operator==(const AudienceFilter&) const = default;
};

constexpr auto describe(json::Type<AudienceFilter>) {
  using T = AudienceFilter;
  return json::record("AudienceFilter", json::field("operator", &T::op), json::field("attribute", &T::attribute),
                      json::field("values", &T::values));
}

// Keeps the users that pass every filter ("and") or at least one of them ("or").
struct AudienceFilters {
  BooleanOp boolean_op = BooleanOp::And;
  std::vector<AudienceFilter> filters;

  bool operator==(const AudienceFilters&) const = default;
};

constexpr auto describe(json::Type<AudienceFilters>) {
  using T = AudienceFilters;
  return json::record("AudienceFilters", json::field("boolean_op", &T::boolean_op),
                      json::field("filters", &T::filters));
}

// Combines the current users with those of the audience `source_ref`, narrowed by `filters`.
struct AudienceCombinator {
  CombinatorOp op = CombinatorOp::Intersect;
  std::string source_ref;
  std::optional<AudienceFilters> filters;

  bool operator==(const AudienceCombinator&) const = default;
};

constexpr auto describe(json::Type<AudienceCombinator>) {
  using T = AudienceCombinator;
  return json::record("AudienceCombinator", json::field("operator", &T::op), json::field("source_ref", &T::source_ref),
                      json::field("filters", &T::filters));
}

}  // namespace tessel::kd_media
