#include "tessel/validation/node_builders.hpp"

#include <algorithm>
#include <utility>

#include "tessel/feature/branch_element.hpp"
#include "tessel/resources/resources.hpp"
#include "tessel/validation/node_names.hpp"

namespace tessel::validation {

namespace {

// The check script is the same text in every generator version.
constexpr std::string_view check_script_resource = "validation/v2/check_validation.py";

}  // namespace

bool has_element(const ConfigurationElements& nodes, std::string_view id) {
  return std::ranges::any_of(nodes, [&](const messages::ConfigurationElement& e) { return e.id == id; });
}

void append_static_node(ConfigurationElements& nodes, std::string id, std::string content, const Enclaves& enclaves) {
  std::string node_name = id;
  append_static_node(nodes, std::move(id), std::move(node_name), std::move(content), enclaves);
}

void append_static_node(ConfigurationElements& nodes, std::string id, std::string node_name, std::string content,
                        const Enclaves& enclaves) {
  feature::append_static_content_element(nodes, std::move(id), std::move(node_name), std::move(content),
                                         enclaves.static_content);
}

void append_container_node(ConfigurationElements& nodes, ContainerNode node, const Enclaves& enclaves) {
  std::string node_name = node.id;
  feature::append_container_element(nodes, std::move(node.id), std::move(node_name),
                                    {.command = std::move(node.command),
                                     .mounts = std::move(node.mounts),
                                     .output_path = "/output",
                                     .include_logs_on_error = true,
                                     .include_logs_on_success = node.logs_on_success},
                                    std::move(node.dependencies), enclaves.python);
}

void append_script_nodes(ConfigurationElements& nodes, std::string_view run_script, const Enclaves& enclaves) {
  if (!has_element(nodes, run_script_node_id)) {
    append_static_node(nodes, std::string(run_script_node_id), std::string(run_script), enclaves);
  }
  if (!has_element(nodes, check_script_node_id)) {
    append_static_node(nodes, std::string(check_script_node_id), std::string(resources::get(check_script_resource)),
                       enclaves);
  }
}

std::string validation_config_document(const ValidationConfigV0& validation) {
  ValidationConfigV0 copy = validation;
  for (ColumnValidationV0& column : copy.columns) {
    if (column.hash_with) {
      column.format_type = feature::FormatType::HashSha256Hex;
      column.hash_with.reset();
    }
  }
  return validation_config_to_json_vec(ValidationConfig(std::move(copy)));
}

void append_config_node(ConfigurationElements& nodes, std::string_view name, const ValidationConfigV0& validation,
                        const Enclaves& enclaves) {
  append_static_node(nodes, table_node_id(name, config_suffix), validation_config_document(validation), enclaves);
}

void append_outcome_nodes(ConfigurationElements& nodes, std::string_view name, bool with_log,
                          const Enclaves& enclaves) {
  const std::string validation = table_node_id(name, validation_suffix);
  if (with_log) {
    append_container_node(nodes,
                          {.id = table_node_id(name, log_suffix),
                           .command = {"sh", "-c", "cp /input/upstream/container.log /output/ 2> /dev/null || :"},
                           .mounts = {{"upstream", validation}},
                           .dependencies = {validation},
                           .logs_on_success = true},
                          enclaves);
  }
  append_container_node(
      nodes,
      {.id = format_validation_report_node_id(name),
       .command = {"cp", "/input/validation/validation-report.json", "/output/validation-report.json"},
       .mounts = {{"validation", validation}},
       .dependencies = {validation}},
      enclaves);
  append_container_node(
      nodes,
      {.id = table_node_id(name, check_suffix),
       .command = {"python", "/input/check_validation.py"},
       .mounts = {{"check_validation.py", std::string(check_script_node_id)}, {"validation", validation}},
       .dependencies = {validation, std::string(check_script_node_id)}},
      enclaves);
}

}  // namespace tessel::validation
