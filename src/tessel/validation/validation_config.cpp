#include "tessel/validation/validation_config.hpp"

#include "tessel/json/json.hpp"

namespace tessel::validation {

void serialize_versioned_validation_config(const ValidationConfig& config, std::string& out) {
  json::write_to(out, config);
}

std::string validation_config_to_json_vec(const ValidationConfig& config) {
  // Room for the frame and for each column with all its bounds, so that the text is seldom moved
  // while it is written.
  std::string out;
  out.reserve(128 + 192 * std::get<ValidationConfigV0>(config).columns.size());
  serialize_versioned_validation_config(config, out);
  return out;
}

}  // namespace tessel::validation
