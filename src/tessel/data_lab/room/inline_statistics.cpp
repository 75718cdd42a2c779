/*
 * Builds the data room in which one pandas script computes the publisher's statistics over
 * validated tables. The list of present datasets is settled first and then drives the leaves,
 * validation nodes, permissions, configuration file and mounts, so these agree with one another.
 * Elements and permissions collect in two separate vectors, and the permissions become a single
 * element only near the end, once the datasets and the room-wide grants have been added. The
 * version row picks the validation rules, the generator, the script and the node names.
 */
#include "tessel/data_lab/room/compilers.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tessel/data_lab/room/publisher_room.hpp"
#include "tessel/data_lab/room/room_datasets.hpp"
#include "tessel/data_lab/room/statistics_config.hpp"
#include "tessel/feature/attestation_element.hpp"
#include "tessel/feature/branch_element.hpp"
#include "tessel/feature/compute_permissions.hpp"
#include "tessel/feature/data_lab_node.hpp"
#include "tessel/resources/resources.hpp"
#include "tessel/validation/dataset_schemas.hpp"
#include "tessel/validation/generators.hpp"

namespace tessel::data_lab {
namespace {

using feature::DataLabNode;
using messages::ConfigurationElement;
using messages::Permission;
using validation::build_demographics_dataset_validation;
using validation::build_embeddings_dataset_validation;
using validation::build_segments_dataset_validation;
using validation::build_users_dataset_validation;
using validation::build_users_dataset_validation_v0;

// Both ids serve twice, as the element's own id and as the dependency behind a mount of the
// statistics node, so the two uses have to stay equal.
constexpr std::string_view script_node = "publisher_data_statistics_script";
constexpr std::string_view config_node = "data_lab_config";

// The order Users, Segments, Demographics, Embeddings carries through to the leaves, permissions,
// mounts and dependencies. With only embeddings provided, a version with OptionalSegments yields
// Users and Embeddings, while one without it yields Users, Segments and Embeddings.
std::vector<RoomDataset> present_datasets(const ComputeFields& compute, const feature::Requirements& provides,
                                          const Version& version) {
  const auto node_name = [&](DataLabNode node) {
    return feature::data_lab_node_name(node, version.switches.has(Switch::MdcrNodeNames));
  };
  const bool hashed = compute.matching_id_hashing_algorithm.has_value();
  std::vector<RoomDataset> datasets;
  datasets.push_back({DataLabNode::Users, node_name(DataLabNode::Users),
                      version.users_uniqueness == UsersUniqueness::per_column
                          ? build_users_dataset_validation_v0(compute.matching_id_format, hashed)
                          : build_users_dataset_validation(compute.matching_id_format, hashed)});
  // Segments are unconditional unless the version has OptionalSegments; only then does `provides`
  // decide.
  if (!version.switches.has(Switch::OptionalSegments) || provides_dataset(provides, feature::segments_data_flag)) {
    datasets.push_back({DataLabNode::Segments, node_name(DataLabNode::Segments), build_segments_dataset_validation()});
  }
  if (provides_dataset(provides, feature::demographics_data_flag)) {
    datasets.push_back(
        {DataLabNode::Demographics, node_name(DataLabNode::Demographics), build_demographics_dataset_validation()});
  }
  // The column count is read only when embeddings are provided, so it has no effect on other
  // rooms. It is not checked here: compile_data_lab_compute refuses an excessive count before it
  // calls a room compiler.
  if (provides_dataset(provides, feature::embeddings_data_flag)) {
    datasets.push_back({DataLabNode::Embeddings, node_name(DataLabNode::Embeddings),
                        build_embeddings_dataset_validation(compute.num_embeddings.value,
                                                            version.switches.has(Switch::NullableEmbeddingsScope))});
  }
  return datasets;
}

// The leaf, its validation nodes and the publisher's six permissions on them.
void append_dataset(std::vector<ConfigurationElement>& elements, std::vector<Permission>& permissions,
                    const RoomDataset& dataset, const validation::Enclaves& enclaves, int validation_generator) {
  // `leaf` and `node` refer into `elements`, and build_validation_nodes appends to that same
  // vector, which may reallocate it. Finish the leaf before that call and use neither reference
  // after it.
  ConfigurationElement& leaf = elements.emplace_back();
  leaf.id = dataset.name;
  auto& node = leaf.element.emplace<messages::ComputeNode>();
  node.node_name = dataset.name;
  node.node.emplace<messages::ComputeNodeLeaf>().is_required = true;
  validation::build_validation_nodes(
      validation_generator,
      {.table_name = dataset.name, .input = dataset.name, .rules = dataset.rules, .enclaves = enclaves, .flags = {}},
      elements);

  permissions.emplace_back().permission = messages::LeafCrudPermission{.leaf_node_id = dataset.name};
  permissions.push_back(feature::new_execute_compute_permission(dataset.name));
  // Check and report each get a run and a read permission, while the `_validation` node that the
  // statistics script mounts gets neither here. With the leaf's own two that makes 2 + 2 * 2 = 6.
  for (const std::string_view suffix : {"_validation_check", "_validation_report"}) {
    permissions.push_back(feature::new_execute_compute_permission(with_suffix(dataset.name, suffix)));
    permissions.push_back(feature::new_retrieve_compute_result_permission(with_suffix(dataset.name, suffix)));
  }
}

// "datalab_config.json": the folder of every present dataset, in the omitting form.
std::string statistics_config(const std::vector<RoomDataset>& datasets) {
  const StatisticsConfig config = statistics_paths(datasets, "");
  std::string out;
  serialize_statistics_config_v0(config, out);
  return out;
}

// "publisher_data_statistics" runs the script over the configuration and the validated tables.
void append_statistics_node(std::vector<ConfigurationElement>& elements, const std::vector<RoomDataset>& datasets,
                            const feature::WorkerEnclave& python, bool mdcr_node_names) {
  messages::ContainerConfiguration container{.command = {"python3", "/input/publisher_data_statistics.py"},
                                             .mounts = {{"publisher_data_statistics.py", std::string(script_node)},
                                                        {"datalab_config.json", std::string(config_node)}},
                                             .output_path = "/output",
                                             .include_logs_on_error = true,
                                             .include_logs_on_success = true};
  std::vector<std::string> dependencies = {std::string(config_node), std::string(script_node)};
  // Each table is mounted under its dataset's plain name but comes from the `_validation` node, so
  // the script works on validated data and not on the raw leaf.
  for (const RoomDataset& dataset : datasets) {
    container.mounts.push_back({dataset.name, with_suffix(dataset.name, "_validation")});
    dependencies.push_back(with_suffix(dataset.name, "_validation"));
  }
  // The checks are dependencies without a mount: the script reads nothing from them, yet its node
  // still depends on them. For datasets a and b the list is config, script, a_validation,
  // b_validation, a_validation_check, b_validation_check.
  for (const RoomDataset& dataset : datasets) dependencies.push_back(with_suffix(dataset.name, "_validation_check"));
  const std::string name = feature::data_lab_node_name(DataLabNode::Statistics, mdcr_node_names);
  feature::append_container_element(elements, name, name, std::move(container), std::move(dependencies), python);
}

}  // namespace

messages::DataRoom compile_inline_statistics(const ComputeFields& compute, const feature::Requirements& provides,
                                             const Version& version) {
  const std::string driver_id = feature::attestation_specification_element_id(compute.driver_enclave_specification.id);
  const std::string python_id = feature::attestation_specification_element_id(compute.python_enclave_specification.id);
  // Static content nodes are tied to the driver enclave and the statistics container to the Python
  // one, each through its attestation id and worker protocol.
  const validation::Enclaves enclaves{
      .static_content = {driver_id, compute.driver_enclave_specification.worker_protocol},
      .python = {python_id, compute.python_enclave_specification.worker_protocol}};

  std::vector<ConfigurationElement> elements;
  elements.push_back(feature::attestation_specification_element(compute.driver_enclave_specification));
  elements.push_back(feature::attestation_specification_element(compute.python_enclave_specification));

  const std::vector<RoomDataset> datasets = present_datasets(compute, provides, version);
  std::vector<Permission> permissions;
  for (const RoomDataset& dataset : datasets)
    append_dataset(elements, permissions, dataset, enclaves, version.validation_generator);

  feature::append_static_content_element(elements, std::string(script_node), std::string(script_node),
                                         resources::get(version.statistics_script), enclaves.static_content);
  feature::append_static_content_element(elements, std::string(config_node), std::string(config_node),
                                         statistics_config(datasets), enclaves.static_content);
  append_statistics_node(elements, datasets, enclaves.python, version.switches.has(Switch::MdcrNodeNames));

  // The returned temporary lives until the loop ends, so its permissions can be moved out. They
  // follow those of the datasets.
  for (Permission& permission : statistics_and_room_permissions()) permissions.push_back(std::move(permission));
  elements.push_back(authentication_method_element(compute.authentication_root_certificate_pem));
  // `permissions` is given away here, so a grant added after this line would not reach the room.
  elements.push_back(publisher_permission_element(compute.publisher_email, std::move(permissions)));
  return data_lab_room(compute.id, compute.name, std::move(elements));
}

}  // namespace tessel::data_lab
