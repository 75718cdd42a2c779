#pragma once

#include <optional>
#include <string_view>

namespace tessel::resources {

// The bytes of the file at `path` under resources/ ("validation/v2/run.py"), exactly as
// committed. A path that names no file is a programming error and throws std::logic_error.
std::string_view get(std::string_view path);

// The same, or nothing when no file is at `path`: for content a build may leave out, such as
// a package archive whose sources are not there yet.
std::optional<std::string_view> find(std::string_view path);

}  // namespace tessel::resources
