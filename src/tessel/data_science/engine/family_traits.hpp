#pragma once

#include <concepts>
#include <utility>
#include <vector>

#include "tessel/data_science/history/compile_context.hpp"
#include "tessel/data_science/node_compiler/node_compiler.hpp"
#include "tessel/data_science/node_compiler/node_scope.hpp"
#include "tessel/data_science/permissions/participant_permissions.hpp"
#include "tessel/data_science/version_row.hpp"
#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/data_room_encoder.hpp"
#include "tessel/messages/user_permission.hpp"

// What one node family gives the data science engine (engine/): its node compiler and its
// permission builder. The engine writes the configuration and commit compilers and the
// commit verifier once over a traits type and is compiled once per family, over
// FamilyTraits<F>, for every version of the family; what a version chooses besides its
// family comes with its row of versions.def (VersionRow). The engine's tests give it a
// stand-in of their own.
namespace tessel::data_science {

// The traits of node family F: the node compiler and the permission builder of the family, which may also write a
// permission element straight into a room's encoding (a traits type without encode_user_permission_element has its
// elements built and then encoded).
template <int F>
struct FamilyTraits {
  static constexpr int family = F;

  static void compile_node(const Node<F>& node, const NodeScope<F>& scope) { compile_family_node(node, scope); }

  static void build_user_permission_element(const Participant& participant, std::vector<messages::Permission> base,
                                            Elements& elements, const NodeMap<F>& nodes,
                                            ValidationPermissionPlace place) {
    data_science::build_user_permission_element(participant, std::move(base), elements, nodes, place);
  }
  static void encode_user_permission_element(const Participant& participant,
                                             const std::vector<messages::Permission>& base,
                                             messages::DataRoomEncoder& encoder, const NodeMap<F>& nodes,
                                             ValidationPermissionPlace place) {
    data_science::encode_user_permission_element(participant, base, encoder, nodes, place);
  }
};

// Whether traits T write user permission elements straight into a room's encoding.
template <class T>
concept EncodesUserPermissions = requires(const Participant& participant, const std::vector<messages::Permission>& base,
                                          messages::DataRoomEncoder& encoder, const NodeMap<T::family>& nodes,
                                          ValidationPermissionPlace place) {
  T::encode_user_permission_element(participant, base, encoder, nodes, place);
};

template <class T>
concept EngineTraits = requires(const Node<T::family>& node, const NodeScope<T::family>& scope,
                                const Participant& participant, std::vector<messages::Permission> base,
                                std::vector<messages::ConfigurationElement>& elements, const NodeMap<T::family>& nodes,
                                ValidationPermissionPlace place) {
  { T::family } -> std::convertible_to<int>;
  T::compile_node(node, scope);
  T::build_user_permission_element(participant, std::move(base), elements, nodes, place);
};

// The scope in which a version with row `row` compiles one node: the version's own choices
// and the configuration's switches `options` (the defaults for a commit's node).
template <int F>
NodeScope<F> version_node_scope(const VersionRow& row, std::vector<messages::ConfigurationElement>& elements,
                                const EnclaveSpecificationMap& protocols, const NodeMap<F>& nodes,
                                NodeCompileOptions options) {
  return {.elements = elements,
          .protocols = protocols,
          .nodes = nodes,
          .options = options,
          .validation_generator = row.validation_generator,
          .validation_driver_protocol = row.validation_driver_protocol,
          .refuse_dropping_invalid_rows = row.switches.has(Switch::RefuseDroppingInvalidRows),
          .snowflake_import_refusal = row.snowflake_import_refusal,
          .s3_sink_selects_all_files = row.switches.has(Switch::S3SinkSelectsAllFiles),
          .dataset_sink_single_file = row.dataset_sink_single_file};
}

}  // namespace tessel::data_science
