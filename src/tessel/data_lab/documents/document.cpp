/*
 * Converts the data lab document and enclave specifications between JSON text and their types,
 * using their `describe` functions.
 */
#include "tessel/data_lab/documents/document.hpp"

#include "tessel/json/json.hpp"

namespace tessel::data_lab {

DataLab parse_data_lab(std::string_view json) { return json::read<DataLab>(json); }

EnclaveSpecification parse_data_lab_enclave_specification(std::string_view json) {
  return json::read<EnclaveSpecification>(json);
}

std::string serialize_data_lab(const DataLab& data_lab) { return json::write(data_lab); }

std::vector<std::string> get_data_lab_features(std::string_view json) {
  // The whole document is parsed, so a malformed compute part fails here too.
  return std::get<DataLabV0>(parse_data_lab(json)).features;
}

}  // namespace tessel::data_lab
