#pragma once

#include <string>
#include <string_view>

#include "tessel/data_lab/documents/creation_input.hpp"
#include "tessel/data_lab/documents/document.hpp"

// Making a data lab from a creation input: its features, its provided flags and the compute
// record of the same version.
namespace tessel::data_lab {

DataLab build_data_lab(CreateDataLabCompute input);

// Reads the creation input (json::ReadError) and returns the new document as JSON text.
std::string create_data_lab(std::string_view json);

}  // namespace tessel::data_lab
