#include "tessel/lookalike_media/v0/room_compiler.hpp"

#include <utility>

#include "tessel/feature/attestation_element.hpp"
#include "tessel/lookalike_media/v0/room_nodes.hpp"
#include "tessel/media_insights/v0/room_compiler.hpp"

namespace tessel::lookalike_media {

messages::DataRoom compile_lookalike_media_room(const LookalikeMediaDataRoomFields& room,
                                                const LookalikeMediaRoomVersion& version) {
  LookalikeMediaV0Context context{
      .driver_attestation_id = feature::attestation_specification_element_id(room.driver_enclave_specification.id),
      .python_attestation_id = feature::attestation_specification_element_id(room.python_enclave_specification.id),
      .room = room,
      .driver_protocol = room.driver_enclave_specification.worker_protocol,
      .python_protocol = room.python_enclave_specification.worker_protocol};
  compile_lookalike_media_nodes(context, version);
  const std::vector<media_insights::ParticipantRole> roles = media_insights::participant_roles(room, context.permissions);
  media_insights::check_participant_roles(room, roles);
  media_insights::append_user_permissions(context.elements, roles);
  return {.id = room.id,
          .name = room.name,
          .description = room.name,
          .governance_protocol = messages::GovernanceProtocol{.policy = messages::AffectedDataOwnersApprovePolicy{}},
          .initial_configuration = messages::DataRoomConfiguration{.elements = std::move(context.elements)}};
}

}  // namespace tessel::lookalike_media
