/*
 * Builds the data room in which a packaged library, started by a wrapper script, computes the
 * publisher's statistics over validated parquet tables. One CompileContext travels through the
 * compile: add_package_nodes puts the archives in first, add_package_statistics_nodes adds the
 * specifications, datasets and statistics while gathering the publisher's permissions, and the
 * entry point turns those permissions into the closing element. Where the version row names an API
 * package, the statistics run in their own Python environment, which changes the nodes, mounts,
 * command, dependencies and permissions together. The order of the calls is the order of the
 * elements in the room.
 */
#include "tessel/data_lab/room/compilers.hpp"

#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

#include "tessel/data_lab/room/publisher_room.hpp"
#include "tessel/data_lab/room/room_datasets.hpp"
#include "tessel/data_lab/room/statistics_config.hpp"
#include "tessel/feature/attestation_element.hpp"
#include "tessel/feature/branch_element.hpp"
#include "tessel/feature/compute_permissions.hpp"
#include "tessel/feature/data_lab_node.hpp"
#include "tessel/feature/naming.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/feature/python_environment.hpp"
#include "tessel/resources/resources.hpp"
#include "tessel/validation/dataset_schemas.hpp"
#include "tessel/validation/generators.hpp"

namespace tessel::data_lab {
namespace {

using feature::DataLabNode;
using messages::Permission;
using validation::build_demographics_dataset_validation;
using validation::build_embeddings_dataset_validation;
using validation::build_segments_dataset_validation;
using validation::build_users_dataset_validation;
using validation::build_users_dataset_validation_v0;

constexpr std::string_view package_node = "lumq_media_dcr";
constexpr std::string_view api_package_node = "lumq_media_dcr_api";
// The environment's nodes, activation script, run command and report id are all made from this one
// name, so they must keep sharing it.
constexpr std::string_view statistics_environment = "__data_lab_python_env";
constexpr std::string_view statistics_requirements = "pydantic==2.9.2";
constexpr std::string_view script_node = "publisher_data_statistics_script";
constexpr std::string_view config_node = "data_lab_config";
// Both names are matched exactly and case-sensitively against the document's features, so
// `force_spark_validation` in lower case has no effect.
constexpr std::string_view force_spark_validation_feature = "FORCE_SPARK_VALIDATION";
constexpr std::string_view drop_invalid_rows_feature = "DROP_INVALID_ROWS";

// The state a compile entry and its node builder share for one call.
struct CompileContext {
  std::string driver_attestation_id;
  std::string python_attestation_id;
  // Kept apart from `elements` because the element that holds them is built last, after the
  // datasets and the statistics have added theirs.
  std::vector<messages::Permission> publisher_permissions;
  std::vector<messages::ConfigurationElement> elements;
  // The three references are to the compile call's arguments, so a context must not outlive that
  // call.
  const ComputeFields& compute;
  const FeatureSet& features;
  const feature::Requirements& provides;
  std::uint32_t driver_protocol = 0;
  std::uint32_t python_protocol = 0;
};
std::vector<RoomDataset> present_datasets(const CompileContext& context, const Version& version) {
  const auto& compute = context.compute;
  // Dropping rows needs both the version's switch and the document's feature. A version without
  // the switch ignores the feature here instead of refusing it.
  const bool drop_invalid_rows =
      version.switches.has(Switch::DropInvalidRows) && context.features.contains(drop_invalid_rows_feature);
  const auto dataset = [&](DataLabNode node, validation::ValidationConfigV0 rules, bool drop) {
    return RoomDataset{node, feature::data_lab_node_name(node, version.switches.has(Switch::MdcrNodeNames)),
                       std::move(rules), drop};
  };
  // Users come first and unconditionally, so the list is never empty. With OptionalSegments set
  // and only demographics provided it holds Users and Demographics; without the switch it holds
  // Users, Segments and Demographics.
  std::vector<RoomDataset> datasets;
  const bool hashed = compute.matching_id_hashing_algorithm.has_value();
  datasets.push_back(dataset(DataLabNode::Users,
                             version.users_uniqueness == UsersUniqueness::per_column
                                 ? build_users_dataset_validation_v0(compute.matching_id_format, hashed)
                                 : build_users_dataset_validation(compute.matching_id_format, hashed),
                             drop_invalid_rows));
  if (!version.switches.has(Switch::OptionalSegments) ||
      provides_dataset(context.provides, feature::segments_data_flag)) {
    datasets.push_back(dataset(DataLabNode::Segments, build_segments_dataset_validation(), drop_invalid_rows));
  }
  if (provides_dataset(context.provides, feature::demographics_data_flag)) {
    datasets.push_back(dataset(DataLabNode::Demographics, build_demographics_dataset_validation(), drop_invalid_rows));
  }
  if (provides_dataset(context.provides, feature::embeddings_data_flag)) {
    // Embeddings never drop invalid rows.
    datasets.push_back(dataset(DataLabNode::Embeddings,
                               build_embeddings_dataset_validation(
                                   compute.num_embeddings.value, version.switches.has(Switch::NullableEmbeddingsScope)),
                               false));
  }
  return datasets;
}

// The permissions are made from this id, so it has to be the one the generator gives its report
// node. `per_table` gives a different id for each dataset, `shared` ignores `dataset`, and `none`
// means there is no node to grant.
std::optional<std::string> environment_report_node(EnvironmentReport report, std::string_view dataset) {
  switch (report) {
    case EnvironmentReport::none:
      return std::nullopt;
    case EnvironmentReport::per_table:
      return validation::format_table_validation_env_report_node_id(dataset);
    case EnvironmentReport::shared:
      return validation::format_validation_env_report_node_id();
  }
  // Reached only for a value outside the three enumerators, which would otherwise run off the end
  // of a function that must return.
  return std::nullopt;
}

// The publisher's permissions on a dataset: publishing its leaf, running it, and running and
// reading the environment report (when the generator builds one), the check, the report and
// the log of its validation.
std::vector<Permission> dataset_permissions(const RoomDataset& dataset, const Version& version) {
  std::vector<Permission> permissions = {feature::new_leaf_crud_permission(dataset.name),
                                         feature::new_execute_compute_permission(dataset.name)};
  // The run permission gets `node` while it is still intact; the string is moved only in its last
  // use, so the two lines cannot be swapped as they stand.
  const auto run_and_read = [&](std::string node) {
    permissions.push_back(feature::new_execute_compute_permission(node));
    permissions.push_back(feature::new_retrieve_compute_result_permission(std::move(node)));
  };
  // Nothing is granted for `none`, so no permission names a report node that was not built. A
  // dataset then has 2 + 3 * 2 = 8 permissions, and 10 with a report.
  if (auto report = environment_report_node(version.environment_report, dataset.name)) run_and_read(*report);
  run_and_read(with_suffix(dataset.name, validation::check_suffix));
  run_and_read(validation::format_validation_report_node_id(dataset.name));
  run_and_read(with_suffix(dataset.name, validation::log_suffix));
  return permissions;
}

std::string statistics_config(const std::vector<RoomDataset>& datasets) {
  // The suffix points at a parquet file instead of the folder, which goes with `write_parquet`
  // being set for each dataset's validation below. Change the two together.
  const StatisticsConfig config = statistics_paths(datasets, "/dataset.parquet");
  std::string out;
  serialize_statistics_config(config, out);
  return out;
}

// A non-empty API package edition is the one test for the statistics environment. The extra nodes,
// the API archive and its mount, the run command, the dependencies and the report's permissions
// all hang on it, and a room that answered it differently in one place would refer to nodes it
// does not have.
bool runs_in_statistics_environment(const Version& version) { return !version.api_package_edition.empty(); }

// "publisher_data_statistics": the wrapper script over the configuration, the packages and
// the validated datasets. Run by "python3", after every dataset's validation check; or, in the
// statistics environment, after exactly the nodes it mounts.
void append_statistics_node(std::vector<messages::ConfigurationElement>& elements,
                            const std::vector<RoomDataset>& datasets, const feature::WorkerEnclave& python,
                            const Version& version) {
  const bool in_environment = runs_in_statistics_environment(version);
  const std::string script_file = "publisher_data_statistics.py";
  messages::ContainerConfiguration container{.command = {"python3", "/input/" + script_file},
                                             .mounts = {{script_file, std::string(script_node)},
                                                        {"datalab_config.json", std::string(config_node)},
                                                        {"lumq_media_dcr.tar.gz", std::string(package_node)}},
                                             .output_path = "/output",
                                             .include_logs_on_error = true,
                                             .include_logs_on_success = true};
  if (in_environment) container.mounts.push_back({"lumq_media_dcr_api.tar.gz", std::string(api_package_node)});
  for (const RoomDataset& dataset : datasets) {
    container.mounts.push_back({dataset.name, with_suffix(dataset.name, validation::validation_suffix)});
  }
  std::vector<std::string> dependencies;
  // All mounts must be in place by now, because the run command and the dependencies are both
  // taken from them; a mount added later would have no matching dependency. The plain command set
  // above is replaced.
  if (in_environment) {
    container.command = feature::python_environment_run_command(statistics_environment, statistics_environment,
                                                                script_file, container.mounts);
    for (const messages::MountPoint& mount : container.mounts) dependencies.push_back(mount.dependency);
  } else {
    // The list is written out here because it holds more than the mounts: the checks are waited
    // for but not mounted. For two datasets that is three fixed nodes, two validated tables and
    // two checks, 7 in all.
    dependencies = {std::string(config_node), std::string(script_node), std::string(package_node)};
    for (const RoomDataset& dataset : datasets) {
      dependencies.push_back(with_suffix(dataset.name, validation::validation_suffix));
    }
    for (const RoomDataset& dataset : datasets) {
      dependencies.push_back(with_suffix(dataset.name, validation::check_suffix));
    }
  }
  // The name ignores MdcrNodeNames, and statistics_and_room_permissions builds it the same way. If
  // the two differed, the publisher's permissions would name a node the room lacks.
  const std::string name = feature::data_lab_node_name(DataLabNode::Statistics, false);
  feature::append_container_element(elements, name, name, std::move(container), std::move(dependencies), python);
}

// Appends `permissions` to the publisher's, in their order.
void extend_publisher_permissions(CompileContext& context, std::vector<Permission> permissions) {
  context.publisher_permissions.insert(context.publisher_permissions.end(),
                                       std::make_move_iterator(permissions.begin()),
                                       std::make_move_iterator(permissions.end()));
}

// The nodes before the attestation specifications: in the statistics environment its five
// nodes first; the package archive; the API package's archive with the environment.
void add_package_nodes(CompileContext& context, const Version& version) {
  // The nodes below refer to the driver by its attestation id, although the specification itself
  // is appended later, by add_package_statistics_nodes.
  const feature::WorkerEnclave driver{context.driver_attestation_id, context.driver_protocol};
  const bool in_environment = runs_in_statistics_environment(version);
  if (in_environment) {
    feature::add_python_environment_nodes(context.elements,
                                          {.name = statistics_environment,
                                           .requirements = statistics_requirements,
                                           .static_content = driver,
                                           .python = {context.python_attestation_id, context.python_protocol},
                                           .minimum_container_memory_size = std::nullopt,
                                           .extra_chunk_cache_size_to_available_memory_ratio = std::nullopt});
    feature::add_env_activation_script_node(statistics_environment, context.elements, driver);
  }
  // The node id is fixed for each package while the version row's edition selects the content, so
  // mounts and dependencies need no change when an edition does.
  const auto add_archive = [&](std::string_view node, std::string_view edition) {
    feature::append_static_content_element(context.elements, std::string(node), std::string(node),
                                           feature::package_archive(edition), driver);
  };
  add_archive(package_node, version.package_edition);
  if (in_environment) add_archive(api_package_node, version.api_package_edition);
}

// Appends everything between the package nodes and the publisher's user permission: the
// attestation specifications, the datasets, the statistics nodes and the authentication
// method; fills the publisher's permissions.
void add_package_statistics_nodes(CompileContext& context, const Version& version) {
  const validation::Enclaves enclaves{.static_content = {context.driver_attestation_id, context.driver_protocol},
                                      .python = {context.python_attestation_id, context.python_protocol}};
  // Unlike dropping rows, this depends on the feature alone, with no version switch, and applies
  // to each dataset, embeddings included.
  const bool force_spark = context.features.contains(force_spark_validation_feature);
  auto& elements = context.elements;
  elements.push_back(feature::attestation_specification_element(context.compute.driver_enclave_specification));
  elements.push_back(feature::attestation_specification_element(context.compute.python_enclave_specification));

  const std::vector<RoomDataset> datasets = present_datasets(context, version);
  for (const RoomDataset& dataset : datasets) {
    // `leaf` and `node` refer into `elements`, which build_validation_nodes extends and may
    // reallocate, so neither may be used after that call.
    messages::ConfigurationElement& leaf = elements.emplace_back();
    leaf.id = dataset.name;
    auto& node = leaf.element.emplace<messages::ComputeNode>();
    node.node_name = dataset.name;
    node.node.emplace<messages::ComputeNodeLeaf>().is_required = true;
    validation::build_validation_nodes(
        version.validation_generator,
        {.table_name = dataset.name,
         .input = dataset.name,
         .rules = dataset.rules,
         .enclaves = enclaves,
         .flags = {.write_parquet = true, .force_spark = force_spark, .drop_invalid_rows = dataset.drop_invalid_rows}},
        elements);
    extend_publisher_permissions(context, dataset_permissions(dataset, version));
  }

  feature::append_static_content_element(elements, std::string(script_node), std::string(script_node),
                                         resources::get(version.statistics_script), enclaves.static_content);
  feature::append_static_content_element(elements, std::string(config_node), std::string(config_node),
                                         statistics_config(datasets), enclaves.static_content);
  append_statistics_node(elements, datasets, enclaves.python, version);

  // Left empty outside the environment, which makes statistics_and_room_permissions leave out the
  // report's two permissions.
  std::optional<std::string> environment_report;
  if (runs_in_statistics_environment(version)) {
    environment_report = feature::format_env_report_node_name(statistics_environment);
  }
  extend_publisher_permissions(context, statistics_and_room_permissions(environment_report));
  elements.push_back(authentication_method_element(context.compute.authentication_root_certificate_pem));
}

}  // namespace

messages::DataRoom compile_package_statistics(const ComputeFields& compute, const FeatureSet& features,
                                              const feature::Requirements& provides, const Version& version) {
  // The attestation ids are derived once here because the archives, the validation nodes and the
  // statistics all refer to the enclaves by them.
  CompileContext context{
      .driver_attestation_id = feature::attestation_specification_element_id(compute.driver_enclave_specification.id),
      .python_attestation_id = feature::attestation_specification_element_id(compute.python_enclave_specification.id),
      .publisher_permissions = {},
      .elements = {},
      .compute = compute,
      .features = features,
      .provides = provides,
      .driver_protocol = compute.driver_enclave_specification.worker_protocol,
      .python_protocol = compute.python_enclave_specification.worker_protocol};
  // Package nodes have to go in before the specifications to keep the room's element order. The
  // permission element waits for both calls, since the second one fills the list that is moved
  // into it.
  add_package_nodes(context, version);
  add_package_statistics_nodes(context, version);
  context.elements.push_back(
      publisher_permission_element(compute.publisher_email, std::move(context.publisher_permissions)));
  return data_lab_room(compute.id, compute.name, std::move(context.elements));
}

}  // namespace tessel::data_lab
