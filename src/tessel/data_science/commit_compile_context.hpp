#pragma once

#include "tessel/data_science/documents.hpp"
#include "tessel/data_science/history/compile_context.hpp"

// The commit compile context of any version, as the dispatchers and the module hold it.
namespace tessel::data_science {

// A context of any version; the variant index plus four is the version.
struct CommitCompileContext : PerVersion<CompileContext> {
  using variant::variant;
  int version() const { return first_version + static_cast<int>(index()); }
};

}  // namespace tessel::data_science
