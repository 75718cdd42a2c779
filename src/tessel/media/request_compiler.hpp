#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "tessel/json/json.hpp"
#include "tessel/media/request.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/gcg_request.hpp"

// The driver request member of a media request, shared by the media families' request
// compilers. A family differs only in its DCR document, how that compiles and is written
// back, the kind its rooms are created with, and its audience payloads; it hands the first
// three over as a traits type:
//
//   struct Family {
//     static messages::DataRoom compile(const Dcr&);
//     static std::string serialize(const Dcr&);
//     static constexpr std::int32_t dcr_kind = ...;
//   };
//
// and the payloads as an overload of `add_audience_parameters(body, parameters)` per audience
// body, found in the body's namespace.
namespace tessel::media {

// The driver requests of the room and dataset operations; the hexadecimal texts are decoded in
// the body's field order, the first faulty one throwing the codec's error.
messages::GcgRequest room_gcg_request(const RoomBody& body, const MediaRequestKind& kind);
messages::GcgRequest publish_dataset_gcg_request(const DatasetPublicationBody& body, const MediaRequestKind& kind);
messages::ExecuteComputeRequest execute_compute_request(std::string_view room_id_hex, std::string_view scope_id_hex,
                                                        const MediaRequestKind& kind);
// The driver request of a computation on a scoped room; and of one whose parameters were added.
messages::GcgRequest scoped_room_gcg_request(const ScopedRoomBody& body, const MediaRequestKind& kind);
messages::GcgRequest execute_compute_gcg_request(messages::ExecuteComputeRequest execute);

// A room creation: the compiled room, its definition as JSON text, and the room's settings.
messages::GcgRequest create_data_room_gcg_request(messages::DataRoom room, std::string high_level_representation,
                                                  bool show_organization_logo, bool require_password,
                                                  std::int32_t dcr_kind);

// Decodes `user_auth_serialized` as a length-delimited UserAuth into the request, after the
// member was built, so that a faulty request is reported before faulty authentication bytes;
// returns the GcgRequest length-delimited.
std::string encode_with_user_auth(messages::GcgRequest request, std::string_view user_auth_serialized);

// The user-list payload of a media insights or lookalike media request: "requested_audience.json".
template <class Audience>
void add_audience_parameters(const AudienceUserListBodyOf<Audience>& body,
                             std::map<std::string, std::string>& parameters) {
  parameters.emplace("requested_audience.json", json::write(body.requested_audience));
}

// The member of the request's kind; a room publication compiles the DCR before it writes it.
// Each kind calls the builder of its body out of line, so that the kinds that share a body share
// its code.
template <class Family, class Bodies>
messages::GcgRequest build_media_gcg_request(const Bodies& bodies, const MediaRequestKind& kind) {
  return std::visit(
      [&](const auto& body) -> messages::GcgRequest {
        using Body = std::remove_cvref_t<decltype(body)>;
        if constexpr (std::is_same_v<Body, RoomBody>) {
          return room_gcg_request(body, kind);
        } else if constexpr (std::is_same_v<Body, DatasetPublicationBody>) {
          return publish_dataset_gcg_request(body, kind);
        } else if constexpr (std::is_same_v<Body, ScopedRoomBody>) {
          return scoped_room_gcg_request(body, kind);
        } else if constexpr (requires { body.data_room; }) {
          messages::DataRoom room = Family::compile(body.data_room);
          std::string definition = Family::serialize(body.data_room);
          return create_data_room_gcg_request(std::move(room), std::move(definition), body.show_organization_logo,
                                              body.require_password, Family::dcr_kind);
        } else {
          auto execute = execute_compute_request(body.data_room_id_hex, body.scope_id_hex, kind);
          add_audience_parameters(body, execute.parameters);
          return execute_compute_gcg_request(std::move(execute));
        }
      },
      bodies);
}

}  // namespace tessel::media
