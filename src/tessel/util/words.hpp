#pragma once

#include <string_view>
#include <vector>

namespace tessel::util {

// The words of a text separated by single spaces ("A B" -> {"A", "B"}; "" -> {}).
std::vector<std::string_view> words(std::string_view text);

}  // namespace tessel::util
