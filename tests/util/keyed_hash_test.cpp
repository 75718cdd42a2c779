#include "tessel/util/keyed_hash.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using tessel::util::HashKey;
using tessel::util::keyed_hash;

constexpr HashKey first_test_key{0x0123456789abcdefULL, 0xfedcba9876543210ULL};
constexpr HashKey second_test_key{0x0123456789abcdeeULL, 0xfedcba9876543210ULL};

// Every byte of a key counts, at every size a word boundary or the 16-byte chain can cut at: a
// key with one bit of one byte changed hashes differently, and so does a key one zero byte longer.
TEST(KeyedHash, EveryByteAndTheSizeCount) {
  for (std::size_t size = 0; size <= 50; ++size) {
    std::string key(size, '\0');
    for (std::size_t i = 0; i < size; ++i) key[i] = static_cast<char>('a' + i % 26);
    const std::uint64_t hash = keyed_hash(key, first_test_key);
    for (std::size_t i = 0; i < size; ++i) {
      for (const int bit : {0, 7}) {
        std::string changed = key;
        changed[i] = static_cast<char>(changed[i] ^ (1 << bit));
        EXPECT_NE(keyed_hash(changed, first_test_key), hash) << "size " << size << ", byte " << i << ", bit " << bit;
      }
    }
    EXPECT_NE(keyed_hash(key + '\0', first_test_key), hash) << "size " << size;
  }
}

// Ids that differ in a number, as a room's do, fill the slots of a table as random values would
// (about 1 - 1/e of 2^16 slots for 2^16 ids), under each key; a key one bit apart hashes them all
// differently; and the process's key is one key, drawn apart from any other.
TEST(KeyedHash, AlikeIdsSpreadAndTheKeyChangesEveryHash) {
  constexpr std::size_t count = 1 << 16;
  for (const HashKey& key : {first_test_key, second_test_key, tessel::util::process_hash_key()}) {
    std::set<std::uint64_t> slots;
    for (std::size_t i = 0; i < count; ++i) slots.insert(keyed_hash("table_" + std::to_string(i), key) % count);
    EXPECT_GT(slots.size(), count * 60 / 100);
  }
  for (std::size_t i = 0; i < 1000; ++i) {
    const std::string id = "table_" + std::to_string(i) + "_validation_report";
    EXPECT_NE(keyed_hash(id, first_test_key), keyed_hash(id, second_test_key)) << id;
    EXPECT_EQ(keyed_hash(id), keyed_hash(id, tessel::util::process_hash_key())) << id;
  }
  const HashKey drawn = tessel::util::drawn_hash_key();
  const HashKey process = tessel::util::process_hash_key();
  EXPECT_FALSE(drawn.first == process.first && drawn.second == process.second);
}

}  // namespace
