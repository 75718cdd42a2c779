/*
 * Checks that a feature lookup compares whole entries, so a different case, an added space or a
 * longer name does not match.
 */
#include "tessel/feature/features.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tessel::feature::has_feature;

TEST(FeatureList, AFeatureIsOnWhenAnEntryEqualsItsNameExactly) {
  struct Case {
    std::vector<std::string> features;
    bool on;
  };
  // A repeated entry counts like a single one, other entries do no harm, and an empty list turns
  // nothing on.
  const Case cases[] = {
      {{"ENABLE_DEBUG_MODE"}, true},
      {{"OTHER", "ENABLE_DEBUG_MODE"}, true},
      {{"ENABLE_DEBUG_MODE", "ENABLE_DEBUG_MODE"}, true},
      {{"enable_debug_mode"}, false},
      {{" ENABLE_DEBUG_MODE"}, false},
      {{"ENABLE_DEBUG_MODE_X"}, false},
      {{}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(has_feature(c.features, "ENABLE_DEBUG_MODE"), c.on) << ::testing::PrintToString(c.features);
}

}  // namespace
