/*
 * Upgrades v8 rooms to v9, converting nodes from family V6 to V9. Overloads of convert_computation
 * rebuild the records whose shape differs, and a template passes the others through unchanged.
 * upgrade_node_v6_to_v9 applies them to a node and serves both the configuration and the commits.
 */
#include "tessel/data_science/v9/upgrade.hpp"

#include <utility>
#include <variant>

#include "tessel/data_science/upgrade/room_conversion.hpp"

namespace tessel::data_science::v9 {
namespace {

// Any language other than R becomes Python with default options.
ScriptingLanguageV9 convert_language(ScriptingLanguage language) {
  if (language == ScriptingLanguage::R) return RLanguage{};
  return PythonOptions{};
}

// The braces fill the V9 record by position, so this order must follow its field order.
ScriptingComputationNodeV9 convert_computation(ScriptingComputationNode from) {
  return {std::move(from.static_content_specification_id),
          std::move(from.scripting_specification_id),
          convert_language(from.scripting_language),
          std::move(from.output),
          std::move(from.main_script),
          std::move(from.additional_scripts),
          std::move(from.dependencies),
          from.enable_logs_on_error,
          from.enable_logs_on_success,
          from.minimum_container_memory_size,
          from.extra_chunk_cache_size_to_available_memory_ratio};
}

// Only an AwsConfig kind converts; std::get throws std::bad_variant_access on any other
// alternative.
ImportConnectorNodeV9 convert_computation(ImportConnectorNode from) {
  return {ImportConnectorKind(std::get<AwsConfig>(std::move(from.kind))), std::move(from.credentials_dependency),
          std::move(from.specification_id)};
}

ExportConnectorNodeV9 convert_computation(ExportConnectorNode from) {
  // The old credentials dependency becomes alternative 0 of the V9 variant, chosen by index and
  // not by type.
  return {ExportConnectorKind(std::get<AwsConfig>(std::move(from.kind))),
          ExportCredentialsDependency(std::in_place_index<0>, std::move(from.credentials_dependency)),
          std::move(from.specification_id), std::move(from.dependency)};
}

// The records that both families share.
template <class Computation>
Computation convert_computation(Computation same) {
  // Overload resolution prefers the exact non-template overloads above, so a record lands here
  // only if none of them takes its type.
  return same;
}

RoomConfiguration<9> convert_configuration(RoomConfiguration<8> from) {
  RoomConfiguration<9> to;
  // The three flags are carried over by hand, and read before `from` is moved away below.
  to.enable_allow_empty_files_in_validation = from.enable_allow_empty_files_in_validation;
  to.enable_airlock = from.enable_airlock;
  to.enable_force_spark_validation = from.enable_force_spark_validation;
  move_common_configuration(std::move(from), to, upgrade_node_v6_to_v9);
  return to;
}

}  // namespace

NodeV9 upgrade_node_v6_to_v9(NodeV6 node) {
  // The generic lambda lets overload resolution pick the conversion for each record type; the
  // overloads must stay declared above it.
  return convert_node<9>(std::move(node), [](auto record) { return convert_computation(std::move(record)); });
}

Commit<9> upgrade_commit_v8_to_v9(Commit<8> commit) {
  return convert_commit<9>(std::move(commit), upgrade_node_v6_to_v9);
}

Room<9> upgrade_data_room_v8_to_v9(Room<8> room) {
  return convert_room<9>(std::move(room), convert_configuration, upgrade_commit_v8_to_v9);
}

}  // namespace tessel::data_science::v9
