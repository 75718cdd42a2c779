#pragma once

#include <string>
#include <utility>

#include "tessel/data_science/node_compiler/arms.hpp"
#include "tessel/data_science/node_compiler/matching_config.hpp"
#include "tessel/data_science/node_compiler/node_ids.hpp"
#include "tessel/feature/name_check.hpp"
#include "tessel/json/json.hpp"
#include "tessel/messages/object_store_configurations.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/resources/resources.hpp"

namespace tessel::data_science {
namespace {

constexpr std::string_view match_script_resource = "data_science/v4/match.py";
constexpr std::string_view match_filter_script_resource = "data_science/v4/match_filter.py";

inline messages::ObjectStoreProvider provider_of(S3Provider provider) {
  return provider == S3Provider::Gcs ? messages::ObjectStoreProvider::GoogleCloudStorage
                                     : messages::ObjectStoreProvider::AwsS3;
}

// The output id of the node `id`; its extra ids are not used.
template <int F>
std::string output_id_of(const NodeScope<F>& scope, std::string_view id) {
  return compute_node_ids(require_node(scope.nodes, id)).output_id;
}

}  // namespace

// One element that uploads the upload dependency's output (all files, zipped, before v11).
template <int F>
void compile_kind(const Node<F>& node, const S3SinkComputationNode& sink, const NodeScope<F>& scope) {
  std::string credentials_id = output_id_of(scope, sink.credentials_dependency_id);
  std::string upload_id = output_id_of(scope, sink.upload_dependency_id);
  messages::ObjectUploadConfiguration upload = messages::s3_sink_configuration(
      sink.endpoint, sink.region, provider_of(sink.s3_provider), upload_id, credentials_id);
  if (!scope.s3_sink_selects_all_files) upload.uploads.front().format = {};
  std::string config = proto::encode_length_delimited(upload);
  const feature::WorkerEnclave enclave = find_enclave(scope.protocols, sink.specification_id);
  feature::append_worker_element(scope.elements, node.id, node.name, std::move(config),
                                 {std::move(credentials_id), std::move(upload_id)},
                                 messages::ComputeNodeOutputFormat::Raw, enclave);
}

// The match configuration and script, the container that joins the dependencies
// ("<id>_match_node", what dependents read), the filter script and the container that
// publishes everything but the joined rows (named after the node).
template <int F>
void compile_kind(const Node<F>& node, const MatchingComputationNode& match, const NodeScope<F>& scope) {
  messages::ContainerConfiguration container{.command = {"python3", "/input/match.py"},
                                             .output_path = "/output",
                                             .include_logs_on_error = match.enable_logs_on_error,
                                             .include_logs_on_success = match.enable_logs_on_success};
  std::vector<std::string> dependencies;
  std::vector<std::string> dependency_paths;
  for (const std::string& dependency_id : match.dependencies) {
    const Node<F>& dependency = require_node(scope.nodes, dependency_id);
    feature::check_path_name(dependency.name);
    std::string output_id = add_dependency_ids(compute_node_ids(dependency), dependencies);
    dependency_paths.push_back(dependency.name);
    container.mounts.push_back({.path = dependency.name, .dependency = std::move(output_id)});
  }
  const feature::WorkerEnclave static_content = find_enclave(scope.protocols, match.static_content_specification_id);
  MatchingComputeNodeConfig config = parse_matching_node_config(match);
  config.dependency_paths = std::move(dependency_paths);

  const std::string config_id = node.id + "_matching_config";
  feature::append_static_content_element(scope.elements, config_id, config_id, json::write(config), static_content);
  dependencies.push_back(config_id);
  container.mounts.push_back({.path = "matching_node_config.json", .dependency = config_id});

  const std::string script_id = node.id + "_script";
  feature::append_static_content_element(scope.elements, script_id, script_id,
                                         std::string(resources::get(match_script_resource)), static_content);
  dependencies.push_back(script_id);
  container.mounts.push_back({.path = "match.py", .dependency = script_id});
  feature::check_mounts(container.mounts, {config_id, script_id});

  const feature::WorkerEnclave worker = find_enclave(scope.protocols, match.specification_id);
  const std::string match_node_id = node.id + "_match_node";
  feature::append_container_element(scope.elements, match_node_id, match_node_id, std::move(container),
                                    std::move(dependencies), worker);

  const std::string filter_script_id = node.id + "_match_filter_script";
  feature::append_static_content_element(scope.elements, filter_script_id, filter_script_id,
                                         std::string(resources::get(match_filter_script_resource)), static_content);
  feature::append_container_element(scope.elements, node.id + "_match_filter_node", node.name,
                                    {.command = {"python3", "/input/match_filter.py"},
                                     .mounts = {{.path = "match_results", .dependency = match_node_id},
                                                {.path = "match_filter.py", .dependency = filter_script_id}},
                                     .output_path = "/output",
                                     .include_logs_on_error = match.enable_logs_on_error,
                                     .include_logs_on_success = match.enable_logs_on_success},
                                    {match_node_id, filter_script_id}, worker);
}

}  // namespace tessel::data_science
