/*
 * Finds embedded files by path with a binary search over the table the build writes, and hands out
 * views into the embedded bytes instead of copies.
 */
#include "tessel/resources/resources.hpp"

#include "tessel/resources/embedded.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tessel::resources {

std::optional<std::string_view> find(std::string_view path) {
  const auto files = embedded_files();
  const auto found = std::lower_bound(
      files.begin(), files.end(), path,
      [](const EmbeddedFile& file, std::string_view key) { return std::string_view(file.path) < key; });
  // The search gives the first path not below the key, which may belong to another file, so
  // equality is checked too.
  if (found == files.end() || found->path != path) return std::nullopt;
  return std::string_view{found->begin, static_cast<std::size_t>(found->end - found->begin)};
}

std::string_view get(std::string_view path) {
  const auto found = find(path);
  if (!found) throw std::logic_error("no embedded resource " + std::string(path));
  return *found;
}

}  // namespace tessel::resources
