/*
 * Refuses names and mount paths that would not stay distinct places inside a container's input
 * folder. Single names are checked on their raw text, and normalised_path serves to find those
 * with no real segment left. Mounts are checked as a set: their paths are normalised, sorted so
 * that overlapping ones become neighbours, and compared pairwise. Each check returns silently or
 * throws through `refuse` at the first problem, so the order of the tests decides which reason is
 * reported.
 */
#include "tessel/feature/name_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

#include "tessel/error.hpp"
#include "tessel/util/bounded_text.hpp"

namespace tessel::feature {
namespace {

// Quotes the name through bounded_debug_quoted, since it comes from a definition and may hold
// control characters or be very long.
[[noreturn]] void refuse(std::string_view name, std::string_view use, std::string_view reason) {
  throw CompileError(
      fmt::format("The name {} cannot be used as {}: {}", util::bounded_debug_quoted(name), use, reason));
}

// Compares whole segments, so "a/../b" is caught while "a..b" and "..." pass.
bool has_parent_segment(std::string_view name) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = name.find('/', start);
    // In the last segment `end` is npos; `end - start` is then at least the rest of the name, and
    // substr cuts it off there.
    if (name.substr(start, end - start) == "..") return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

// Orders normalised paths segment by segment, so that the paths inside a folder follow it
// directly: "a", "a/b", "a/c", "a-b".
bool segment_order(std::string_view a, std::string_view b) {
  // "/" gets 0 and every other byte its value plus 1, so nothing sorts between a folder and its
  // content. In plain byte order "-" (45) comes before "/" (47), which would put "a-b" between "a"
  // and "a/b". The cast keeps bytes above 127 from turning negative and colliding with 0.
  const auto key = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c) + 1; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return key(x) < key(y); });
}

// Whether one of the two normalised paths is the other or a folder holding it.
bool overlaps(std::string_view a, std::string_view b) {
  // With the shorter path in `a`, one prefix test is enough. The byte after the prefix must be
  // "/": "a" overlaps "a/b" but not "ab".
  if (a.size() > b.size()) std::swap(a, b);
  return b.starts_with(a) && (b.size() == a.size() || b[a.size()] == '/');
}

}  // namespace

std::string normalised_path(std::string_view path) {
  std::string normalised;
  normalised.reserve(path.size());
  std::size_t start = 0;
  while (start <= path.size()) {
    // Without a further "/", find gives npos and the minimum makes the segment end with the path;
    // `start` then becomes size + 1 and ends the loop.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      if (!normalised.empty()) normalised.push_back('/');
      normalised.append(segment);
    }
    start = end + 1;
  }
  return normalised;
}

void check_path_name(std::string_view name) {
  constexpr std::string_view use = "a path";
  // The length 3 is given because the literal begins with a NUL, at which a view built from the
  // pointer alone would end.
  if (name.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) {
    refuse(name, use, "it contains a NUL, CR or LF character");
  }
  if (name == "." || name == "..") refuse(name, use, "it is \".\" or \"..\"");
  if (has_parent_segment(name)) refuse(name, use, "it has a \"..\" segment");
  if (name.starts_with('/')) refuse(name, use, "it starts with \"/\"");
  if (name.empty()) refuse(name, use, "it is empty");
  // Catches what is left with only empty and "." segments, such as "./" or "././".
  if (normalised_path(name).empty()) refuse(name, use, "it names the folder itself");
}

void check_argument_name(std::string_view name) {
  check_path_name(name);
  if (name.starts_with('-')) refuse(name, "a worker argument", "it starts with \"-\"");
}

void check_mounts(const std::vector<messages::MountPoint>& mounts,
                  std::initializer_list<std::string_view> own_elements) {
  struct Mount {
    std::string path;
    std::size_t index;
  };
  std::vector<Mount> sorted;
  sorted.reserve(mounts.size());
  for (std::size_t index = 0; index < mounts.size(); ++index) {
    sorted.push_back({normalised_path(mounts[index].path), index});
  }
  // Equal paths are ordered by their place in the list, which makes the result deterministic.
  std::ranges::sort(sorted, [](const Mount& a, const Mount& b) {
    return segment_order(a.path, b.path) || (a.path == b.path && a.index < b.index);
  });
  const auto is_own = [&](std::size_t index) {
    return std::ranges::find(own_elements, mounts[index].dependency) != own_elements.end();
  };
  // In segment order, a path that overlaps another one overlaps its neighbour.
  for (std::size_t k = 1; k < sorted.size(); ++k) {
    if (!overlaps(sorted[k - 1].path, sorted[k].path)) continue;
    std::size_t kept = sorted[k - 1].index;
    std::size_t refused = sorted[k].index;
    // Sorting lost the list order, so it is restored through the indices. With "a/b" at 0 and "a"
    // at 1, "a" sorts first and starts as `kept`; 0 < 1 swaps them and "a", the later mount, is
    // refused. A node's own file is kept against a mount from the definition wherever it stands.
    if (is_own(refused) || (!is_own(kept) && refused < kept)) std::swap(kept, refused);
    const std::string_view kept_path = mounts[kept].path;
    refuse(mounts[refused].path, "a path",
           is_own(kept)
               ? fmt::format("the node's own file {} is mounted there", util::bounded_debug_quoted(kept_path))
               : fmt::format("another input of the node is mounted at {}", util::bounded_debug_quoted(kept_path)));
  }
}

}  // namespace tessel::feature
