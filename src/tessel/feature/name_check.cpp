#include "tessel/feature/name_check.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "tessel/error.hpp"

namespace tessel::feature {
namespace {

[[noreturn]] void refuse(std::string_view name, std::string_view use, std::string_view reason) {
  throw CompileError(fmt::format("The name {:?} cannot be used as {}: {}", name, use, reason));
}

bool has_parent_segment(std::string_view name) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = name.find('/', start);
    if (name.substr(start, end - start) == "..") return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

// Whether one of the two paths is the other or a folder holding it.
bool overlaps(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  return b.starts_with(a) && (b.size() == a.size() || b[a.size()] == '/');
}

}  // namespace

void check_path_name(std::string_view name) {
  constexpr std::string_view use = "a path";
  if (name.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) {
    refuse(name, use, "it contains a NUL, CR or LF character");
  }
  if (name == "." || name == "..") refuse(name, use, "it is \".\" or \"..\"");
  if (has_parent_segment(name)) refuse(name, use, "it has a \"..\" segment");
  if (name.starts_with('/')) refuse(name, use, "it starts with \"/\"");
}

void check_argument_name(std::string_view name) {
  check_path_name(name);
  if (name.starts_with('-')) refuse(name, "a worker argument", "it starts with \"-\"");
}

void check_own_mounts(const std::vector<messages::MountPoint>& mounts,
                      std::initializer_list<std::string_view> own_elements) {
  const auto is_own = [&](const messages::MountPoint& mount) {
    return std::ranges::find(own_elements, mount.dependency) != own_elements.end();
  };
  for (const messages::MountPoint& own : mounts) {
    if (!is_own(own)) continue;
    for (const messages::MountPoint& other : mounts) {
      if (is_own(other) || !overlaps(own.path, other.path)) continue;
      refuse(other.path, "a path", fmt::format("the node's own file {:?} is mounted there", own.path));
    }
  }
}

}  // namespace tessel::feature
