#include "tessel/data_science/node_compiler/matching_config.hpp"

#include <utility>

#include "tessel/error.hpp"
#include "tessel/json/error.hpp"
#include "tessel/json/json.hpp"

namespace tessel::data_science {
namespace {

// What the configuration text is read as: the query alone.
struct MatchingConfigText {
  MatchingQuery query;
};

constexpr auto describe(json::Type<MatchingConfigText>) {
  return json::record("MatchingComputeNodeConfig", json::field("query", &MatchingConfigText::query));
}

}  // namespace

MatchingComputeNodeConfig parse_matching_node_config(const MatchingComputationNode& node) {
  MatchingConfigText text;
  try {
    text = json::read<MatchingConfigText>(node.config);
  } catch (const json::ReadError&) {
    throw CompileError("Failed to deserialise Match node config");
  }
  MatchingComputeNodeConfig config;
  config.query = std::move(text.query);
  return config;
}

}  // namespace tessel::data_science
