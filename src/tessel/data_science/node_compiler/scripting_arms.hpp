#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "tessel/data_science/node_compiler/arms.hpp"
#include "tessel/data_science/node_compiler/node_ids.hpp"
#include "tessel/error.hpp"
#include "tessel/feature/float_range.hpp"
#include "tessel/feature/name_check.hpp"
#include "tessel/feature/naming.hpp"
#include "tessel/feature/python_environment.hpp"
#include "tessel/messages/synthetic_data_configuration.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/resources/resources.hpp"

namespace tessel::data_science {
namespace {

// Imports the user's program, mounted as "__main_script.py", inside the platform's error
// guard.
constexpr std::string_view python_wrapper_resource = "data_science/v4/script_wrapper.py";

struct Interpreter {
  const char* command;
  const char* script_file;
};

inline Interpreter interpreter_of(ScriptingLanguage language) {
  return language == ScriptingLanguage::Python ? Interpreter{"python", "script.py"}
                                               : Interpreter{"Rscript", "script.R"};
}

// The generator's type codes, which differ from the order of the document's values.
inline messages::PrimitiveType primitive_type_of(ColumnDataType type) {
  switch (type) {
    case ColumnDataType::Integer:
      return messages::PrimitiveType::INT64;
    case ColumnDataType::String:
      return messages::PrimitiveType::STRING;
    case ColumnDataType::Float:
      break;
  }
  return messages::PrimitiveType::FLOAT64;
}

inline messages::SyntheticDataConfiguration synthetic_data_configuration(
    const SyntheticDataComputationNode& synthetic) {
  feature::check_float_range("epsilon", synthetic.epsilon);
  messages::SyntheticDataConfiguration configuration{
      .output_original_data_statistics = synthetic.output_original_data_statistics, .epsilon = synthetic.epsilon};
  for (const SyntheticNodeColumn& column : synthetic.columns) {
    if (!column.should_mask_column) continue;
    configuration.columns.push_back(
        {.index = column.index,
         .column_type = messages::ColumnType{.primitiveType = primitive_type_of(column.data_format.data_type),
                                             .nullable = column.data_format.is_nullable},
         .mask = messages::ColumnMask{.format = static_cast<std::int32_t>(column.mask_type)}});
  }
  return configuration;
}

// How a scripting node runs its main script: the language, and for Python the environment
// node whose virtual environment it runs in, if any.
struct ScriptRun {
  ScriptingLanguage language;
  std::optional<std::string_view> environment{};
};

inline ScriptRun script_run(const ScriptingComputationNode& scripting) { return {scripting.scripting_language}; }

inline ScriptRun script_run(const ScriptingComputationNodeV9& scripting) {
  const auto* python = std::get_if<PythonOptions>(&scripting.scripting_language);
  if (python == nullptr) return {ScriptingLanguage::R};
  return {ScriptingLanguage::Python, python->custom_virtual_environment_id};
}

// One static content element per script (a Python program behind the wrapper) and the
// container that runs the interpreter over them and the dependencies' outputs; inside a
// custom environment, the container runs the environment's activation script instead.
template <int F, class Language>
void compile_scripting(const Node<F>& node, const ScriptingComputationNodeOf<Language>& scripting,
                       const NodeScope<F>& scope) {
  const feature::WorkerEnclave static_content =
      find_enclave(scope.protocols, scripting.static_content_specification_id);
  const ScriptRun run = script_run(scripting);
  const bool python = run.language == ScriptingLanguage::Python;
  const Interpreter interpreter = interpreter_of(run.language);
  const std::string main_id = node.id + "_main_script";
  const std::string wrapped_id = node.id + "_main_script_wrapped";

  std::vector<std::string> dependencies{main_id};
  std::vector<messages::MountPoint> mounts{{.path = interpreter.script_file, .dependency = main_id}};
  for (std::size_t index = 0; index < scripting.additional_scripts.size(); ++index) {
    const Script& script = scripting.additional_scripts[index];
    feature::check_path_name(script.name);
    std::string id = node.id + "_script_" + std::to_string(index);
    feature::append_static_content_element(scope.elements, id, script.name, script.content, static_content);
    mounts.push_back({.path = "code/" + script.name, .dependency = id});
    dependencies.push_back(std::move(id));
  }
  if (python) {
    feature::append_static_content_element(scope.elements, main_id, scripting.main_script.name,
                                           std::string(resources::get(python_wrapper_resource)), static_content);
    feature::append_static_content_element(scope.elements, wrapped_id, scripting.main_script.name + "_wrapped",
                                           scripting.main_script.content, static_content);
  } else {
    feature::append_static_content_element(scope.elements, main_id, scripting.main_script.name,
                                           scripting.main_script.content, static_content);
  }

  for (const std::string& dependency_id : scripting.dependencies) {
    const auto dependency = scope.nodes.find(dependency_id);
    if (dependency == scope.nodes.end()) throw CompileError("Node not found");
    feature::check_path_name(dependency->second.name);
    std::string output_id = add_dependency_ids(compute_node_ids(dependency->second), dependencies);
    mounts.push_back({.path = dependency->second.name, .dependency = std::move(output_id)});
  }
  std::vector<std::string> command{interpreter.command, std::string("/input/") + interpreter.script_file};
  if (python) {
    dependencies.push_back(wrapped_id);
    mounts.push_back({.path = "__main_script.py", .dependency = wrapped_id});
  }
  if (run.environment) {
    const std::string_view environment = *run.environment;
    command = feature::python_environment_run_command(environment, environment, interpreter.script_file, mounts);
    const std::string environment_id = feature::suffixed_node_name(environment, feature::env_create_suffix);
    const std::string activation_id = feature::suffixed_node_name(environment, feature::env_activation_script_suffix);
    dependencies.insert(dependencies.end(), {environment_id, activation_id});
    feature::check_mounts(mounts, {main_id, wrapped_id, environment_id, activation_id});
  } else {
    feature::check_mounts(mounts, {main_id, wrapped_id});
  }

  feature::check_float_range("extraChunkCacheSizeToAvailableMemoryRatio",
                             scripting.extra_chunk_cache_size_to_available_memory_ratio);
  messages::ContainerConfiguration container{
      .command = std::move(command),
      .mounts = std::move(mounts),
      .output_path = "/output",
      .include_logs_on_error = scripting.enable_logs_on_error,
      .include_logs_on_success = scripting.enable_logs_on_success,
      .minimum_container_memory_size = scripting.minimum_container_memory_size,
      .extra_chunk_cache_size_to_available_memory_ratio = scripting.extra_chunk_cache_size_to_available_memory_ratio,
      .extra_settings = scope.container_extension};
  const feature::WorkerEnclave worker = find_enclave(scope.protocols, scripting.scripting_specification_id);
  feature::append_container_element(scope.elements, node.id + "_container", node.name, std::move(container),
                                    std::move(dependencies), worker);
}

}  // namespace

template <int F>
void compile_kind(const Node<F>& node, const ScriptingComputationNode& scripting, const NodeScope<F>& scope) {
  compile_scripting(node, scripting, scope);
}

template <int F>
void compile_kind(const Node<F>& node, const ScriptingComputationNodeV9& scripting, const NodeScope<F>& scope) {
  compile_scripting(node, scripting, scope);
}

// The generator's configuration as a file, and the container that runs
// "generate-synth-data" on it and on the dependency's output.
template <int F>
void compile_kind(const Node<F>& node, const SyntheticDataComputationNode& synthetic, const NodeScope<F>& scope) {
  const feature::WorkerEnclave static_content =
      find_enclave(scope.protocols, synthetic.static_content_specification_id);
  const std::string configuration_id = node.id + "_configuration";
  feature::append_static_content_element(scope.elements, configuration_id, node.name + "_configuration",
                                         proto::encode_length_delimited(synthetic_data_configuration(synthetic)),
                                         static_content);
  std::vector<std::string> dependencies{configuration_id};
  const feature::WorkerEnclave worker = find_enclave(scope.protocols, synthetic.synth_specification_id);
  std::string input_id =
      add_dependency_ids(compute_node_ids(require_node(scope.nodes, synthetic.dependency)), dependencies);
  messages::ContainerConfiguration container{.command = {"generate-synth-data"},
                                             .mounts = {{.path = "config", .dependency = configuration_id},
                                                        {.path = "input", .dependency = std::move(input_id)}},
                                             .output_path = "/output",
                                             .include_logs_on_error = synthetic.enable_logs_on_error,
                                             .include_logs_on_success = synthetic.enable_logs_on_success};
  feature::append_container_element(scope.elements, node.id + "_container", node.name, std::move(container),
                                    std::move(dependencies), worker);
}

}  // namespace tessel::data_science
