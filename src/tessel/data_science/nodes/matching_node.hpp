#pragma once

#include <string>
#include <vector>

#include "tessel/json/describe.hpp"

namespace tessel::data_science {

// The matching computation, the same in every node family. `config` is the JSON text of
// the matching configuration, held and written back as text.
struct MatchingComputationNode {
  std::string static_content_specification_id;
  std::string specification_id;
  std::string output;
  std::vector<std::string> dependencies;
  std::string config;
  bool enable_logs_on_error = false;
  bool enable_logs_on_success = false;

  bool operator==(const MatchingComputationNode&) const = default;
};

constexpr auto describe(json::Type<MatchingComputationNode>) {
  using T = MatchingComputationNode;
  return json::record("MatchingComputationNode",
                      json::field("staticContentSpecificationId", &T::static_content_specification_id),
                      json::field("specificationId", &T::specification_id), json::field("output", &T::output),
                      json::field("dependencies", &T::dependencies), json::field("config", &T::config),
                      json::field("enableLogsOnError", &T::enable_logs_on_error),
                      json::field("enableLogsOnSuccess", &T::enable_logs_on_success));
}

}  // namespace tessel::data_science
