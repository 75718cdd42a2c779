/*
 * Cuts a text at spaces into views of its own bytes, which must outlive the result.
 */
#include "tessel/util/words.hpp"

namespace tessel::util {

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> result;
  while (!text.empty()) {
    const std::size_t end = text.find(' ');
    result.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    // Two spaces in a row give an empty word, a trailing one gives none.
    text.remove_prefix(end + 1);
  }
  return result;
}

}  // namespace tessel::util
