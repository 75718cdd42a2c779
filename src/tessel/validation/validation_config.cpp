#include "tessel/validation/validation_config.hpp"

#include "tessel/json/json.hpp"

namespace tessel::validation {

void serialize_versioned_validation_config(const ValidationConfig& config, std::string& out) {
  json::write_to(out, config);
}

std::size_t validation_config_size_hint(const ValidationConfig& config) {
  return 128 + 192 * std::get<ValidationConfigV0>(config).columns.size();
}

std::string validation_config_to_json_vec(const ValidationConfig& config) {
  std::string out;
  out.reserve(validation_config_size_hint(config));
  serialize_versioned_validation_config(config, out);
  return out;
}

}  // namespace tessel::validation
