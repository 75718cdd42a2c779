#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/feature/element_ids.hpp"
#include "tessel/media/compute_fields.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/media/room_context.hpp"
#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/proto/storage.hpp"

// The frame of every media room compile: the attestation ids, the room's nodes, the
// participants' role checks and their user permissions. A compile starts the context
// (media_room_context), adds the room's nodes and grants to it, and finishes the room
// (finish_media_room).
namespace tessel::media {

// The participants of one role: the element id prefix of their user permissions, what an
// error calls one of their addresses, their addresses and what each of them gets.
struct ParticipantRole {
  std::string_view element_prefix;
  std::string_view email_source;
  const std::vector<std::string>& emails;
  const std::vector<messages::Permission>& permissions;
};

// Advertisers, publishers, observers and agencies, in the order of the room's elements.
std::vector<ParticipantRole> participant_roles(const Participants& participants, const RolePermissions& permissions);

// Throws CompileError when the main advertiser or the main publisher is not in its list, or
// when an address has two roles (the roles compared pairwise in order).
void check_participant_roles(const Participants& participants, const std::vector<ParticipantRole>& roles);

// The participants of one group (a role, the data partners, the model-quality participant): the element id prefix of
// their user permissions, their addresses and what each of them gets. The addresses are kept one after another in
// one text, a few bytes each beyond their own.
struct ParticipantGroup {
  std::string_view element_prefix;
  std::string addresses;
  std::vector<std::size_t> address_ends;  // where each address ends in `addresses`
  std::vector<messages::Permission> permissions;

  std::size_t size() const { return address_ends.size(); }
  std::string_view email(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : address_ends[i - 1];
    return std::string_view(addresses).substr(start, address_ends[i] - start);
  }
};

// A media room as its compile makes it: the room with every element but the user permissions, which follow those
// in its configuration, one per address of each group, in group and list order. They are made only at the end, so
// that the compile function can write each of them without ever holding them all (a room of many participants is
// mostly their user permissions, and each holds all that its role gets).
struct MediaRoom {
  messages::DataRoom room;
  std::vector<ParticipantGroup> participants;
};

// The whole room, the user permissions appended.
messages::DataRoom whole_data_room(MediaRoom&& room);

// Writes the length-delimited encoding of the whole room into `out`, made once for the room's size, each user
// permission straight from its group's parts: the bytes of proto::encode_length_delimited(whole_data_room(room)).
void encode_media_room(const MediaRoom& room, proto::Storage& out);

// What the frame of a room takes from its family and version.
struct MediaRoomFrame {
  bool data_partners = false;              // the room has data partners: their user permissions follow the four roles'
  std::string_view model_quality_email{};  // the fixed model-quality participant, when the room has one
  bool container_resource_settings = true;
  std::string_view config_node = "lm_dcr_config.json";  // the static node of the room's configuration file
  std::string_view python_environment{};                // the custom environment the room's containers run in
};

// The context of a room of `compute` with `features` as the frame starts it: the attestation
// ids and worker protocols of the two enclaves, every list empty.
RoomContext media_room_context(const ComputeFields& compute, const std::vector<std::string>& features,
                               const MediaRoomFrame& frame);

// The room of a context whose nodes and grants are built: the role checks, the refusal of two
// enclave specifications of one id (feature::check_enclave_element_ids), the user permissions
// of the four roles (an address listed twice in one role refused), the data partners
// (CompileError "Data partner emails not provided" when `frame` has them and
// `data_partner_emails` is absent) and the model-quality participant, when the room granted
// it anything.
MediaRoom finish_media_room(RoomContext& context, const std::optional<std::vector<std::string>>& data_partner_emails,
                            const MediaRoomFrame& frame);

}  // namespace tessel::media
