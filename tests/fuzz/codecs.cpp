// Hexadecimal and Base64 decoding of arbitrary text: either a tessel::Error or bytes that
// encode back to the same value.
#include "tessel/error.hpp"
#include "tessel/util/base64.hpp"
#include "tessel/util/hex.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// Runs the same bytes through the hex and the Base64 decoder in turn. Each has its own try block,
// so a rejected hex text still reaches the Base64 check.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const std::string bytes = tessel::util::hex_decode(text);
    std::string lower(text);
    // The encoder must give lowercase digits, so the input is lowered first: 0A has to come back
    // as 0a.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (tessel::util::hex_encode(bytes) != lower) std::abort();
  } catch (const tessel::Error&) {
  }
  try {
    const std::string bytes = tessel::util::base64_decode(text);
    const std::string encoded = tessel::util::base64_encode(bytes);
    if (tessel::util::base64_decode(encoded) != bytes) std::abort();
    // Padding is left out of the comparison: TQ and TQ== both cut to TQ.
    if (text.substr(0, text.find('=')) != std::string_view(encoded).substr(0, encoded.find('='))) std::abort();
  } catch (const tessel::Error&) {
  }
  return 0;
}
