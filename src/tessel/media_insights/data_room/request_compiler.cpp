#include "tessel/media_insights/data_room/request_compiler.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "tessel/json/json.hpp"
#include "tessel/media_insights/data_room/compile.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/util/hex.hpp"

namespace tessel::media_insights {
namespace {

using messages::GcgRequest;

GcgRequest with_member(auto member) {
  GcgRequest request;
  request.gcg_request = std::move(member);
  return request;
}

GcgRequest create_data_room(const DataRoomPublicationBody& body) {
  messages::CreateDataRoomRequest create;
  create.data_room = compile_media_insights_dcr_by_version(body.data_room);
  create.high_level_representation = serialize_media_insights_dcr_json(body.data_room);
  create.metadata = proto::encode_length_delimited(messages::DataRoomSettings{
      .code = 0,
      .show_organization_logo = body.show_organization_logo,
      .require_password = body.require_password,
      .dcr_kind = messages::media_insights_dcr_kind,
  });
  return with_member(std::move(create));
}

GcgRequest room_request(const RoomBody& body, const MediaInsightsRequestKind& kind) {
  std::string room_id = util::hex_decode(body.data_room_id_hex);
  switch (kind.operation) {
    case DriverOperation::retrieve_data_room:
      return with_member(messages::RetrieveDataRoomRequest{std::move(room_id)});
    case DriverOperation::retrieve_published_datasets:
      return with_member(messages::RetrievePublishedDatasetsRequest{std::move(room_id)});
    default:  // the removals, the only other operation on a room body
      return with_member(messages::UnpublishDatasetRequest{std::move(room_id), std::string(kind.node)});
  }
}

GcgRequest publish_dataset(const DatasetPublicationBody& body, const MediaInsightsRequestKind& kind) {
  messages::PublishDatasetRequest publish;
  publish.dataset_hash = util::hex_decode(body.dataset_hash_hex);
  publish.data_room_id = util::hex_decode(body.data_room_id_hex);
  publish.leaf_id = kind.node;
  publish.encryption_key = util::hex_decode(body.encryption_key_hex);
  publish.scope_id = util::hex_decode(body.scope_id_hex);
  return with_member(std::move(publish));
}

messages::ExecuteComputeRequest execute_compute(std::string_view room_id_hex, std::string_view scope_id_hex,
                                                const MediaInsightsRequestKind& kind) {
  messages::ExecuteComputeRequest execute;
  execute.data_room_id = util::hex_decode(room_id_hex);
  execute.scope_id = util::hex_decode(scope_id_hex);
  execute.compute_node_ids.emplace_back(kind.node);
  return execute;
}

}  // namespace

std::string write_requested_audience_json(const RequestedAudiencePayload& audience) { return json::write(audience); }

GcgRequest build_media_insights_gcg_request(const MediaInsightsRequest& request) {
  const MediaInsightsRequestKind& kind = request.kind();
  return std::visit(
      [&](const auto& body) {
        using Body = std::remove_cvref_t<decltype(body)>;
        if constexpr (std::is_same_v<Body, DataRoomPublicationBody>) {
          return create_data_room(body);
        } else if constexpr (std::is_same_v<Body, RoomBody>) {
          return room_request(body, kind);
        } else if constexpr (std::is_same_v<Body, DatasetPublicationBody>) {
          return publish_dataset(body, kind);
        } else if constexpr (std::is_same_v<Body, ScopedRoomBody>) {
          return with_member(execute_compute(body.data_room_id_hex, body.scope_id_hex, kind));
        } else {
          auto execute = execute_compute(body.data_room_id_hex, body.scope_id_hex, kind);
          execute.parameters.emplace("requested_audience.json", write_requested_audience_json(body.requested_audience));
          return with_member(std::move(execute));
        }
      },
      static_cast<const MediaInsightsRequestBodies&>(request));
}

std::string compile_media_insights_request(std::string_view input, std::string_view user_auth_serialized) {
  GcgRequest request = build_media_insights_gcg_request(deserialize_media_insights_request(input));
  request.user_auth = proto::decode_length_delimited<messages::UserAuth>(user_auth_serialized);
  return proto::encode_length_delimited(request);
}

}  // namespace tessel::media_insights
