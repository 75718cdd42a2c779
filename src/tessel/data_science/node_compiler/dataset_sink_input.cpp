#include "tessel/data_science/node_compiler/dataset_sink_input.hpp"

#include <variant>
#include <vector>

namespace tessel::data_science {
namespace {

messages::ZipFileList zip_files(const std::vector<std::string>& names, const std::string& dataset_name,
                                SingleZipFileName single_file) {
  messages::ZipFileList list;
  list.files.reserve(names.size());
  for (const std::string& name : names) list.files.push_back({.path = name});
  if (single_file == SingleZipFileName::DatasetName && list.files.size() == 1) list.files[0].target_name = dataset_name;
  return list;
}

decltype(messages::SinkInput::input_data_type) input_type(const InputDataType& type, const std::string& dataset_name,
                                                          SingleZipFileName single_file) {
  const auto* zip = std::get_if<ZipInputDataType>(&type);
  if (zip == nullptr) return messages::RawInput{};
  if (const auto* names = std::get_if<std::vector<std::string>>(zip)) {
    return messages::ZipInput{.files = zip_files(*names, dataset_name, single_file)};
  }
  return messages::ZipInput{.files = messages::AllZipFiles{}};
}

}  // namespace

messages::SinkInput make_sink_input(const DatasetSinkInput& input, std::string main_id, SingleZipFileName single_file) {
  return {.dependency = std::move(main_id),
          .dataset_name = input.dataset_name,
          .input_data_type = input_type(input.input_data_type, input.dataset_name, single_file)};
}

}  // namespace tessel::data_science
