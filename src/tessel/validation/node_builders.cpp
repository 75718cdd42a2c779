/*
 * Makes the configuration elements that the validation of a table consists of: static nodes that
 * carry scripts and rule documents, and container nodes that run commands. A container's
 * configuration is put together from a command, the node's own mounts and a tail, and the commands
 * and tails used here are encoded once and reused. The script nodes that tables share are looked
 * up by id before they are appended, while a table's own nodes are appended without a lookup. The
 * check node refers to the shared check script by id, so a complete configuration needs
 * append_script_nodes as well as append_outcome_nodes.
 */
#include "tessel/validation/node_builders.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <string>
#include <utility>

#include "tessel/feature/branch_element.hpp"
#include "tessel/feature/naming.hpp"
#include "tessel/messages/static_content_configuration.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/resources/resources.hpp"
#include "tessel/validation/node_names.hpp"
#include "tessel/validation/reused_rules.hpp"

namespace tessel::validation {

namespace {

// The check script is the same text in every generator version.
constexpr std::string_view check_script_resource = "validation/v2/check_validation.py";

// The rules as the validation run reads them: a hashed column is declared with the format HASH_SHA256_HEX and
// without `hashWith`.
ValidationConfig as_the_run_reads(ValidationConfigV0&& rules) {
  for (ColumnValidationV0& column : rules.columns) {
    if (column.hash_with) {
      // Replaces whatever format the column declared; columns without hash_with keep theirs.
      column.format_type = feature::FormatType::HashSha256Hex;
      column.hash_with.reset();
    }
  }
  return ValidationConfig(std::move(rules));
}

}  // namespace

std::string container_command(std::vector<std::string> words) {
  return proto::encode(messages::ContainerConfiguration{.command = std::move(words)});
}

// The command is left unset and so takes no bytes. Since joined protobuf encodings merge, and
// repeated fields add up, the result can follow a command and further mounts encoded separately.
std::string container_tail(std::vector<messages::MountPoint> shared_mounts, bool logs_on_success) {
  // Mounts are field 2 and the rest follow them, so this encoding is the configuration's from its mounts on.
  return proto::encode(messages::ContainerConfiguration{.mounts = std::move(shared_mounts),
                                                        .output_path = "/output",
                                                        .include_logs_on_error = true,
                                                        .include_logs_on_success = logs_on_success});
}

namespace {

// Kept out of output_tail, so that its every call after the first is only the lookup.
[[gnu::cold, gnu::noinline]] std::array<std::string, 2> written_output_tails() {
  // The order matters: output_tail takes index 0 for logs on error only and index 1 for logs on
  // success too.
  return {container_tail({}, false), container_tail({}, true)};
}

}  // namespace

std::string_view output_tail(bool logs_on_success) {
  // Static, so that the views handed out stay valid after the call and a ContainerNode can hold
  // one without owning it.
  static const std::array<std::string, 2> tails = written_output_tails();
  return tails[logs_on_success ? 1 : 0];
}

bool has_element(const ConfigurationElements& nodes, std::string_view id) {
  // Guards the linear search below: it is meant for the few ids that tables share, not for each
  // table's own nodes. With NDEBUG the check is gone and any id is searched for.
  assert(is_shared_node_id(id));
  return std::ranges::any_of(nodes, [&](const messages::ConfigurationElement& e) { return e.id == id; });
}

bool is_shared_node_id(std::string_view id) {
  // Environment nodes are recognised by suffix alone, whatever the id starts with, while the two
  // script ids must match whole.
  return id == run_script_node_id || id == check_script_node_id || id.ends_with(feature::env_create_suffix) ||
         id.ends_with(feature::env_activation_script_suffix);
}

void append_static_node(ConfigurationElements& nodes, std::string id, std::string_view content,
                        const Enclaves& enclaves) {
  // Copied in a statement of its own: arguments are evaluated in no fixed order, so a copy made in
  // the call below could read an id already moved from.
  std::string node_name = id;
  append_static_node(nodes, std::move(id), std::move(node_name), content, enclaves);
}

void append_static_node(ConfigurationElements& nodes, std::string id, std::string node_name, std::string_view content,
                        const Enclaves& enclaves) {
  feature::append_static_content_element(nodes, std::move(id), std::move(node_name), content, enclaves.static_content);
}

void append_container_node(ConfigurationElements& nodes, ContainerNode&& node, const Enclaves& enclaves) {
  // Encoded before anything is moved out of the node: its mounts may view strings that its
  // dependencies own, as those of the check node do.
  std::string config = messages::encode_container_worker_config(node.command, node.mounts, node.tail);
  std::string node_name = node.id;
  feature::append_worker_element(nodes, std::move(node.id), std::move(node_name), std::move(config),
                                 std::move(node.dependencies), messages::ComputeNodeOutputFormat::Zip, enclaves.python);
}

void append_script_nodes(ConfigurationElements& nodes, std::string_view run_script, const Enclaves& enclaves) {
  // Each script is tested for on its own, so a list that holds one still gets the other. The first
  // run script stays: a later call with a different text does not replace it.
  if (!has_element(nodes, run_script_node_id)) {
    append_static_node(nodes, std::string(run_script_node_id), run_script, enclaves);
  }
  if (!has_element(nodes, check_script_node_id)) {
    append_static_node(nodes, std::string(check_script_node_id), resources::get(check_script_resource), enclaves);
  }
}

std::string validation_config_document(ValidationConfigV0 rules) {
  return validation_config_to_json_vec(as_the_run_reads(std::move(rules)));
}

std::string encode_config_document(ValidationConfigV0 rules) {
  ValidationConfig config = as_the_run_reads(std::move(rules));
  // The callback reads `config` by reference while the encoding is written, so the rules may be
  // moved out only after this call.
  std::string encoded = messages::encode_static_content_config_written_by(
      validation_config_size_hint(config),
      [&](std::string& out) { serialize_versioned_validation_config(config, out); });
  // The get finds its type because as_the_run_reads built the config from a ValidationConfigV0.
  // The rules passed on are the rewritten ones, with hash_with cleared.
  keep_rules(std::get<ValidationConfigV0>(std::move(config)));
  return encoded;
}

void append_config_node(ConfigurationElements& nodes, std::string id, ValidationConfigV0&& rules,
                        const Enclaves& enclaves) {
  std::string node_name = id;
  feature::append_encoded_static_content_element(nodes, std::move(id), std::move(node_name),
                                                 encode_config_document(std::move(rules)), enclaves.static_content);
}

// Appends the nodes that follow a validation run: the log node if wanted, then the report, then
// the check. Each depends on the validation node directly and none on another of the three.
void append_outcome_nodes(ConfigurationElements& nodes, std::string_view name, std::string validation, bool with_log,
                          const Enclaves& enclaves) {
  // The final "|| :" makes the command succeed even when there is no log to copy, and the
  // redirection drops cp's message. That needs a shell, which the two commands below do without.
  static const std::string log_command =
      container_command({"sh", "-c", "cp /input/upstream/container.log /output/ 2> /dev/null || :"});
  static const std::string report_command =
      container_command({"cp", "/input/validation/validation-report.json", "/output/validation-report.json"});
  static const std::string check_command = container_command({"python", "/input/check_validation.py"});
  if (with_log) {
    // A mount's name is the directory under /input that the command reads, so "upstream" here must
    // match the path in log_command.
    const messages::MountView log_mounts[] = {{"upstream", validation}};
    append_container_node(nodes,
                          {.id = table_node_id(name, log_suffix),
                           .command = log_command,
                           .mounts = log_mounts,
                           .dependencies = id_list(validation),
                           .tail = output_tail(true)},
                          enclaves);
  }
  const messages::MountView report_mounts[] = {{"validation", validation}};
  append_container_node(nodes,
                        {.id = format_validation_report_node_id(name),
                         .command = report_command,
                         .mounts = report_mounts,
                         .dependencies = id_list(validation),
                         .tail = output_tail(false)},
                        enclaves);
  // The last node takes the id itself, and its mount views it there.
  ContainerNode check{.id = table_node_id(name, check_suffix),
                      .command = check_command,
                      .mounts = {},
                      .dependencies = id_list(std::move(validation), check_script_node_id),
                      .tail = output_tail(false)};
  // Built after `check`, since `validation` has been moved from by now; front() relies on id_list
  // putting the validation id before the script's.
  const messages::MountView check_mounts[] = {{"check_validation.py", check_script_node_id},
                                              {"validation", check.dependencies.front()}};
  // check_mounts is a local array that the node only refers to, so it has to live until the append
  // below has encoded it.
  check.mounts = check_mounts;
  append_container_node(nodes, std::move(check), enclaves);
}

}  // namespace tessel::validation
