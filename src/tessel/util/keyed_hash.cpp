#include "tessel/util/keyed_hash.hpp"

#include <pthread.h>
#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace tessel::util {
namespace {

// The bits of the multiplier that drawn_hash_key sets. Odd, it is never zero, and a word's product with it keeps every
// bit of the word in its low half (multiplying by an odd number is one to one modulo 2^64); with its top bit, the high
// half is at least half the word, so that the word's high bits reach the low bits of the hash.
constexpr std::uint64_t multiplier_bits = std::uint64_t{1} << 63 | 1;

// Fills `key` from the system's random source, with the multiplier's bits set, again while the multiplier shares a
// factor with 2^64 - 1; false when the source fails (errno tells why). Safe in a child process as it forks: it calls
// getrandom and otherwise runs arithmetic alone (the factor test allocates nothing and takes no lock).
bool filled_from_system(HashKey& key) {
  char* const bytes = reinterpret_cast<char*>(&key);
  do {
    for (std::size_t filled = 0; filled < sizeof key;) {
      const ssize_t got = getrandom(bytes + filled, sizeof key - filled, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      filled += static_cast<std::size_t>(got);
    }
    key.multiplier |= multiplier_bits;
  } while (!keyed_hash_detail::coprime_with_all_ones(key.multiplier));
  return true;
}

// The key that process_hash_key gives.
HashKey process_key;

// Run in a forked child before fork returns, while it has one thread. Should the source fail there, where it did
// not for the parent, the child keeps the parent's key: its tables still work, and only the parent's callers
// could know it.
void draw_child_key() {
  HashKey key;
  if (filled_from_system(key)) process_key = key;
}

}  // namespace

HashKey drawn_hash_key() {
  HashKey key;
  if (!filled_from_system(key)) throw std::system_error(errno, std::generic_category(), "getrandom");
  return key;
}

HashKey process_hash_key() {
  [[maybe_unused]] static const bool drawn = [] {
    process_key = drawn_hash_key();
    if (const int error = pthread_atfork(nullptr, nullptr, draw_child_key); error != 0) {
      throw std::system_error(error, std::generic_category(), "pthread_atfork");
    }
    return true;
  }();
  return process_key;
}

}  // namespace tessel::util
