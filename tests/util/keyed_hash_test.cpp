#include "tessel/util/keyed_hash.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "../support/colliding_ids.hpp"

namespace {

using tessel::util::HashKey;
using tessel::util::keyed_hash;
using tessel::util::process_hash_key;
using tessel::util::keyed_hash_detail::coprime_with_all_ones;

constexpr std::uint64_t multiplier_bits = 1ULL << 63 | 1;

// Keys as drawn ones are (random words, the multiplier odd with its top bit set and sharing no factor with 2^64 - 1),
// the second one bit apart.
constexpr HashKey first_test_key{0x3c6ef372fe94f82bULL, 0xa54ff53a5f1d36f3ULL};
constexpr HashKey second_test_key{0x3c6ef372fe94f82aULL, 0xa54ff53a5f1d36f3ULL};

// `count` keys as drawn ones are, of a fixed seed.
std::vector<HashKey> keys_as_drawn(std::size_t count) {
  std::mt19937_64 random(count);
  std::vector<HashKey> keys;
  while (keys.size() < count) {
    const HashKey key{random(), random() | multiplier_bits};
    if (coprime_with_all_ones(key.multiplier)) keys.push_back(key);
  }
  return keys;
}

bool same_key(const HashKey& a, const HashKey& b) { return a.seed == b.seed && a.multiplier == b.multiplier; }

// The share of `count` slots that `count` ids fill, each made by `id_of(i)`: about 1 - 1/e for hashes that spread
// as random values would.
template <class IdOf>
double filled_share(const HashKey& key, std::size_t count, IdOf id_of) {
  std::set<std::uint64_t> slots;
  for (std::size_t i = 0; i < count; ++i) slots.insert(keyed_hash(id_of(i), key) % count);
  return static_cast<double>(slots.size()) / static_cast<double>(count);
}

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
// differently; and the process's key is one key, which the hasher of a standard container takes,
// drawn apart from any other.
TEST(KeyedHash, AlikeIdsSpreadAndTheKeyChangesEveryHash) {
  constexpr std::size_t count = 1 << 16;
  for (const HashKey& key : {first_test_key, second_test_key, process_hash_key()}) {
    EXPECT_GT(filled_share(key, count, [](std::size_t i) { return "table_" + std::to_string(i); }), 0.6);
  }
  for (std::size_t i = 0; i < 1000; ++i) {
    const std::string id = "table_" + std::to_string(i) + "_validation_report";
    EXPECT_NE(keyed_hash(id, first_test_key), keyed_hash(id, second_test_key)) << id;
    EXPECT_EQ(tessel::util::KeyedHash{}(id), keyed_hash(id, process_hash_key())) << id;
  }
  EXPECT_FALSE(same_key(tessel::util::drawn_hash_key(), process_hash_key()));
}

// Ids made of a word of the key (or of the first state of the ids of their size that end in x's, which a first word
// equal to it xors away) and a count spread as others do, wherever the word stands and whatever the id's size: no word
// makes a product drop the others' bits, as a first word equal to a key word once did, so that all such ids of one
// size hashed alike.
TEST(KeyedHash, IdsMadeOfTheKeysWordsSpread) {
  constexpr std::size_t count = 1 << 16;
  std::uint64_t xs;
  std::memcpy(&xs, "xxxxxxxx", 8);
  for (const HashKey& key : {first_test_key, process_hash_key()}) {
    for (const std::size_t size : {16, 24, 40}) {
      const std::uint64_t first_state = tessel::util::keyed_hash_detail::first_state(size ^ xs, key);
      for (const std::uint64_t word : {key.seed, key.multiplier, first_state}) {
        for (const std::size_t at : {std::size_t{0}, size - 8}) {
          const auto id_of = [&](std::size_t i) {
            std::string id(size, 'x');
            id.replace(at == 0 ? 8 : 0, 8, tessel::test::id_of_word(i));
            id.replace(at, 8, tessel::test::id_of_word(word));
            return id;
          };
          EXPECT_GT(filled_share(key, count, id_of), 0.6) << "size " << size << ", word at " << at;
        }
      }
    }
  }
}

// Ids whose first and last 8 bytes are one word (16 bytes of two equal words, or the word, others and the word again)
// spread as others do, and a change of any bit of the word (in both places) changes the hash.
TEST(KeyedHash, IdsWhoseFirstAndLastWordsAreEqualSpreadAndDiffer) {
  for (const HashKey& key : {first_test_key, process_hash_key()}) {
    for (const std::size_t size : {16, 24, 32, 40}) {
      const auto id_of = [&](std::uint64_t word) {
        std::string id(size, 'x');
        id.replace(0, 8, tessel::test::id_of_word(word));
        id.replace(size - 8, 8, tessel::test::id_of_word(word));
        return id;
      };
      EXPECT_GT(filled_share(key, 1 << 14, id_of), 0.6) << "size " << size;
      constexpr std::uint64_t word = 0x6c62272e07bb0142ULL;
      const std::uint64_t hash = keyed_hash(id_of(word), key);
      for (int bit = 0; bit < 64; ++bit) {
        EXPECT_NE(keyed_hash(id_of(word ^ 1ULL << bit), key), hash) << "size " << size << ", bit " << bit;
      }
    }
  }
}

// An id and its bytewise complement, the id with its first and last 8 bytes complemented, and the id with the top bits
// of its first and last words changed share a slot of a 2^20-slot table no more often than two random ids do (2^-20
// of the keys), under thousands of keys and at every size up to 48, whether the id's first and last words are equal or
// not. (The first two shared one under 0.4 % of keys when the last word went into the first state by xor alone.)
TEST(KeyedHash, ComplementedIdsShareASlotNoMoreOftenThanRandomOnes) {
  constexpr std::size_t most_size = 48;
  constexpr std::uint64_t slot_mask = (1 << 20) - 1;
  struct Change {
    const char* name;
    void (*change)(char* id, std::size_t size);
  };
  const Change changes[] = {
      {"bytewise complement",
       [](char* id, std::size_t size) {
         for (std::size_t i = 0; i < size; ++i) id[i] = static_cast<char>(~id[i]);
       }},
      {"first and last words complemented",
       [](char* id, std::size_t size) {
         for (std::size_t i = 0; i < size; ++i) {
           if (i < 8 || i + 8 >= size) id[i] = static_cast<char>(~id[i]);
         }
       }},
      {"top bits of the first and last words",
       [](char* id, std::size_t size) {
         id[std::min<std::size_t>(7, size - 1)] ^= '\x80';
         id[size - 1] ^= '\x80';
       }},
  };
  const std::vector<HashKey> keys = keys_as_drawn(4096);
  std::mt19937_64 random(1);
  for (const Change& change : changes) {
    std::size_t pairs = 0;
    std::size_t shared = 0;
    for (std::size_t size = 1; size <= most_size; ++size) {
      for (std::size_t k = 0; k < keys.size(); ++k) {
        char id[most_size + 8];
        for (std::size_t at = 0; at < size; at += 8) {
          const std::uint64_t word = random();
          std::memcpy(id + at, &word, 8);
        }
        if (size >= 16 && k % 2 == 0) std::memcpy(id + size - 8, id, 8);
        char changed[most_size];
        std::memcpy(changed, id, size);
        change.change(changed, size);
        const std::string_view before(id, size);
        const std::string_view after(changed, size);
        if (after == before) continue;
        ++pairs;
        shared += ((keyed_hash(before, keys[k]) ^ keyed_hash(after, keys[k])) & slot_mask) == 0;
      }
    }
    // A random hash would give about 0.2 such pairs.
    EXPECT_LE(shared, 3u) << change.name << ": " << shared << " of " << pairs << " pairs";
  }
}

// A multiplier that shares a factor with 2^64 - 1 is refused (2^64 - 1 itself folds every nonzero operand to all ones,
// so that ids hash alike), one that shares none is taken, and drawn keys' multipliers share none, odd and with their
// top bit set.
TEST(KeyedHash, DrawnMultipliersShareNoFactorWithAllOnes) {
  constexpr std::uint64_t all_ones = ~std::uint64_t{0};
  EXPECT_FALSE(coprime_with_all_ones(all_ones));
  const HashKey all_ones_key{first_test_key.seed, all_ones};
  EXPECT_EQ(keyed_hash("table_1_validation_report", all_ones_key), keyed_hash("query_22_results", all_ones_key));
  for (const std::uint64_t factor : std::initializer_list<std::uint64_t>{3, 5, 17, 257, 641, 65537, 6700417}) {
    ASSERT_EQ(all_ones % factor, 0u) << factor;
    // The factor, and its least odd multiple with the top bit set.
    for (const std::uint64_t multiple : {factor, (((std::uint64_t{1} << 63) / factor + 1) | 1) * factor}) {
      EXPECT_FALSE(coprime_with_all_ones(multiple)) << factor << " divides " << multiple;
    }
  }
  EXPECT_TRUE(coprime_with_all_ones(first_test_key.multiplier));
  EXPECT_TRUE(coprime_with_all_ones((1ULL << 61) - 1));
  std::size_t refused = 0;
  for (int i = 0; i < 1000; ++i) {
    const HashKey key = tessel::util::drawn_hash_key();
    refused += !coprime_with_all_ones(key.multiplier) || (key.multiplier & multiplier_bits) != multiplier_bits;
  }
  EXPECT_EQ(refused, 0u);
}

// A forked child draws a key of its own as it forks, with the multiplier's bits set and no factor of 2^64 - 1, and the
// parent keeps its key; a table made before the fork finds its entries in the child too, since it hashes with the key
// it was made with.
TEST(KeyedHash, AForkedChildDrawsAKeyOfItsOwnAndKeepsTheTablesMadeBefore) {
  const HashKey parent = process_hash_key();
  std::unordered_set<std::string, tessel::util::KeyedHash> table;
  for (int i = 0; i < 1000; ++i) table.insert("table_" + std::to_string(i));
  struct Report {
    HashKey key;
    bool found;
  };
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Report report{process_hash_key(), true};
    for (int i = 0; i < 1000; ++i) report.found = report.found && table.contains("table_" + std::to_string(i));
    _exit(write(ends[1], &report, sizeof report) == sizeof report ? 0 : 1);
  }
  close(ends[1]);
  Report report{};
  const ssize_t got = read(ends[0], &report, sizeof report);
  close(ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof report));
  EXPECT_FALSE(same_key(report.key, parent));
  EXPECT_EQ(report.key.multiplier & multiplier_bits, multiplier_bits);
  EXPECT_TRUE(coprime_with_all_ones(report.key.multiplier));
  EXPECT_TRUE(report.found);
  EXPECT_TRUE(same_key(process_hash_key(), parent));
}

}  // namespace
