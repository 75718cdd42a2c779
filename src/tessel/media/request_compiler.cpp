/*
 * Turns a request body and its row of the kind table into the driver's GcgRequest. Each builder
 * fills one member message, decoding the hexadecimal ids on the way, and wraps it through
 * with_member. A computation takes two steps, so that a caller can add parameters between
 * execute_compute_request and execute_compute_gcg_request. The user authentication stays unset
 * until encode_with_user_auth, which comes last because it also serializes the request.
 */
#include "tessel/media/request_compiler.hpp"

#include "tessel/proto/codec.hpp"
#include "tessel/util/hex.hpp"

namespace tessel::media {
namespace {

// The argument's type alone decides which request member is set, so a builder picks the driver
// operation by the message it passes.
messages::GcgRequest with_member(auto member) {
  messages::GcgRequest request;
  request.gcg_request = std::move(member);
  return request;
}

}  // namespace

messages::GcgRequest room_gcg_request(const RoomBody& body, const MediaRequestKind& kind) {
  std::string room_id = util::hex_decode(body.data_room_id_hex);
  switch (kind.operation) {
    case DriverOperation::retrieve_data_room:
      return with_member(messages::RetrieveDataRoomRequest{std::move(room_id)});
    case DriverOperation::retrieve_published_datasets:
      return with_member(messages::RetrievePublishedDatasetsRequest{std::move(room_id)});
    // A new operation on a room body needs its own case above, or it would be sent as a removal.
    // For "unpublishSegmentsDataset" the leaf sent is "segments".
    default:  // the removals, the only other operation on a room body
      return with_member(messages::UnpublishDatasetRequest{std::move(room_id), std::string(kind.node)});
  }
}

messages::GcgRequest publish_dataset_gcg_request(const DatasetPublicationBody& body, const MediaRequestKind& kind) {
  messages::PublishDatasetRequest publish;
  publish.dataset_hash = util::hex_decode(body.dataset_hash_hex);
  publish.data_room_id = util::hex_decode(body.data_room_id_hex);
  publish.leaf_id = kind.node;
  publish.encryption_key = util::hex_decode(body.encryption_key_hex);
  publish.scope_id = util::hex_decode(body.scope_id_hex);
  return with_member(std::move(publish));
}

messages::ExecuteComputeRequest execute_compute_request(std::string_view room_id_hex, std::string_view scope_id_hex,
                                                        const MediaRequestKind& kind) {
  messages::ExecuteComputeRequest execute;
  execute.data_room_id = util::hex_decode(room_id_hex);
  execute.scope_id = util::hex_decode(scope_id_hex);
  // The name includes the kind's suffix, unlike the leaf ids above, which use `node` alone;
  // compute_answer reports the same name back.
  execute.compute_node_ids.push_back(kind.node_name());
  return execute;
}

messages::GcgRequest scoped_room_gcg_request(const ScopedRoomBody& body, const MediaRequestKind& kind) {
  return with_member(execute_compute_request(body.data_room_id_hex, body.scope_id_hex, kind));
}

messages::GcgRequest execute_compute_gcg_request(messages::ExecuteComputeRequest execute) {
  return with_member(std::move(execute));
}

messages::GcgRequest create_data_room_gcg_request(messages::DataRoom room, std::string high_level_representation,
                                                  bool show_organization_logo, bool require_password,
                                                  std::int32_t dcr_kind) {
  messages::CreateDataRoomRequest create;
  create.data_room = std::move(room);
  create.high_level_representation = std::move(high_level_representation);
  // The settings travel as encoded bytes in the metadata, length prefix included, so a reader must
  // decode them as length-delimited too.
  create.metadata = proto::encode_length_delimited(messages::DataRoomSettings{
      .code = 0,
      .show_organization_logo = show_organization_logo,
      .require_password = require_password,
      .dcr_kind = dcr_kind,
  });
  return with_member(std::move(create));
}

std::string encode_with_user_auth(messages::GcgRequest request, std::string_view user_auth_serialized) {
  request.user_auth = proto::decode_length_delimited<messages::UserAuth>(user_auth_serialized);
  return proto::encode_length_delimited(request);
}

}  // namespace tessel::media
