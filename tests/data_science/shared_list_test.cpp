/*
 * Checks a list whose copies share their entries until one of them changes. The tests build lists
 * by appending, or from a vector in one go, and compare both ways at sizes around powers of 32,
 * where the tree gains a level. Sharing is checked through entry addresses, independence by
 * changing a copy and comparing the original with a freshly built list.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessel/data_science/history/shared_list.hpp"

namespace {

using List = tessel::data_science::SharedList<std::string>;

// The entry at index i is the text of i, so a test can work out any expected entry from its index.
List numbered(std::size_t count) {
  List list;
  for (std::size_t i = 0; i < count; ++i) list.push_back(std::to_string(i));
  return list;
}

// Sizes around the ends of the first three levels of the tree.
TEST(SharedList, HoldsEveryEntryInOrderAcrossLevels) {
  // 32, 1024 and 32768 are 32, 32 * 32 and 32 * 32 * 32; 32769 is one past the last of these.
  for (std::size_t count : {0u, 1u, 31u, 32u, 33u, 1023u, 1024u, 1025u, 32769u}) {
    SCOPED_TRACE(count);
    const List list = numbered(count);
    ASSERT_EQ(list.size(), count);
    std::size_t index = 0;
    for (const std::string& entry : list) EXPECT_EQ(entry, std::to_string(index++));
    EXPECT_EQ(index, count);
    if (count > 0) {
      EXPECT_EQ(list.back(), std::to_string(count - 1));
    }
    // `count` is the first index past the end; for the empty list that is 0.
    EXPECT_THROW(list.at(count), std::out_of_range);
  }
}

// A list made from a vector holds the same entries as one grown entry by entry, at sizes around the ends of the
// levels, and grows past them the same way.
TEST(SharedList, MadeFromAVectorIsGrownEntryByEntry) {
  for (std::size_t count : {0u, 1u, 31u, 32u, 33u, 1024u, 1025u, 32769u}) {
    SCOPED_TRACE(count);
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < count; ++i) entries.push_back(std::to_string(i));
    List list(std::move(entries));
    EXPECT_EQ(list, numbered(count));
    // Forty more entries cross a multiple of 32 from any starting size, so appending also has to
    // go past a full block of the built tree.
    for (std::size_t i = count; i < count + 40; ++i) list.push_back(std::to_string(i));
    EXPECT_EQ(list, numbered(count + 40));
  }
}

TEST(SharedList, CopiesShareEntriesAndChangeIndependently) {
  for (std::size_t count : {1u, 32u, 1024u, 1100u}) {
    SCOPED_TRACE(count);
    const List original = numbered(count);
    List copy = original;
    EXPECT_EQ(&copy[count - 1], &original[count - 1]);  // the very same entry
    copy.push_back("added");
    copy.update(count / 2, [](std::string& entry) { entry += "+"; });
    // With one entry, `count / 2`, `count - 1` and 0 are the same index, so the three changes hit
    // one entry and the last, "first", has to win. That is why the separate results are checked
    // only for larger counts.
    copy.replace(count - 1, "last");
    copy.replace(0, "first");

    EXPECT_EQ(original, numbered(count));
    EXPECT_EQ(copy.size(), count + 1);
    EXPECT_EQ(copy[0], "first");
    EXPECT_EQ(copy[count], "added");
    if (count > 2) {
      EXPECT_EQ(&copy[1], &original[1]);
      EXPECT_EQ(copy[count - 1], "last");
      EXPECT_EQ(copy[count / 2], std::to_string(count / 2) + "+");
    }
    EXPECT_NE(copy, original);
    // The copy has grown to `count + 1` entries, so index `count` is valid and `count + 1` is the
    // first one refused.
    EXPECT_THROW(copy.replace(count + 1, "beyond"), std::out_of_range);
    EXPECT_THROW(copy.update(count + 1, [](std::string&) {}), std::out_of_range);
  }
}

TEST(SharedList, EqualEntriesCompareEqual) {
  EXPECT_EQ(numbered(40), numbered(40));
  EXPECT_EQ(List({"a", "b"}), List(std::vector<std::string>{"a", "b"}));
  EXPECT_NE(List({"a", "b"}), List({"a", "c"}));
  EXPECT_NE(numbered(40), numbered(41));
}

}  // namespace
