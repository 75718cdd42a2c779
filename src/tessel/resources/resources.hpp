#pragma once

#include <string_view>

namespace tessel::resources {

// The bytes of the file at `path` under resources/ ("validation/v2/run.py"), exactly as
// committed. A path that names no file is a programming error and throws std::logic_error.
std::string_view get(std::string_view path);

}  // namespace tessel::resources
