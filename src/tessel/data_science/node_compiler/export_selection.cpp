#include <string>
#include <variant>

#include "tessel/data_science/node_compiler/arms.hpp"

namespace tessel::data_science {

messages::ExportSelection export_selection(const ExportType& type) {
  if (const auto* file_name = std::get_if<std::string>(&type)) {
    return {.kind = messages::ExportKind::zip_single_file, .file_name = *file_name};
  }
  return {.kind = std::holds_alternative<RawExport>(type) ? messages::ExportKind::raw
                                                          : messages::ExportKind::zip_all_files};
}

}  // namespace tessel::data_science
