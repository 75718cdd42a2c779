/*
 * Reads a creation input from JSON; the tag selects the record's version.
 */
#include "tessel/data_lab/documents/creation_input.hpp"

#include "tessel/json/json.hpp"

namespace tessel::data_lab {

CreateCompute parse_create_data_lab_compute(std::string_view json) { return json::read<CreateCompute>(json); }

}  // namespace tessel::data_lab
