#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "tessel/messages/container_worker_configuration.hpp"

// Checks of the names from a definition that become paths under a container's input folder
// or values on its command line. Each refusal is a CompileError that names the value.
namespace tessel::feature {

// Refuses a name that contains NUL, CR or LF, is "." or "..", has a ".." segment or starts
// with "/": one that would leave its folder as a mount path or file name.
void check_path_name(std::string_view name);

// `check_path_name`, and refuses a name that starts with "-", which a worker would read as an
// option.
void check_argument_name(std::string_view name);

// Refuses a mount from the definition that takes the path of one of the node's own files, the
// mounts of the elements `own_elements`: no other mount has that path, lies inside it or holds it.
void check_own_mounts(const std::vector<messages::MountPoint>& mounts,
                      std::initializer_list<std::string_view> own_elements);

}  // namespace tessel::feature
