#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Ids that a room's writer could choose to share one slot of the element id table when it hashed
// them with an unkeyed function (as it once did), and random ids of the same size to compare them
// with: 8 bytes each, all below 0x80, so that a JSON text can hold them.
namespace tessel::test {

inline constexpr std::uint64_t golden_ratio = 0x9e3779b97f4a7c15ULL;
inline constexpr std::uint64_t finish_first = 0xff51afd7ed558ccdULL;
inline constexpr std::uint64_t finish_second = 0xc4ceb9fe1a85ec53ULL;
// The low bits that every crafted id's former hash has.
inline constexpr std::uint64_t shared_low_bits = 0x5eed;

// The table's former hash of an 8-byte id: unkeyed, and every step of it can be undone.
inline std::uint64_t former_hash(const std::string& id) {
  std::uint64_t word;
  std::memcpy(&word, id.data(), 8);
  std::uint64_t hash = std::rotl(((8 * golden_ratio) ^ word) * golden_ratio, 29);
  hash = (hash ^ (hash >> 33)) * finish_first;
  hash = (hash ^ (hash >> 33)) * finish_second;
  return hash ^ (hash >> 33);
}

inline std::uint64_t inverse_of_odd(std::uint64_t odd) {
  std::uint64_t inverse = odd;
  for (int i = 0; i < 6; ++i) inverse *= 2 - odd * inverse;
  return inverse;
}

inline std::string id_of_word(std::uint64_t word) {
  std::string id(8, '\0');
  std::memcpy(id.data(), &word, 8);
  return id;
}

inline constexpr std::uint64_t high_bits = 0x8080808080808080ULL;

// `count` ids whose former hashes share their low 32 bits (shared_low_bits), which picked the slot:
// the former hash run backwards from each hash of those bits, kept where its bytes are all below 0x80.
inline std::vector<std::string> colliding_ids(std::size_t count) {
  const std::uint64_t undo_first = inverse_of_odd(finish_first);
  const std::uint64_t undo_second = inverse_of_odd(finish_second);
  const std::uint64_t undo_golden = inverse_of_odd(golden_ratio);
  std::vector<std::string> ids;
  ids.reserve(count);
  for (std::uint64_t high = 1; ids.size() < count; ++high) {
    std::uint64_t hash = high << 32 | shared_low_bits;
    hash = (hash ^ (hash >> 33)) * undo_second;
    hash = (hash ^ (hash >> 33)) * undo_first;
    hash ^= hash >> 33;
    const std::uint64_t word = (std::rotr(hash, 29) * undo_golden) ^ (8 * golden_ratio);
    if ((word & high_bits) == 0) ids.push_back(id_of_word(word));
  }
  return ids;
}

// `count` distinct random ids (of a fixed seed) of the same kind.
inline std::vector<std::string> random_ids(std::size_t count) {
  std::mt19937_64 random(count);
  std::vector<std::string> ids;
  ids.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    // The counter in the bytes' low bits and random high ones: distinct, and below 0x80.
    std::uint64_t word = random() & ~high_bits & ~std::uint64_t{0x7f7f7f};
    word |= (i & 0x7f) | (i >> 7 & 0x7f) << 8 | (i >> 14 & 0x7f) << 16;
    ids.push_back(id_of_word(word));
  }
  return ids;
}

}  // namespace tessel::test
