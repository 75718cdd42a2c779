#pragma once

#include <vector>

#include "tessel/data_science/documents/participant.hpp"
#include "tessel/data_science/history/compile_context.hpp"
#include "tessel/data_science/node_compiler/elements.hpp"
#include "tessel/data_science/version_row.hpp"
#include "tessel/messages/data_room_encoder.hpp"
#include "tessel/messages/user_permission.hpp"

// The user permission element of one participant of a room whose nodes are of family F.
// Defined for every node family of versions.def (participant_permissions_definitions.hpp,
// per_family/node_ids.cpp.in).
namespace tessel::data_science {

// Appends "participant_<user>": the `base` permissions, then per role in order a data
// owner's LeafCrud on its leaf with ExecuteCompute and RetrieveComputeResult on the node's
// permission target, an analyst's ExecuteCompute and RetrieveComputeResult (of an
// environment node, also on "<id>_env_report"), a manager's UpdateDataRoomStatus. For every
// data owner role on a table leaf T, RetrieveComputeResult and ExecuteCompute on
// "T_validation_check", then on "T_validation_report": after that role or, in role order,
// after all roles, as `place` says.
// Throws CompileError "No node found for '<id>'" for a data owner of no leaf or an analyst
// of no node; nothing is appended then.
template <int F>
void build_user_permission_element(const Participant& participant, std::vector<messages::Permission> base,
                                   Elements& elements, const NodeMap<F>& nodes,
                                   ValidationPermissionPlace place = ValidationPermissionPlace::AfterAllRoles);

// The same element written straight into `encoder`, its permissions with it, without first making them messages.
template <int F>
void encode_user_permission_element(const Participant& participant, const std::vector<messages::Permission>& base,
                                    messages::DataRoomEncoder& encoder, const NodeMap<F>& nodes,
                                    ValidationPermissionPlace place);

}  // namespace tessel::data_science
