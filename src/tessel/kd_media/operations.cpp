/*
 * Chains the JSON readers, the create and compile steps and the writers into functions that take a
 * text and keep no state between calls.
 */
#include "tessel/kd_media/operations.hpp"

#include <utility>

#include "tessel/json/json.hpp"
#include "tessel/kd_media/engine/compile.hpp"
#include "tessel/kd_media/engine/create.hpp"
#include "tessel/media/room_frame.hpp"

namespace tessel::kd_media {

std::string create_kd_media_dcr(std::string_view json) {
  return serialize_kd_media_dcr_json(create_kd_media_dcr_for_version(deserialize_create_kd_media_json(json)));
}

// Reading and compiling finish before encoding starts, so an error in either leaves `out`
// untouched.
void compile_kd_media_dcr(std::string_view json, proto::Storage& out) {
  media::encode_media_room(compile_dcr_to_media_room(deserialize_kd_media_dcr_json(json)), out);
}

std::vector<std::string> get_kd_media_dcr_features(std::string_view json) {
  // Returned by value, because the parsed DCR is a temporary that ends with this statement.
  return std::move(deserialize_kd_media_dcr_json(json).inner().features);
}

std::string get_kd_media_dcr_requirements(std::string_view json) {
  return json::write(deserialize_kd_media_dcr_json(json).inner().consumes);
}

}  // namespace tessel::kd_media
