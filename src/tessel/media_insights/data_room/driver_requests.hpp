#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/media_insights/data_room/request.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/gcg_request.hpp"

// The driver request members that the media request compilers (media insights, KD media)
// build alike. Hexadecimal texts are decoded in the order of the arguments; the first faulty
// one throws the codec's error.
namespace tessel::media_insights {

template <class Member>
messages::GcgRequest with_member(Member member) {
  messages::GcgRequest request;
  request.gcg_request = std::move(member);
  return request;
}

// The room publication: the compiled room, the DCR's JSON text and the room's settings
// (code 0, the two flags, the family's `dcr_kind`) length-delimited.
messages::GcgRequest create_data_room_request(messages::DataRoom room, std::string high_level_representation,
                                              bool show_organization_logo, bool require_password,
                                              std::int32_t dcr_kind);

// A request on the room `room_id_hex` alone: retrieving it or its published datasets, or
// removing the dataset of `leaf`.
messages::GcgRequest room_request(std::string_view room_id_hex, DriverOperation operation, std::string_view leaf);

// Decodes the hash, the room id, the key and the scope id, in this order.
messages::GcgRequest publish_dataset_request(const DatasetPublicationBody& body, std::string_view leaf);

// Decodes the room id, then the scope id; the one compute node is `node`, no parameters.
messages::ExecuteComputeRequest execute_compute_request(std::string_view room_id_hex, std::string_view scope_id_hex,
                                                        std::string node);

// `request` with the caller's UserAuth, decoded from `user_auth_serialized` (length-delimited)
// only now, so that a faulty request is reported before faulty authentication bytes; the
// GcgRequest length-delimited.
std::string with_user_auth_encoded(messages::GcgRequest request, std::string_view user_auth_serialized);

}  // namespace tessel::media_insights
