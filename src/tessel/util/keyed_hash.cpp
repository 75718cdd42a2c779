#include "tessel/util/keyed_hash.hpp"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace tessel::util {

HashKey drawn_hash_key() {
  HashKey key;
  char* const bytes = reinterpret_cast<char*>(&key);
  for (std::size_t filled = 0; filled < sizeof key;) {
    const ssize_t got = getrandom(bytes + filled, sizeof key - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(got);
  }
  return key;
}

}  // namespace tessel::util
