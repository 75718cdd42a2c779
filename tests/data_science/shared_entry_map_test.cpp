#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tessel/data_science/shared/shared_entry_map.hpp"

namespace {

using Map = tessel::data_science::SharedEntryMap<std::string>;

TEST(SharedEntryMap, CopiesShareEntriesAndChangeIndependently) {
  Map original{{"b", "1"}, {"a", "2"}, {"b", "3"}};  // the first of two equal keys stays
  ASSERT_EQ(original.size(), 2u);
  EXPECT_EQ(original.at("b"), "1");

  Map copy = original;
  EXPECT_EQ(copy.find("a"), original.find("a"));  // the very same entry
  EXPECT_TRUE(copy.try_emplace("c", "4").second);
  EXPECT_FALSE(copy.try_emplace("a", "5").second);
  copy.insert_or_assign("b", "6");

  EXPECT_EQ(original.size(), 2u);
  EXPECT_EQ(original.find("c"), original.end());
  EXPECT_EQ(original.at("b"), "1");
  EXPECT_EQ(copy.at("a"), "2");
  EXPECT_EQ(copy.at("b"), "6");
  EXPECT_NE(copy, original);
  EXPECT_THROW(original.at("c"), std::out_of_range);
}

TEST(SharedEntryMap, KeysAreExactBytesAndEqualMapsCompareEqual) {
  Map map{{std::string("a\0b", 3), "nul"}, {"a", "plain"}, {"A", "upper"}};
  EXPECT_EQ(map.at(std::string("a\0b", 3)), "nul");
  EXPECT_EQ(map.at("a"), "plain");
  EXPECT_FALSE(map.contains(std::string("a\0", 2)));
  EXPECT_EQ(map, (Map{{"A", "upper"}, {"a", "plain"}, {std::string("a\0b", 3), "nul"}}));
}

// Keys added in ascending, descending and alternating order, then some replaced: every key
// stays findable under its latest value, and a copy taken before keeps what it had.
TEST(SharedEntryMap, ManyKeysInAnyOrder) {
  const auto key = [](int i) { return "k" + std::to_string(100000 + i); };
  const std::vector<std::vector<int>> orders = [] {
    std::vector<int> ascending, descending, alternating;
    for (int i = 0; i < 3000; ++i) {
      ascending.push_back(i);
      descending.push_back(2999 - i);
      alternating.push_back(i % 2 == 0 ? i / 2 : 2999 - i / 2);
    }
    return std::vector{ascending, descending, alternating};
  }();
  for (const auto& order : orders) {
    Map map;
    for (int i : order) EXPECT_TRUE(map.try_emplace(key(i), std::to_string(i)).second);
    const Map before = map;
    for (int i = 0; i < 3000; i += 7) map.insert_or_assign(key(i), "changed");
    ASSERT_EQ(map.size(), 3000u);
    ASSERT_EQ(before.size(), 3000u);
    for (int i = 0; i < 3000; ++i) {
      EXPECT_EQ(map.at(key(i)), i % 7 == 0 ? "changed" : std::to_string(i));
      EXPECT_EQ(before.at(key(i)), std::to_string(i));
    }
    EXPECT_FALSE(map.contains(key(3000)));
    EXPECT_NE(map, before);
  }
}

}  // namespace
