#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tessel/data_science/node_compiler/arms.hpp"
#include "tessel/data_science/node_compiler/node_ids.hpp"
#include "tessel/feature/name_check.hpp"

namespace tessel::data_science {
template <int F>
void compile_kind(const Node<F>& node, const SqlComputationNode& sql, const NodeScope<F>& scope) {
  // Most SQL nodes read one table, whose mapping needs no list.
  ResolvedTableMapping only;
  std::vector<ResolvedTableMapping> listed;
  std::span<ResolvedTableMapping> mappings;
  if (sql.dependencies.size() == 1) {
    only = resolve_table_mapping(sql.dependencies.front(), scope.nodes);
    mappings = {&only, 1};
  } else {
    listed = resolve_table_mappings(sql.dependencies, scope.nodes);
    mappings = listed;
  }
  const feature::WorkerEnclave enclave = find_enclave(scope.protocols, sql.specification_id);
  std::optional<messages::PrivacySettings> privacy;
  if (sql.privacy_filter)
    privacy = messages::PrivacySettings{.minAggregationGroupSize = sql.privacy_filter->minimum_rows_count};
  std::string configuration = encode_sql_computation_worker_config(sql.statement, privacy, mappings);
  // The ids are done with once encoded: the dependencies take them over.
  std::size_t count = 0;
  for (const ResolvedTableMapping& mapping : mappings) count += 1 + (mapping.additional_id ? 1 : 0);
  std::vector<std::string> dependencies;
  dependencies.reserve(count);
  for (ResolvedTableMapping& mapping : mappings) {
    dependencies.push_back(std::move(mapping.main_id));
    if (mapping.additional_id) dependencies.push_back(std::move(*mapping.additional_id));
  }
  feature::append_worker_element(scope.elements, node.id, node.name, std::move(configuration), std::move(dependencies),
                                 messages::ComputeNodeOutputFormat::Zip, enclave);
}

// A static content element holding the SQL configuration as a file, and a container that
// runs "run-sql-worker" on it and on the mapped tables.
template <int F>
void compile_kind(const Node<F>& node, const SqliteComputationNode& sqlite, const NodeScope<F>& scope) {
  const feature::WorkerEnclave static_content = find_enclave(scope.protocols, sqlite.static_content_specification_id);
  const std::vector<ResolvedTableMapping> mappings = resolve_table_mappings(sqlite.dependencies, scope.nodes);
  const std::string configuration_id = node.id + "_configuration";
  const std::string configuration_name = node.name + "_configuration";
  feature::append_static_content_element(scope.elements, configuration_id, configuration_name,
                                         encode_sql_computation_worker_config(sqlite.statement, std::nullopt, mappings),
                                         static_content);

  const feature::WorkerEnclave worker = find_enclave(scope.protocols, sqlite.sqlite_specification_id);
  messages::ContainerConfiguration container{.command = {"run-sql-worker"},
                                             .output_path = "/output",
                                             .include_logs_on_error = sqlite.enable_logs_on_error,
                                             .include_logs_on_success = sqlite.enable_logs_on_success,
                                             .minimum_container_memory_size = 2147483648,
                                             .extra_chunk_cache_size_to_available_memory_ratio = 1.0f};
  std::vector<std::string> dependencies;
  for (const ResolvedTableMapping& mapping : mappings) {
    const std::string& table_node_name = scope.nodes.find(mapping.node_id)->second.name;
    feature::check_argument_name(table_node_name);
    container.command.insert(container.command.end(), {"--input", table_node_name});
    container.mounts.push_back({.path = table_node_name, .dependency = mapping.main_id});
    dependencies.push_back(mapping.main_id);
  }
  feature::check_argument_name(configuration_name);
  container.mounts.push_back({.path = configuration_name, .dependency = configuration_id});
  container.command.insert(container.command.end(), {"--config", configuration_name});
  feature::check_mounts(container.mounts, {configuration_id});
  dependencies.push_back(configuration_id);
  for (const ResolvedTableMapping& mapping : mappings) {
    if (mapping.additional_id) dependencies.push_back(*mapping.additional_id);
  }
  feature::append_container_element(scope.elements, node.id + "_container", node.name, std::move(container),
                                    std::move(dependencies), worker);
}

}  // namespace tessel::data_science
