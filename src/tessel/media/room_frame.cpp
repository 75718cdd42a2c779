/*
 * Starts a room's context, turns the finished context into a MediaRoom, and expands that room into
 * user permissions. finish_media_room runs the checks and packs each list of addresses into a
 * ParticipantGroup beside the permissions its members share. whole_data_room and encode_media_room
 * then walk those groups in the same order, one building a permission element per address, the
 * other writing its bytes directly. The two must keep agreeing on element order, ids and contents.
 */
#include "tessel/media/room_frame.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "tessel/error.hpp"
#include "tessel/feature/attestation_element.hpp"
#include "tessel/feature/room_elements.hpp"
#include "tessel/messages/data_room_encoder.hpp"
#include "tessel/proto/debug_writer.hpp"
#include "tessel/util/bounded_text.hpp"

namespace tessel::media {
namespace {

// Compares exactly, so two spellings of an address that differ in case count as different.
bool contains(const std::vector<std::string>& list, const std::string& email) {
  return std::find(list.begin(), list.end(), email) != list.end();
}

// ["a", "b"], each address as a quoted debug string, cut as util::bounded cuts a value: only the head that decides
// the cut is written, the rest is counted.
std::string bounded_quoted_list(const std::vector<std::string>& list) {
  // The writer keeps text only up to quoted_text_reach but counts the whole length, so a list of
  // thousands of addresses costs little memory in an error message.
  proto::DebugWriter out(proto::DebugWriter::Layout::compact, util::quoted_text_reach);
  auto entries = out.open_list();
  for (const std::string& email : list) {
    out.entry(entries);
    out.quoted(email);
  }
  out.close(entries);
  // The full length goes to util::bounded separately, since the text taken may be shorter than
  // what was counted.
  const std::size_t length = out.length();
  return util::bounded(out.take(), length);
}

void check_main_member(const std::string& main, const std::vector<std::string>& list, std::string_view role) {
  if (contains(list, main)) return;
  throw CompileError("User " + util::bounded(main) + " is set as the main " + std::string(role) +
                     ", however is not listed in the " + std::string(role) + " list " + bounded_quoted_list(list));
}

ParticipantGroup participant_group(std::string_view element_prefix, const std::vector<std::string>& emails,
                                   std::vector<messages::Permission> permissions) {
  // Permissions come in by value, so a caller can copy a role's list or move one it no longer
  // needs.
  ParticipantGroup group{
      .element_prefix = element_prefix, .addresses = {}, .address_ends = {}, .permissions = std::move(permissions)};
  std::size_t length = 0;
  for (const std::string& email : emails) length += email.size();
  group.addresses.reserve(length);
  group.address_ends.reserve(emails.size());
  // append returns the joined text, whose size is the end of the address just added. For "ab@x"
  // and "c@y" the text is "ab@xc@y" and the ends are 4 and 7, so email(1) reads 3 bytes from
  // offset 4.
  for (const std::string& email : emails) group.address_ends.push_back(group.addresses.append(email).size());
  return group;
}

}  // namespace

// The entries refer to the lists in `participants` and `permissions` rather than copying them, so
// both must outlive the result. The order here sets the order of the pairwise role checks and of
// the user permissions in the room.
std::vector<ParticipantRole> participant_roles(const Participants& participants, const RolePermissions& permissions) {
  return {{"permission_advertiser_", "advertiser e-mail", participants.advertiser_emails, permissions.advertiser},
          {"permission_publisher_", "publisher e-mail", participants.publisher_emails, permissions.publisher},
          {"permission_observer_", "observer e-mail", participants.observer_emails, permissions.observer},
          {"permission_agency_", "agency e-mail", participants.agency_emails, permissions.agency}};
}

void check_participant_roles(const Participants& participants, const std::vector<ParticipantRole>& roles) {
  check_main_member(participants.main_advertiser_email, participants.advertiser_emails, "advertiser");
  check_main_member(participants.main_publisher_email, participants.publisher_emails, "publisher");
  for (std::size_t first = 0; first < roles.size(); ++first) {
    // Each role is compared only with the roles after it, so every pair is looked at once. An
    // address repeated within one role passes here; finish_media_room refuses it with
    // check_listed_once.
    const std::set<std::string> members(roles[first].emails.begin(), roles[first].emails.end());
    for (std::size_t second = first + 1; second < roles.size(); ++second) {
      for (const std::string& email : roles[second].emails) {
        if (members.contains(email)) throw CompileError("User " + util::bounded(email) + " cannot have multiple roles");
      }
    }
  }
}

RoomContext media_room_context(const ComputeFields& compute, const std::vector<std::string>& features,
                               const MediaRoomFrame& frame) {
  // The context keeps references to `compute` and `features` and views of the frame's two names,
  // so all of these must outlive it. The initializers have to follow the order in which
  // RoomContext declares its members.
  return RoomContext{
      .driver_attestation_id = feature::attestation_specification_element_id(compute.driver_enclave_specification.id),
      .python_attestation_id = feature::attestation_specification_element_id(compute.python_enclave_specification.id),
      .compute = compute,
      .features = features,
      .driver_worker_protocol = compute.driver_enclave_specification.worker_protocol,
      .python_worker_protocol = compute.python_enclave_specification.worker_protocol,
      .container_resource_settings = frame.container_resource_settings,
      .config_node = frame.config_node,
      .python_environment = frame.python_environment};
}

// Consumes the context: its elements and the last two permission lists are moved out, so it can be
// finished only once, after every node and grant has been added.
MediaRoom finish_media_room(RoomContext& context, const std::optional<std::vector<std::string>>& data_partner_emails,
                            const MediaRoomFrame& frame) {
  const ComputeFields& compute = context.compute;
  // These entries refer to context.permissions, so the four roles' lists must stay in place until
  // the loop below has copied them. The moves further down take only the other two lists.
  const std::vector<ParticipantRole> roles = participant_roles(compute, context.permissions);
  check_participant_roles(compute, roles);
  feature::check_enclave_element_ids(compute.driver_enclave_specification, compute.python_enclave_specification);
  // The groups' prefixes differ and none begins another, so two user permissions share an id only
  // when one list holds an address twice.
  MediaRoom room;
  for (const ParticipantRole& role : roles) {
    feature::check_listed_once(role.element_prefix, role.email_source, role.emails);
    room.participants.push_back(participant_group(role.element_prefix, role.emails, role.permissions));
  }
  if (frame.data_partners) {
    if (!data_partner_emails) throw CompileError("Data partner emails not provided");
    feature::check_listed_once("permission_data_partner_", "data partner e-mail", *data_partner_emails);
    room.participants.push_back(participant_group("permission_data_partner_", *data_partner_emails,
                                                  std::move(context.permissions.data_partner)));
  }
  // An address without grants, or grants without an address, adds no group.
  if (!frame.model_quality_email.empty() && !context.permissions.model_quality.empty()) {
    room.participants.push_back(participant_group("permission_quarlex_", {std::string(frame.model_quality_email)},
                                                  std::move(context.permissions.model_quality)));
  }
  room.room = feature::data_room(compute.id, compute.name, compute.name, feature::governance_protocol(true),
                                 std::move(context.elements));
  return room;
}

// Needs a room whose initial_configuration is set. Each address gets an element with the group's
// permissions, its id being the prefix followed by the address: "permission_agency_" and "a@b"
// give "permission_agency_a@b".
messages::DataRoom whole_data_room(MediaRoom&& room) {
  std::vector<messages::ConfigurationElement>& elements = room.room.initial_configuration->elements;
  for (const ParticipantGroup& group : room.participants) {
    for (std::size_t i = 0; i < group.size(); ++i) {
      const std::string email(group.email(i));
      elements.push_back(
          feature::user_permission_element(std::string(group.element_prefix) + email, email, group.permissions));
    }
  }
  // A plain return of a member would copy the whole room, so the move is spelled out.
  return std::move(room.room);
}

// Works in two passes over the same elements and groups: the first adds up sizes, the second
// writes. A change to what one pass covers must be made in the other too, or the announced size no
// longer matches the bytes written.
void encode_media_room(const MediaRoom& room, proto::Storage& out) {
  using messages::DataRoomEncoder;
  const messages::DataRoom& whole = room.room;
  const std::vector<messages::ConfigurationElement>& elements = whole.initial_configuration->elements;
  // The room's size is summed before it is written, so that its storage is made for exactly that: whatever room was
  // encoded before, it never grows (past 120 KiB into a block mapped afresh). Each length is found once for both.
  std::size_t elements_size = 0;
  // Entry i belongs to elements[i]; the writing loop pairs them by index.
  std::vector<DataRoomEncoder::MeasuredElement> measured;
  measured.reserve(elements.size());
  for (const messages::ConfigurationElement& element : elements) {
    measured.push_back(DataRoomEncoder::measure(element));
    elements_size += DataRoomEncoder::added_size(measured.back().length);
  }
  // Each group's permissions by their parts, and the length that its user permissions share.
  struct GroupPermissions {
    std::vector<messages::PermissionParts> parts;
    std::size_t shared_length = 0;
  };
  std::vector<GroupPermissions> permissions(room.participants.size());
  for (std::size_t g = 0; g < room.participants.size(); ++g) {
    const ParticipantGroup& group = room.participants[g];
    std::vector<messages::PermissionParts>& parts = permissions[g].parts;
    parts.reserve(group.permissions.size());
    for (const messages::Permission& permission : group.permissions) {
      parts.push_back(messages::PermissionParts::of(permission));
    }
    // The part of the length that does not depend on the address is worked out once per group,
    // leaving only a small sum for each participant.
    permissions[g].shared_length = messages::shared_user_permission_length(parts, feature::authentication_method_id);
    for (std::size_t i = 0; i < group.size(); ++i) {
      const std::string_view email = group.email(i);
      // The id's length is found without building the id: the 18 characters of
      // "permission_agency_" and a 5-character address make 23. It must equal the length of the id
      // put together in the second pass.
      elements_size += DataRoomEncoder::added_size(DataRoomEncoder::user_permission_element_length(
          group.element_prefix.size() + email.size(),
          messages::user_permission_length(email, permissions[g].shared_length)));
    }
  }
  // elements_size has to be complete here, user permissions included, because the storage is made
  // from it.
  DataRoomEncoder encoder(out,
                          {.id = whole.id,
                           .name = whole.name,
                           .description = whole.description,
                           .governance_protocol = whole.governance_protocol},
                          elements_size);
  for (std::size_t i = 0; i < elements.size(); ++i) encoder.add(elements[i], measured[i]);
  // One string is reused for all ids, so its buffer is not allocated anew for each participant.
  std::string id;
  for (std::size_t g = 0; g < room.participants.size(); ++g) {
    const ParticipantGroup& group = room.participants[g];
    for (std::size_t i = 0; i < group.size(); ++i) {
      const std::string_view email = group.email(i);
      id.assign(group.element_prefix).append(email);
      encoder.add_user_permission(id, email, permissions[g].parts, feature::authentication_method_id,
                                  messages::user_permission_length(email, permissions[g].shared_length));
    }
  }
  encoder.finish();
}

}  // namespace tessel::media
