/*
 * Turns the JSON text of a media insights request into an encoded driver request. The text is read
 * into a typed request, the type of its body picks the builder, and the result is encoded together
 * with the serialized user authentication. The request's kind supplies the operation and node that
 * the builders take.
 */
#include "tessel/media_insights/data_room/request_compiler.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "tessel/json/json.hpp"
#include "tessel/media_insights/data_room/compile.hpp"
#include "tessel/media_insights/data_room/driver_requests.hpp"

namespace tessel::media_insights {

std::string write_requested_audience_json(const RequestedAudiencePayload& audience) { return json::write(audience); }

messages::GcgRequest build_media_insights_gcg_request(const MediaInsightsRequest& request) {
  const MediaInsightsRequestKind& kind = request.kind();
  // The cast hands std::visit the variant of bodies inside the request, so each alternative gets
  // its own instantiation of the lambda.
  return std::visit(
      [&](const auto& body) {
        using Body = std::remove_cvref_t<decltype(body)>;
        if constexpr (std::is_same_v<Body, DataRoomPublicationBody>) {
          // The room travels twice, compiled and as JSON. Both must come from the same definition,
          // because retrieval recompiles the JSON and compares the result with the room.
          return create_data_room_request(
              compile_media_insights_dcr_by_version(body.data_room), serialize_media_insights_dcr_json(body.data_room),
              body.show_organization_logo, body.require_password, messages::media_insights_dcr_kind);
        } else if constexpr (std::is_same_v<Body, RoomBody>) {
          return room_request(body.data_room_id_hex, kind.operation, kind.node);
        } else if constexpr (std::is_same_v<Body, DatasetPublicationBody>) {
          return publish_dataset_request(body, kind.node);
        } else if constexpr (std::is_same_v<Body, ScopedRoomBody>) {
          return with_member(execute_compute_request(body.data_room_id_hex, body.scope_id_hex, std::string(kind.node)));
        } else {
          // Every body type not named above lands here, and compiles only if it has these ids and
          // a requested audience. The audience must be added before the request is moved into
          // with_member.
          auto execute = execute_compute_request(body.data_room_id_hex, body.scope_id_hex, std::string(kind.node));
          execute.parameters.emplace("requested_audience.json", write_requested_audience_json(body.requested_audience));
          return with_member(std::move(execute));
        }
      },
      static_cast<const MediaInsightsRequestBodies&>(request));
}

std::string compile_media_insights_request(std::string_view input, std::string_view user_auth_serialized) {
  return with_user_auth_encoded(build_media_insights_gcg_request(deserialize_media_insights_request(input)),
                                user_auth_serialized);
}

}  // namespace tessel::media_insights
