// Arbitrary bytes as a nested document of every JSON form: reading must fail cleanly or
// give a value that is written, read again and written again to the same text. The same
// bytes go through the buffered reader as any value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../support/json_fixtures.hpp"
#include "tessel/json/json.hpp"

namespace json = tessel::json;

namespace {

template <class T>
void check_round_trip(std::string_view text) {
  std::string written;
  try {
    written = json::write(json::read<T>(text));
  } catch (const json::ReadError&) {
    return;
  }
  // What the writer produced must read again, to the same value.
  if (json::write(json::read<T>(written)) != written) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_round_trip<fixture::Document>(text);
  check_round_trip<json::Content>(text);
  try {
    json::read<fixture::Document>(json::read<json::Content>(text));
  } catch (const json::ReadError&) {
  }
  return 0;
}
