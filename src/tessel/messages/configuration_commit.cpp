/*
 * Compiles the ConfigurationCommit schema code and the two equality functions, so callers can
 * compare commits without instantiating the nested comparisons themselves.
 */
#include "tessel/messages/configuration_commit.hpp"

TESSEL_PROTO_COMPILED_ONCE(, tessel::messages::ConfigurationCommit)

namespace tessel::messages {

bool configuration_modifications_equal(const std::vector<ConfigurationModification>& a,
                                       const std::vector<ConfigurationModification>& b) {
  return a == b;
}

bool configuration_commit_equal(const ConfigurationCommit& a, const ConfigurationCommit& b) { return a == b; }

}  // namespace tessel::messages
