#include "tessel/validation/node_names.hpp"

#include "tessel/feature/naming.hpp"

namespace tessel::validation {

std::string table_node_id(std::string_view name, std::string_view suffix) {
  return feature::suffixed_node_name(name, suffix);
}

std::string format_validation_report_node_id(std::string_view name) {
  return feature::format_validation_report_node_name(name);
}

std::string format_table_validation_env_report_node_id(std::string_view name) {
  return feature::format_env_report_node_name(table_node_id(name, validation_suffix));
}

std::string format_validation_env_report_node_id() {
  return feature::format_env_report_node_name(shared_environment_name);
}

}  // namespace tessel::validation
