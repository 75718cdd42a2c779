#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessel::util {

inline constexpr std::size_t sha256_size = 32;

// The SHA-256 digest of `bytes`: 32 raw bytes.
std::string sha256(std::string_view bytes);

}  // namespace tessel::util
