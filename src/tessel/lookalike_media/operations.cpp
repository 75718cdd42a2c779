/*
 * Connects JSON texts to the create and compile steps and answers which features and datasets a
 * DCR names. The functions over text parse first and then hand on to the engine or to the
 * functions over a parsed DCR. The queries compile nothing, so they also answer for a wrapper
 * whose compute is unknown.
 */
#include "tessel/lookalike_media/operations.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "tessel/feature/compatibility.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/json/json.hpp"
#include "tessel/lookalike_media/engine/compile.hpp"
#include "tessel/lookalike_media/engine/create.hpp"
#include "tessel/media/room_frame.hpp"

namespace tessel::lookalike_media {
namespace {

std::vector<std::string> dataset_names(const std::vector<feature::RequirementFlag>& flags) {
  std::vector<std::string> names;
  for (const feature::RequirementFlag& flag : flags) {
    // The presence test must stand before the dereference. Flags with other details are passed
    // over, and names are not deduplicated: two dataset flags named "a" give "a" twice.
    if (flag.details.known && std::holds_alternative<feature::RequirementDataset>(*flag.details.known)) {
      names.push_back(flag.name);
    }
  }
  return names;
}

}  // namespace

std::string create_lookalike_media_data_room(std::string_view json) {
  return serialize_dcr_json(create_lookalike_media_dcr(deserialize_create_dcr(json)));
}

void compile_lookalike_media_data_room(std::string_view json, proto::Storage& out) {
  // Reading and compiling finish before the encoder receives `out`, so an error from either leaves
  // it untouched.
  media::encode_media_room(compile_dcr_to_media_room(deserialize_dcr_json(json)), out);
}

std::vector<std::string> get_lookalike_media_dcr_features(const LookalikeMediaDcr& dcr) {
  if (const auto* wrapper = std::get_if<LookalikeMediaDcrWrapper>(&dcr)) return wrapper->features;
  return {std::string(feature::generate_insights_computation_feature)};
}

std::vector<std::string> get_lookalike_media_data_room_features(std::string_view json) {
  return get_lookalike_media_dcr_features(deserialize_dcr_json(json));
}

feature::Requirements get_lookalike_media_dcr_requirements(const LookalikeMediaDcr& dcr) {
  return std::visit(
      []<class Document>(const Document& document) {
        if constexpr (std::is_same_v<Document, LookalikeMediaDcrWrapper>) {
          return document.consumes;
        } else {
          // A whole room's requirements are derived on each call from these two fields, without
          // the multiple matching id flag that creation adds from v1.
          return feature::legacy_lookalike_media_requirements(document.matching_id_format,
                                                              document.hash_matching_id_with);
        }
      },
      static_cast<const LookalikeMediaDcr::variant&>(dcr));
}

ConsumedDatasets get_lookalike_media_dcr_consumed_datasets(const LookalikeMediaDcr& dcr) {
  const feature::Requirements requirements = get_lookalike_media_dcr_requirements(dcr);
  // The values follow the member order of ConsumedDatasets, optional first; both lists have the
  // same type, so a swap would still compile.
  return {dataset_names(requirements.optional), dataset_names(requirements.required)};
}

std::string get_lookalike_media_data_room_consumed_datasets(std::string_view json) {
  return json::write(get_lookalike_media_dcr_consumed_datasets(deserialize_dcr_json(json)));
}

}  // namespace tessel::lookalike_media
