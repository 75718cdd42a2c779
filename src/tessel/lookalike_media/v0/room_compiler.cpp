/*
 * Drives one compile of a room: it sets up the context, has the node graph and the role grants
 * added to it, then turns the participants and those grants into user permissions. The result
 * moves the elements out of the context, so that has to stay the last step. Whole-room documents
 * come in through the second overload, which builds the settings; a compute part brings its own to
 * the first.
 */
#include "tessel/lookalike_media/v0/room_compiler.hpp"

#include <utility>

#include "tessel/feature/attestation_element.hpp"
#include "tessel/lookalike_media/v0/room_nodes.hpp"
#include "tessel/media/room_frame.hpp"

namespace tessel::lookalike_media {

messages::DataRoom compile_lookalike_media_room(const media::Participants& participants,
                                                const LookalikeMediaRoomSettings& settings,
                                                const LookalikeMediaRoomVersion& version) {
  const media::Enclaves& enclaves = settings.enclaves;
  // The context keeps a reference to `settings`, which therefore has to outlive it.
  LookalikeMediaV0Context context{
      .driver_attestation_id = feature::attestation_specification_element_id(enclaves.driver_enclave_specification.id),
      .python_attestation_id = feature::attestation_specification_element_id(enclaves.python_enclave_specification.id),
      .room = settings,
      .driver_protocol = enclaves.driver_enclave_specification.worker_protocol,
      .python_protocol = enclaves.python_enclave_specification.worker_protocol};
  compile_lookalike_media_nodes(context, version);
  // The roles take the permissions granted while the nodes were built, so this can't move above
  // that call.
  const std::vector<media::ParticipantRole> roles = media::participant_roles(participants, context.permissions);
  media::check_participant_roles(participants, roles);
  media::append_user_permissions(context.elements, roles);
  return {.id = participants.id,
          .name = participants.name,
          .description = participants.name,
          .governance_protocol = messages::GovernanceProtocol{.policy = messages::AffectedDataOwnersApprovePolicy{}},
          .initial_configuration = messages::DataRoomConfiguration{.elements = std::move(context.elements)}};
}

messages::DataRoom compile_lookalike_media_room(const LookalikeMediaDataRoomFields& room,
                                                const LookalikeMediaRoomVersion& version) {
  // `dataset_rate_limit` is left unset, so the leaves of a whole-room document take no publishing
  // limit.
  const LookalikeMediaRoomSettings settings{.enclaves = room,
                                            .matching_id_format = room.matching_id_format,
                                            .hash_matching_id_with = room.hash_matching_id_with,
                                            .enable_audit_log_retrieval = room.enable_audit_log_retrieval,
                                            .enable_dev_computations = room.enable_dev_computations};
  return compile_lookalike_media_room(room, settings, version);
}

}  // namespace tessel::lookalike_media
