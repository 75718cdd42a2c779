#pragma once

#include <string>

// What an export connector takes of the output of the node it exports: the output as it
// is, one file of it zipped, or all its files zipped.
namespace tessel::messages {

enum class ExportKind { raw, zip_single_file, zip_all_files };

struct ExportSelection {
  ExportKind kind = ExportKind::raw;
  std::string file_name{};  // the file taken by zip_single_file
};

}  // namespace tessel::messages
