#pragma once

#include <string>
#include <variant>

#include "tessel/json/describe.hpp"

// Which result an export connector exports, and in which form (node families V6 and V9).
namespace tessel::data_science {

// The result unchanged.
struct RawExport {
  bool operator==(const RawExport&) const = default;
};

// Every file of the result's zip archive.
struct ZipAllFilesExport {
  bool operator==(const ZipAllFilesExport&) const = default;
};

// The variant `zipSingleFile` holds the name of the one file of the zip archive exported.
struct ExportType : std::variant<RawExport, std::string, ZipAllFilesExport> {
  using variant::variant;
};

constexpr auto describe(json::Type<ExportType>) {
  return json::externally_tagged("ExportType", json::tuple_variant("raw", "Raw"),
                                 json::newtype_variant("zipSingleFile"),
                                 json::tuple_variant("zipAllFiles", "ZipAllFiles"));
}

struct ExportNodeDependency {
  std::string name;  // the id of the node whose result is exported
  ExportType export_type;

  bool operator==(const ExportNodeDependency&) const = default;
};

constexpr auto describe(json::Type<ExportNodeDependency>) {
  using T = ExportNodeDependency;
  return json::record("ExportNodeDependency", json::field("name", &T::name),
                      json::field("exportType", &T::export_type));
}

}  // namespace tessel::data_science
