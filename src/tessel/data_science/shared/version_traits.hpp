#pragma once

#include <concepts>
#include <string_view>
#include <vector>

#include "tessel/data_science/shared/compile_context.hpp"
#include "tessel/data_science/shared/node_compiler/node_scope.hpp"
#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/user_permission.hpp"

// What one document version gives the data science engine (engine/). The engine writes
// the room, configuration and commit compilers and the two verifiers once; a version
// supplies its traits, a struct of static members. A version that changes little inherits
// the traits of the one before and declares only what differs (v5/traits.hpp):
//
//   template <>
//   struct VersionTraits<4> {
//     static constexpr int version = 4;
//
//     // The generator of a table leaf's validation elements.
//     static constexpr ValidationGenerator validation_generator = ...;
//     // The protocol of its driver nodes (node_scope.hpp).
//     static constexpr ValidationDriverProtocol validation_driver_protocol = ...;
//     // Whether a table leaf refuses `dropInvalidRows: true`.
//     static constexpr bool refuse_dropping_invalid_rows = ...;
//     // The text of the refusal of a Snowflake import, empty where they compile.
//     static constexpr std::string_view snowflake_import_refusal = ...;
//     // Whether an S3 sink's upload entry selects all files, zipped, or has no selection.
//     static constexpr bool s3_sink_selects_all_files = ...;
//     // How a dataset sink names the one file it takes of a zip input.
//     static constexpr SingleZipFileName dataset_sink_single_file = ...;
//
//     // Appends the elements of one node to `scope.elements`; the scope carries the
//     // version's validation generator and the configuration's switches (a commit's node
//     // compiles with the defaults). Throws CompileError.
//     static void compile_node(const Node<2>& node, const NodeScope<2>& scope);
//
//     // Appends the element "participant_<user>" (user_permission_element): the base
//     // list first, then the permissions of the participant's roles. Throws CompileError.
//     static void build_user_permission_element(const Participant& participant,
//                                               std::vector<messages::Permission> base,
//                                               std::vector<messages::ConfigurationElement>& elements,
//                                               const NodeMap<2>& nodes);
//   };
//
// The node compiler and permission builder of the version's node family live in
// node_compiler/; the traits forward to them.
namespace tessel::data_science {

template <int V>
struct VersionTraits;

template <class T>
concept DocumentVersionTraits =
    requires(const Node<node_family(T::version)>& node, const NodeScope<node_family(T::version)>& scope,
             const Participant& participant, std::vector<messages::Permission> base,
             std::vector<messages::ConfigurationElement>& elements, const NodeMap<node_family(T::version)>& nodes) {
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
