#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "python/frame.hpp"
#include "tessel/json/error.hpp"

namespace tessel::python {

// The upgrade functions of the media DCR families: the input is read ("Failed to decode
// input: " before the reader's long form), upgraded and written, each stage with its prefix.
template <typename Read, typename Upgrade, typename Write>
std::string upgrade_in_stages(std::string_view input, std::string_view upgrade_prefix, std::string_view encode_prefix,
                              Read read, Upgrade upgrade, Write write) {
  auto document = with_prefix<Failure, json::ReadError, ErrorText::long_form>("Failed to decode input: ",
                                                                              [&] { return read(input); });
  const auto latest = stage(upgrade_prefix, [&] { return upgrade(std::move(document)); });
  return stage(encode_prefix, [&] { return write(latest); });
}

}  // namespace tessel::python
