#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/data_science/node_compiler/arms.hpp"
#include "tessel/data_science/node_compiler/node_compiler.hpp"
#include "tessel/feature/name_check.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/json/json.hpp"
#include "tessel/resources/resources.hpp"

namespace tessel::data_science {
namespace {

// The enclave specification whose static content nodes serve the environment's and the
// import's files; a room with a Snowflake import declares it.
constexpr std::string_view driver_specification_id = "quarlex.driver";
constexpr std::string_view environment_id = snowflake_environment_id;
constexpr std::string_view requirements_resource = "data_science/v14/snowflake_requirements.txt";
constexpr std::string_view import_program_resource = "data_science/v14/snowflake_import.py";
constexpr std::string_view schema_module_resource = "data_science/v14/compute_sql_pb2.py";

// The file "snowflake-config" that the import program reads, its keys in sorted order.
struct SnowflakeImportSettings {
  std::string credentials_dependency;  // the credentials node's output id, a file under /input
  std::string database_name;
  std::string schema_name;
  std::string stage_name;
  std::string table_name;
  std::string warehouse_name;
};

constexpr auto describe(json::Type<SnowflakeImportSettings>) {
  using T = SnowflakeImportSettings;
  return json::record("SnowflakeImportSettings", json::field("credentialsDependency", &T::credentials_dependency),
                      json::field("databaseName", &T::database_name), json::field("schemaName", &T::schema_name),
                      json::field("stageName", &T::stage_name), json::field("tableName", &T::table_name),
                      json::field("warehouseName", &T::warehouse_name));
}

template <int F>
Node<F> computation_node(std::string id, std::string name, ComputationNodeKind<F> kind) {
  return {.id = std::move(id), .name = std::move(name), .kind = ComputationNode<F>{.kind = std::move(kind)}};
}

// The environment with the Snowflake connector package, its files on the driver specification.
template <int F>
Node<F> environment_node(std::string_view specification_id) {
  return computation_node<F>(std::string(environment_id), std::string(environment_id),
                             EnvironmentComputationNode{PythonEnvironmentComputationNode{
                                 .static_content_specification_id = std::string(driver_specification_id),
                                 .scripting_specification_id = std::string(specification_id),
                                 .requirements_txt_content = std::string(resources::get(requirements_resource)),
                                 .minimum_container_memory_size = std::nullopt,
                                 .extra_chunk_cache_size_to_available_memory_ratio = std::nullopt}});
}

// The Python node, named as the import, that runs the import program in that environment
// over the credentials node's output. The program reads the credentials from "/input/" and
// the id it is given, which therefore must stay inside that folder.
template <int F>
Node<F> import_script_node(const Node<F>& node, const SnowflakeConfig& snowflake, std::string credentials,
                           std::string_view specification_id) {
  feature::check_path_name(credentials);
  std::string settings = json::write(SnowflakeImportSettings{.credentials_dependency = credentials,
                                                             .database_name = snowflake.database_name,
                                                             .schema_name = snowflake.schema_name,
                                                             .stage_name = snowflake.stage_name,
                                                             .table_name = snowflake.table_name,
                                                             .warehouse_name = snowflake.warehouse_name});
  return computation_node<F>(
      node.id, node.name,
      ScriptingComputationNodeV9{
          .static_content_specification_id = std::string(driver_specification_id),
          .scripting_specification_id = std::string(specification_id),
          .scripting_language = PythonOptions{.custom_virtual_environment_id = std::string(environment_id)},
          .output = "/output",
          .main_script = {.name = "snowflake_import", .content = std::string(resources::get(import_program_resource))},
          .additional_scripts = {{.name = "snowflake-config", .content = std::move(settings)},
                                 {.name = "compute_sql_pb2.py",
                                  .content = std::string(resources::get(schema_module_resource))}},
          .dependencies = {std::move(credentials)},
          .enable_logs_on_error = true,
          .enable_logs_on_success = false,
          .minimum_container_memory_size = std::nullopt,
          .extra_chunk_cache_size_to_available_memory_ratio = std::nullopt});
}

}  // namespace

template <int F>
void compile_snowflake_import(const Node<F>& node, const SnowflakeConfig& snowflake, std::string credentials,
                              std::string_view specification_id, const NodeScope<F>& scope) {
  NodeScope<F> inner = scope;
  inner.container_extension.reset();
  compile_family_node(environment_node<F>(specification_id), inner);
  inner.container_extension = messages::ContainerExtraSettings{.settings = messages::EnvironmentCreationSettings{}};
  compile_family_node(import_script_node(node, snowflake, std::move(credentials), specification_id), inner);
}

}  // namespace tessel::data_science
