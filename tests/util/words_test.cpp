/*
 * Checks that splitting a text at spaces yields its words in order, an empty text giving no words
 * rather than one empty word.
 */
#include "tessel/util/words.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace tessel {
namespace {

using Words = std::vector<std::string_view>;

TEST(Words, SplitsAtEachSpace) {
  EXPECT_EQ(util::words(""), Words{});
  EXPECT_EQ(util::words("ONE"), Words{"ONE"});
  EXPECT_EQ(util::words("COMPUTE_STATISTICS VALIDATE_MATCHING"), (Words{"COMPUTE_STATISTICS", "VALIDATE_MATCHING"}));
}

}  // namespace
}  // namespace tessel
