/*
 * Turns the JSON of a KD media request into an encoded GCG request. The text is read into a
 * KdMediaRequest, the type of its body picks the builder of the message, and the user's auth is
 * added as the message is encoded. Where a node or operation is needed, it comes from the
 * request's kind and not from the body.
 */
#include "tessel/kd_media/data_room/request_compiler.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "tessel/kd_media/data_room/compile.hpp"
#include "tessel/media_insights/data_room/driver_requests.hpp"

namespace tessel::kd_media {
namespace {

using media_insights::with_member;

// The payload files of an audience computation; the parameter map keeps them in name order.
template <class Body>
messages::ExecuteComputeRequest audience_compute_request(const Body& body, const KdMediaRequestKind& kind) {
  messages::ExecuteComputeRequest execute =
      media_insights::execute_compute_request(body.data_room_id_hex, body.scope_id_hex, kind.node_name());
  execute.parameters.emplace("generate_audience.json", serialize_requested_audience_payload(body.generate_audience));
  // Only the lookalike body is sure to have lal_audience, so the test must be made at compile
  // time; a plain if would not compile for a body without that member.
  if constexpr (std::is_same_v<Body, LookalikeAudienceBody>) {
    execute.parameters.emplace("lal_audience.json", serialize_requested_audience_payload(body.lal_audience));
  }
  return execute;
}

}  // namespace

messages::GcgRequest build_kd_media_gcg_request(const KdMediaRequest& request) {
  const KdMediaRequestKind& kind = request.kind();
  // The branches are chosen at compile time for each body type. A body type without a branch of
  // its own falls into the last one, which compiles only if it has the ids and the
  // generate_audience that audience_compute_request reads.
  return std::visit(
      [&](const auto& body) {
        using Body = std::remove_cvref_t<decltype(body)>;
        if constexpr (std::is_same_v<Body, KdDataRoomPublicationBody>) {
          // The room travels in two forms, compiled and as its JSON document;
          // verify_retrieved_kd_media_dcr later compiles the stored document again to compare the
          // two.
          return media_insights::create_data_room_request(
              compile_kd_media_dcr_to_data_room(body.data_room), serialize_kd_media_dcr_json(body.data_room),
              body.show_organization_logo, body.require_password, messages::kd_media_dcr_kind);
        } else if constexpr (std::is_same_v<Body, RoomBody>) {
          return media_insights::room_request(body.data_room_id_hex, kind.operation, kind.node);
        } else if constexpr (std::is_same_v<Body, DatasetPublicationBody>) {
          return media_insights::publish_dataset_request(body, kind.node);
        } else if constexpr (std::is_same_v<Body, ScopedRoomBody>) {
          return with_member(
              media_insights::execute_compute_request(body.data_room_id_hex, body.scope_id_hex, kind.node_name()));
        } else {
          return with_member(audience_compute_request(body, kind));
        }
      },
      static_cast<const KdMediaRequestBodies&>(request));
}

std::string compile_kd_media_request(std::string_view input, std::string_view user_auth_serialized) {
  return media_insights::with_user_auth_encoded(build_kd_media_gcg_request(deserialize_kd_media_request(input)),
                                                user_auth_serialized);
}

}  // namespace tessel::kd_media
