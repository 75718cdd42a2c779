#pragma once

#include <concepts>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/data_science/shared/compile_context.hpp"
#include "tessel/data_science/shared/node_compiler/node_compiler.hpp"
#include "tessel/data_science/shared/node_compiler/node_scope.hpp"
#include "tessel/data_science/shared/node_compiler/participant_permissions.hpp"
#include "tessel/data_science/shared/version_table.hpp"
#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/user_permission.hpp"

// What one document version gives the data science engine (engine/). The engine writes
// the room, configuration and commit compilers and the two verifiers once over a traits
// type: the version's choices and its node compiler and permission builder. The traits of
// every version, VersionTraits<V>, are read from its row of versions.def; the engine's
// tests give it a stand-in of their own.
namespace tessel::data_science {

// The traits of document version V: its row, the node compiler of its node family and the
// permission builder with the row's place for the validation permissions.
template <int V>
struct VersionTraits {
  static constexpr int version = V;
  static constexpr const VersionRow& row = version_row(V);
  static constexpr ValidationGenerator validation_generator = row.validation_generator;
  static constexpr ValidationDriverProtocol validation_driver_protocol = row.validation_driver_protocol;
  static constexpr bool refuse_dropping_invalid_rows = row.refuse_dropping_invalid_rows;
  static constexpr std::string_view snowflake_import_refusal = row.snowflake_import_refusal;
  static constexpr bool s3_sink_selects_all_files = row.s3_sink_selects_all_files;
  static constexpr SingleZipFileName dataset_sink_single_file = row.dataset_sink_single_file;

  static void compile_node(const Node<node_family(V)>& node, const NodeScope<node_family(V)>& scope) {
    compile_family_node(node, scope);
  }

  static void build_user_permission_element(const Participant& participant, std::vector<messages::Permission> base,
                                            Elements& elements, const NodeMap<node_family(V)>& nodes) {
    data_science::build_user_permission_element(participant, std::move(base), elements, nodes,
                                                row.validation_permission_place);
  }
};

template <class T>
concept DocumentVersionTraits = requires(const Node<node_family(T::version)>& node,
                                         const NodeScope<node_family(T::version)>& scope,
                                         const Participant& participant, std::vector<messages::Permission> base,
                                         std::vector<messages::ConfigurationElement>& elements,
                                         const NodeMap<node_family(T::version)>& nodes) {
  { T::version } -> std::convertible_to<int>;
  { T::validation_generator } -> std::convertible_to<ValidationGenerator>;
  { T::validation_driver_protocol } -> std::convertible_to<ValidationDriverProtocol>;
  { T::refuse_dropping_invalid_rows } -> std::convertible_to<bool>;
  { T::snowflake_import_refusal } -> std::convertible_to<std::string_view>;
  { T::s3_sink_selects_all_files } -> std::convertible_to<bool>;
  { T::dataset_sink_single_file } -> std::convertible_to<SingleZipFileName>;
  T::compile_node(node, scope);
  T::build_user_permission_element(participant, std::move(base), elements, nodes);
};

// The scope in which version `Traits` compiles one node: the version's own choices and the
// configuration's switches `options` (the defaults for a commit's node).
template <DocumentVersionTraits Traits, int F = node_family(Traits::version)>
NodeScope<F> version_node_scope(std::vector<messages::ConfigurationElement>& elements,
                                const EnclaveSpecificationMap& protocols, const NodeMap<F>& nodes,
                                NodeCompileOptions options) {
  return {elements,
          protocols,
          nodes,
          options,
          Traits::validation_generator,
          Traits::validation_driver_protocol,
          Traits::refuse_dropping_invalid_rows,
          Traits::snowflake_import_refusal,
          Traits::s3_sink_selects_all_files,
          Traits::dataset_sink_single_file};
}

}  // namespace tessel::data_science
