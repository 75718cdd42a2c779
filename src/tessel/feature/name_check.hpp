#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/messages/container_worker_configuration.hpp"

// Checks of the names from a definition that become paths under a container's input folder
// or values on its command line. Each refusal is a CompileError that names the value. Paths
// are compared as the container sees them: empty and "." segments do not count, so "./x",
// "x/." and "x" are one path.
namespace tessel::feature {

// `path` without its empty and "." segments ("./a//b/." is "a/b").
std::string normalised_path(std::string_view path);

// Refuses a name that contains NUL, CR or LF, is "." or "..", has a ".." segment, starts
// with "/", is empty or names the folder itself ("./"): one that would leave its folder or
// take its place as a mount path or file name.
void check_path_name(std::string_view name);

// `check_path_name`, and refuses a name that starts with "-", which a worker would read as an
// option.
void check_argument_name(std::string_view name);

// Refuses two mounts of one container at one path, or one inside the other. The mounts of the
// elements `own_elements` are the node's own files: a mount from the definition is refused as
// taking their place; of two mounts from the definition, the later one is refused.
void check_mounts(const std::vector<messages::MountPoint>& mounts,
                  std::initializer_list<std::string_view> own_elements);

}  // namespace tessel::feature
