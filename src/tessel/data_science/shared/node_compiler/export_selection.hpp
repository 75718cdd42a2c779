#pragma once

#include <string>
#include <variant>

#include "tessel/data_science/shared/export_dependency.hpp"
#include "tessel/messages/export_selection.hpp"

// What an export connector takes of the exported result, as the worker configurations
// read it.
namespace tessel::data_science {

inline messages::ExportSelection export_selection(const ExportType& type) {
  if (const auto* file_name = std::get_if<std::string>(&type)) {
    return {messages::ExportKind::zip_single_file, *file_name};
  }
  return {std::holds_alternative<RawExport>(type) ? messages::ExportKind::raw : messages::ExportKind::zip_all_files};
}

}  // namespace tessel::data_science
