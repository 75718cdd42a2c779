#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/feature/python_environment.hpp"
#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/container_worker_configuration.hpp"
#include "tessel/validation/validation_config.hpp"

// The pieces every validation generator is made of: static and container nodes under the
// room's two enclave specifications, the once-per-room script nodes, the configuration
// document and the nodes that follow the validation run.
namespace tessel::validation {

using ConfigurationElements = std::vector<messages::ConfigurationElement>;

// The enclave specifications that run a generator's nodes: static nodes under the static
// content one, container nodes under the Python one, each with its worker protocol.
struct Enclaves {
  feature::WorkerEnclave static_content;
  feature::WorkerEnclave python;
};

// Whether an element of `nodes`, of any kind, has exactly the id `id`, which is_shared_node_id.
bool has_element(const ConfigurationElements& nodes, std::string_view id);

// Whether `id` is one that has_element is asked about: a node that several builders add once per room (the
// validation scripts, a Python environment's creation and activation). A list that lets go of the elements it has
// written keeps, of these ids alone, an element holding only the id.
bool is_shared_node_id(std::string_view id);

// A static node whose output is `content`, named by its id.
void append_static_node(ConfigurationElements& nodes, std::string id, std::string_view content,
                        const Enclaves& enclaves);
// The same, with its compute node named `node_name` instead.
void append_static_node(ConfigurationElements& nodes, std::string id, std::string node_name, std::string_view content,
                        const Enclaves& enclaves);

// The command of a container node, encoded (as the command part of
// messages::encode_container_worker_config), so that a constant command is encoded once.
std::string container_command(std::vector<std::string> words);

// The fields of a validation container after the mounts of its own table, encoded (as the fields
// from the mounts on of messages::encode_container_worker_config): `shared_mounts`, mounts that
// are the same for every table, then the output directory "/output" and the log choices (logs on
// error always included). Written once and reused, as a constant command is.
std::string container_tail(std::vector<messages::MountPoint> shared_mounts, bool logs_on_success);

// container_tail({}, logs_on_success), written once for each choice.
std::string_view output_tail(bool logs_on_success);

struct ContainerNode {
  std::string id;
  std::string_view command;  // container_command() of the words
  // Viewed until the node is appended; a mount may view one of the node's own dependencies.
  std::span<const messages::MountView> mounts;
  std::vector<std::string> dependencies;
  std::string_view tail;  // container_tail() or output_tail()
};

// The node ids `ids` (views, or strings moved in) as the strings of a dependency list, each made
// once.
template <class... Ids>
std::vector<std::string> id_list(Ids&&... ids) {
  std::vector<std::string> list;
  list.reserve(sizeof...(Ids));
  (list.emplace_back(std::forward<Ids>(ids)), ...);
  return list;
}

// A container node writing to "/output", named by its id.
void append_container_node(ConfigurationElements& nodes, ContainerNode&& node, const Enclaves& enclaves);

// "__validation_script" holding `run_script`, then "__validation_check" holding the check
// script, each only when no element has its id.
void append_script_nodes(ConfigurationElements& nodes, std::string_view run_script, const Enclaves& enclaves);

// The versioned configuration document of `rules` as the validation run reads it: a hashed
// column is declared with the format HASH_SHA256_HEX and without `hashWith`.
std::string validation_config_document(ValidationConfigV0 rules);

// The `config` bytes of the static node holding validation_config_document(rules), the document
// written straight into them. The storage of `rules` is then kept for reused_rules().
std::string encode_config_document(ValidationConfigV0 rules);

// The node `id` (the table's name + config_suffix) holding the configuration document.
void append_config_node(ConfigurationElements& nodes, std::string id, ValidationConfigV0&& rules,
                        const Enclaves& enclaves);

// After the validation node `validation` of table `name`: its log node (when `with_log`), its
// report node and its check node.
void append_outcome_nodes(ConfigurationElements& nodes, std::string_view name, std::string validation, bool with_log,
                          const Enclaves& enclaves);

}  // namespace tessel::validation
