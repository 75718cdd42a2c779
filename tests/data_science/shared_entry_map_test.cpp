#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessel/data_science/history/shared_entry_map.hpp"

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

// Keys that differ in a byte above 0x7f or below, within the first eight bytes, at the eighth or after, or only in
// length: built at once or added one by one, each is found and no other.
TEST(SharedEntryMap, KeysDifferingAnywhereAreFound) {
  std::vector<std::string> keys;
  for (std::size_t length : {1, 7, 8, 9, 16, 17}) {
    for (std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
      for (char byte : {'\0', 'a', '\x7f', '\x80', '\xff'}) {
        std::string key(length, 'k');
        key[at] = byte;
        if (std::ranges::find(keys, key) == keys.end()) keys.push_back(key);
      }
    }
  }
  Map one_by_one;
  for (const std::string& key : keys) one_by_one.insert_or_assign(key, key);
  Map built;
  built.insert_or_assign_all(Map::make_entries(keys, [](const std::string& key) { return key; }));
  EXPECT_EQ(built, one_by_one);
  for (const Map* map : {&one_by_one, &built}) {
    for (const std::string& key : keys) EXPECT_EQ(map->at(key), key);
    EXPECT_FALSE(map->contains(std::string(8, 'k') + "x"));
    EXPECT_FALSE(map->contains(""));
  }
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

// Into a map with entries and into an empty one (which is built in one pass).
TEST(SharedEntryMap, AddingAllAtOnceIsAddingOneByOne) {
  std::vector<std::string> added{"m1", "b2", "z3", "b4", "a5", "m6"};  // keyed by their first letter
  const auto key_of = [](const std::string& value) { return value.substr(0, 1); };
  const auto entries = Map::make_entries(added, key_of);
  for (const Map& start : {Map{{"b", "b0"}, {"c", "c0"}}, Map{}}) {
    const bool had_c = start.contains("c");
    Map one_by_one = start;
    Map all_at_once = start;
    for (const auto& value : added) one_by_one.insert_or_assign(key_of(value), value);
    all_at_once.insert_or_assign_all(entries);

    EXPECT_EQ(all_at_once, one_by_one);
    EXPECT_EQ(all_at_once.size(), had_c ? 5u : 4u);
    EXPECT_EQ(all_at_once.at("b"), "b4");  // the last added, over the one there before
    EXPECT_EQ(all_at_once.contains("c"), had_c);
    EXPECT_EQ(all_at_once.at("m"), "m6");
    EXPECT_EQ(all_at_once.find("z"), entries[2].get());  // the very entry made
    all_at_once.insert_or_assign("c", "c1");
    EXPECT_EQ(all_at_once.at("c"), "c1");
    EXPECT_EQ(all_at_once.at("a"), "a5");
  }

  // Many keys out of order, built at once, then added to one by one.
  std::vector<std::string> many;
  for (int i = 0; i < 1000; ++i) many.push_back(std::to_string((i * 7919) % 1000));
  Map built;
  built.insert_or_assign_all(Map::make_entries(many, [](const std::string& value) { return value; }));
  ASSERT_EQ(built.size(), 1000u);
  for (int i = 1000; i < 1100; ++i) EXPECT_TRUE(built.try_emplace(std::to_string(i), "later").second);
  for (int i = 0; i < 1100; ++i) EXPECT_EQ(built.at(std::to_string(i)), i < 1000 ? std::to_string(i) : "later");
  // A copy grown from a map built at once outlives it, with the nodes they share.
  const Map grown = [&] {
    Map once;
    once.insert_or_assign_all(Map::make_entries(many, [](const std::string& value) { return value; }));
    Map copy = once;
    copy.insert_or_assign("7", "replaced");
    EXPECT_EQ(once.at("7"), "7");
    return copy;
  }();
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(grown.at(std::to_string(i)), i == 7 ? "replaced" : std::to_string(i));

  std::vector<std::string> long_values{std::string(64, 'x')};
  EXPECT_EQ(Map::make_entries(long_values, key_of)[0]->second, long_values[0]);  // copied from
  const auto moved = Map::make_entries(std::move(long_values), key_of);
  EXPECT_EQ(moved[0]->second.size(), 64u);
  EXPECT_TRUE(long_values[0].empty());  // its buffer went into the entry
}

// Entries added to a map built at once hide the built ones of their keys, in lookups, in its size and when maps are
// compared; the map it was copied from keeps them.
TEST(SharedEntryMap, LaterEntriesHideBuiltOnes) {
  std::vector<std::string> values;
  for (int i = 0; i < 50; ++i) values.push_back(std::to_string(i));
  const auto key_of = [](const std::string& value) { return "key " + value; };
  Map built;
  built.insert_or_assign_all(Map::make_entries(values, key_of));
  Map one_by_one;
  for (const std::string& value : values) one_by_one.insert_or_assign(key_of(value), value);
  ASSERT_EQ(built, one_by_one);

  Map changed = built;
  for (Map* map : {&changed, &one_by_one}) {
    map->insert_or_assign("key 7", "seven");
    EXPECT_FALSE(map->try_emplace("key 8", "eight").second);
    EXPECT_TRUE(map->try_emplace("key 50", "fifty").second);
    map->insert_or_assign_all(Map::make_entries(std::vector<std::string>{"9", "51"},
                                                [](const std::string& value) { return "key " + value; }));
  }
  EXPECT_EQ(changed.size(), 52u);
  EXPECT_EQ(changed.at("key 7"), "seven");
  EXPECT_EQ(changed.at("key 8"), "8");
  EXPECT_EQ(changed.at("key 50"), "fifty");
  EXPECT_EQ(changed.at("key 51"), "51");
  EXPECT_EQ(changed, one_by_one);
  EXPECT_NE(changed, built);
  EXPECT_EQ(built.size(), 50u);
  EXPECT_EQ(built.at("key 7"), "7");
  EXPECT_FALSE(built.contains("key 50"));

  // The same values under other keys are another map.
  Map other;
  other.insert_or_assign_all(Map::make_entries(values, [](const std::string& value) { return "other " + value; }));
  EXPECT_NE(other, built);
}

}  // namespace
