#pragma once

#include <span>

namespace tessel::resources {

// One file of resources/, embedded into the library at build time.
struct EmbeddedFile {
  const char* path;  // relative to resources/, e.g. "feature/env/env_creation.py"
  const char* begin;
  const char* end;
};

// Every embedded file, in path order. Written by the build (cmake/embed_resources.cmake).
const std::span<const EmbeddedFile> embedded_files();

}  // namespace tessel::resources
