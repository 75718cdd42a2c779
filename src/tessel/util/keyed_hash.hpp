#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The hash of the hash tables whose keys come from input. It is keyed by a secret that each
// process draws once, at its first use, from the system's random source: whoever writes the
// input cannot choose keys that share a slot (which would make every lookup walk all of them),
// and no output may depend on it (nothing is written in a table's order).
//
// The construction is wyhash's: the input's words, each mixed with the key, are multiplied in
// 128 bits and the product's two halves folded into one by xor, a chain of such products for a
// key longer than 16 bytes. A few multiplies hash a short key, which is what most are.
namespace tessel::util {

struct HashKey {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
};

// 16 bytes from the system's random source.
HashKey drawn_hash_key();

// The key of this process, drawn at its first use.
inline const HashKey& process_hash_key() {
  static const HashKey key = drawn_hash_key();
  return key;
}

namespace keyed_hash_detail {

inline std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

template <class Word>
std::uint64_t load(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace keyed_hash_detail

// Inline wherever it is called: a table of thousands of keys hashes each in a few dozen instructions.
[[gnu::always_inline]] inline std::uint64_t keyed_hash(std::string_view bytes, const HashKey& key) {
  using keyed_hash_detail::fold;
  using keyed_hash_detail::load;
  const char* at = bytes.data();
  const std::size_t size = bytes.size();
  std::uint64_t seed = key.first ^ size;
  // a and b hold every byte of a key of up to 16 (their words overlapping where it is shorter), or the last 16 of a
  // longer one, whose 16 before them each go into the chain (seed).
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (size > 16) {
    std::size_t left = size;
    for (; left > 32; left -= 16, at += 16)
      seed = fold(load<std::uint64_t>(at) ^ key.second, load<std::uint64_t>(at + 8) ^ seed);
    // The last 16 before the last 16 or fewer, out of the loop: a key of up to 32 bytes (most ids) takes no loop.
    seed = fold(load<std::uint64_t>(at) ^ key.second, load<std::uint64_t>(at + 8) ^ seed);
    left -= 16;
    at += 16;
    a = load<std::uint64_t>(at + left - 16);
    b = load<std::uint64_t>(at + left - 8);
  } else if (size >= 8) {
    a = load<std::uint64_t>(at);
    b = load<std::uint64_t>(at + size - 8);
  } else if (size >= 4) {
    a = load<std::uint32_t>(at);
    b = load<std::uint32_t>(at + size - 4);
  } else if (size > 0) {
    a = std::uint64_t{static_cast<unsigned char>(at[0])} << 16 |
        std::uint64_t{static_cast<unsigned char>(at[size / 2])} << 8 | static_cast<unsigned char>(at[size - 1]);
  }
  return fold(key.second ^ size, fold(a ^ key.second, b ^ seed));
}

inline std::uint64_t keyed_hash(std::string_view bytes) { return keyed_hash(bytes, process_hash_key()); }

// keyed_hash as the hasher of a standard unordered container of string keys.
struct KeyedHash {
  std::size_t operator()(std::string_view bytes) const { return keyed_hash(bytes); }
};

}  // namespace tessel::util
