#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "tessel/data_science/nodes/matching_node.hpp"
#include "tessel/json/describe.hpp"

// The configuration that a match node carries as JSON text and that its generated
// "matching_node_config.json" holds: the query, the noise and rounding settings and the
// paths of the matched inputs.
namespace tessel::data_science {

// "or", "==" and "and" over member expressions, or "var" naming a column as
// "<table>.<column>". The alternatives are addressed by the indices of `Kind`.
struct MatchingQuery
    : std::variant<std::vector<MatchingQuery>, std::vector<MatchingQuery>, std::vector<MatchingQuery>, std::string> {
  using variant::variant;
  enum Kind : std::size_t { Or, Equal, And, Var };
};

constexpr auto describe(json::Type<MatchingQuery>) {
  return json::externally_tagged("MatchingQuery", json::newtype_variant("or"), json::newtype_variant("=="),
                                 json::newtype_variant("and"), json::newtype_variant("var"));
}

struct MatchingComputeNodeConfig {
  MatchingQuery query;
  std::int16_t round = 100;
  std::int8_t epsilon = 1;
  std::int8_t sensitivity = 10;
  std::vector<std::string> dependency_paths;  // relative to the worker's input directory

  bool operator==(const MatchingComputeNodeConfig&) const = default;
};

constexpr auto describe(json::Type<MatchingComputeNodeConfig>) {
  using T = MatchingComputeNodeConfig;
  return json::record("MatchingComputeNodeConfig", json::field("query", &T::query), json::field("round", &T::round),
                      json::field("epsilon", &T::epsilon), json::field("sensitivity", &T::sensitivity),
                      json::field("dependency_paths", &T::dependency_paths));
}

// The query of the node's `config` text (only "query" is read, every other key skipped;
// only whitespace may follow) with round 100, epsilon 1, sensitivity 10 and no paths.
// Throws CompileError "Failed to deserialise Match node config", whatever the cause.
MatchingComputeNodeConfig parse_matching_node_config(const MatchingComputationNode& node);

}  // namespace tessel::data_science
