#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string_view>

// The hash of the hash tables whose keys come from input. It is keyed by a secret drawn from the
// system's random source: whoever writes the input cannot choose keys that share a slot (which
// would make every lookup walk all of them), and no output may depend on it (nothing is written in
// a table's order). A process draws its key at its first use, and a forked child draws one of its
// own as it forks: the workers that a server forks after it has compiled do not share their
// parent's key, nor each other's. A table keeps the key it was made with, so that one made before
// a fork still finds its entries after it.
//
// The input goes in 8 bytes at a time: each word xored with what the words before it hashed to (the
// state), multiplied in 128 bits by the key's multiplier, and the product's two halves folded into
// one by xor. The multiplier is odd, so no input makes that operand zero: a product is zero only
// where its one input operand is, which drops no other input's bits. (A product of two operands
// that both take input, each xored with a word of the key, is zero whenever either is: inputs that
// share a word equal to the key's hash alike whatever their other words.) It shares no factor with
// 2^64 - 1 either. What that guards against is 2^64 - 1 itself: its product with an operand a has
// the halves a - 1 and ~(a - 1), so every nonzero operand folds to all ones and every id hashes
// alike. The other multipliers that share a factor with it are not known to harm the xor fold
// (measured, they spread ids as coprime ones do); they are refused as well since with them the sum
// of the halves, which the xor fold differs from by its carries alone, is the product modulo
// 2^64 - 1 and no longer one to one in the operand, and refusing them costs a second draw about
// every other time. Whatever the multiplier, the folds of an operand and of its complement are
// bound: their xor is the work of two carry chains, whose low 20 bits are zero for about 0.4 % of
// operands and keys (2^-20 for random values). So the last word enters the first state through a
// 64-bit product of its own (keyed_hash): xored in alone, it would give an id and its bytewise
// complement, or the id with its first and last words complemented, one first operand and
// complementary final ones; so entered, such ids share a slot no more often than two random ids do.
// A few products hash a short key, which is what most are.
namespace tessel::util {

struct HashKey {
  std::uint64_t seed = 0;
  // Odd, its top bit set, and sharing no factor with 2^64 - 1 (drawn_hash_key makes it so).
  std::uint64_t multiplier = 0;
};

// 16 bytes from the system's random source, the multiplier's lowest and top bits set, drawn again while it shares a
// factor with 2^64 - 1 (about every other draw).
HashKey drawn_hash_key();

// The key of this process: drawn at its first use, and again in a child process as it forks.
HashKey process_hash_key();

namespace keyed_hash_detail {

// Whether `multiplier` shares no factor with 2^64 - 1 = 3 * 5 * 17 * 257 * 641 * 65537 * 6700417.
constexpr bool coprime_with_all_ones(std::uint64_t multiplier) { return std::gcd(multiplier, ~std::uint64_t{0}) == 1; }

inline std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// `state` (the hash of the input before `word`) and `word` hashed.
[[gnu::always_inline]] inline std::uint64_t mix(std::uint64_t state, std::uint64_t word, const HashKey& key) {
  return fold(state ^ word, key.multiplier);
}

// The state before the first word: the seed xored with `sized` (the size, xored with the last word where there is one
// beyond the first) multiplied.
[[gnu::always_inline]] inline std::uint64_t first_state(std::uint64_t sized, const HashKey& key) {
  return key.seed ^ sized * key.multiplier;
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
  using keyed_hash_detail::first_state;
  using keyed_hash_detail::load;
  using keyed_hash_detail::mix;
  const char* at = bytes.data();
  const std::size_t size = bytes.size();
  // Every bit of input goes into the operands of two products at least, since one takes a bit of its input operand
  // only to the bits of its low half above it and to those of its high half below it: the last 8 bytes (which overlap
  // the 8 before them where the size is no multiple of 8) go in twice, first xored with the size and multiplied in 64
  // bits (one to one) into the first state, and last. In the first operand the two words can cancel: two ids share
  // the first product where their first words differ as their multiplied last words do, a difference that the
  // multiplier decides but in the top bit, which a 64-bit product keeps in place; so ids whose first and last words
  // differ in the top bit alone (two ids of two equal words may) differ in the final product alone.
  if (size > 16) {
    const std::uint64_t last = load<std::uint64_t>(at + size - 8);
    std::uint64_t state = first_state(size ^ last, key);
    // 16 bytes a round up to the last 32 or fewer, then those in four words (the last two overlapping the first two
    // where there are fewer than 32): a key of up to 32 bytes (most ids) takes no loop.
    std::size_t left = size;
    for (; left > 32; left -= 16, at += 16) {
      state = mix(mix(state, load<std::uint64_t>(at), key), load<std::uint64_t>(at + 8), key);
    }
    state = mix(mix(state, load<std::uint64_t>(at), key), load<std::uint64_t>(at + 8), key);
    return mix(mix(state, load<std::uint64_t>(at + left - 16), key), last, key);
  }
  if (size > 8) {
    const std::uint64_t last = load<std::uint64_t>(at + size - 8);
    return mix(mix(first_state(size ^ last, key), load<std::uint64_t>(at), key), last, key);
  }
  // Every byte of a key of up to 8 in one word (its two halves overlapping where it has 5 to 7).
  std::uint64_t word = 0;
  if (size == 8) {
    word = load<std::uint64_t>(at);
  } else if (size >= 4) {
    word = load<std::uint32_t>(at) | load<std::uint32_t>(at + size - 4) << 32;
  } else if (size > 0) {
    word = std::uint64_t{static_cast<unsigned char>(at[0])} << 16 |
           std::uint64_t{static_cast<unsigned char>(at[size / 2])} << 8 | static_cast<unsigned char>(at[size - 1]);
  }
  return mix(mix(first_state(size, key), word, key), 0, key);
}

// keyed_hash as the hasher of a standard unordered container of string keys, with the process's key as it was when
// the hasher was made (and the container with it).
struct KeyedHash {
  HashKey key = process_hash_key();
  std::size_t operator()(std::string_view bytes) const { return keyed_hash(bytes, key); }
};

}  // namespace tessel::util
