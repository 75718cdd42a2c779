#pragma once

#include <concepts>
#include <vector>

#include "tessel/data_science/shared/commit_compile_context.hpp"
#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/user_permission.hpp"

// What one document version gives the data science engine (engine/). The engine writes
// the room, configuration and commit compilers and the two verifiers once; a version
// supplies its traits, a struct of static members:
//
//   template <>
//   struct VersionTraits<4> {
//     static constexpr int version = 4;
//
//     // Appends the elements of one node. `force_spark_validation` is the configuration's
//     // enableForceSparkValidation (v8 on) for a configuration's nodes and false for a
//     // commit's node. Throws CompileError.
//     static void compile_node(Node<2> node, std::vector<messages::ConfigurationElement>& elements,
//                              const EnclaveSpecificationMap& protocols, const NodeMap<2>& nodes,
//                              bool force_spark_validation);
//
//     // Appends the element "participant_<user>" (user_permission_element): the base
//     // list first, then the permissions of the participant's roles. Throws CompileError.
//     static void build_user_permission_element(Participant participant,
//                                               std::vector<messages::Permission> base,
//                                               std::vector<messages::ConfigurationElement>& elements,
//                                               const NodeMap<2>& nodes);
//   };
//
// The node compiler and the permission builder are where versions differ; the naming
// rules (compute-node ids of a node for dependencies and for permissions) and the
// validation generator of table leaves are the version's own and serve those two.
namespace tessel::data_science {

template <int V>
struct VersionTraits;

template <class T>
concept DocumentVersionTraits =
    requires(Node<node_family(T::version)> node, Participant participant, std::vector<messages::Permission> base,
             std::vector<messages::ConfigurationElement>& elements, const EnclaveSpecificationMap& protocols,
             const NodeMap<node_family(T::version)>& nodes) {
      { T::version } -> std::convertible_to<int>;
      T::compile_node(std::move(node), elements, protocols, nodes, false);
      T::build_user_permission_element(std::move(participant), std::move(base), elements, nodes);
    };

}  // namespace tessel::data_science
