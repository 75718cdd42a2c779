#include <utility>

#include "python/operations.hpp"
#include "tessel/json/error.hpp"
#include "tessel/media_insights/data_room/dcr.hpp"
#include "tessel/media_insights/data_room/operations.hpp"
#include "tessel/media_insights/data_room/request_compiler.hpp"
#include "tessel/media_insights/data_room/response_decompiler.hpp"
#include "tessel/media_insights/data_room/upgrade.hpp"

namespace tessel::python::ops {

namespace mi = media_insights;

Value compile_media_insights_dcr(Args& args) { return mi::compile_media_insights_dcr(args.text(0)); }

Value create_media_insights_dcr(Args& args) { return mi::create_media_insights_dcr(args.text(0)); }

Value get_media_insights_dcr_features(Args& args) { return mi::get_media_insights_dcr_features(args.text(0)); }

Value get_media_insights_data_room_requirements(Args& args) {
  return mi::get_media_insights_data_room_requirements(args.text(0));
}

Value compile_media_insights_request(Args& args) {
  return mi::compile_media_insights_request(args.text(0), args.bytes(1));
}

Value decompile_media_insights_response(Args& args) {
  return mi::decompile_media_insights_response(args.text(0), args.bytes(1));
}

// Reads and writes the document itself, so that each of the three stages has its prefix.
Value upgrade_media_insights_dcr_to_latest(Args& args) {
  auto dcr = with_prefix<Failure, json::ReadError, ErrorText::long_form>(
      "Failed to decode input: ", [&] { return mi::deserialize_media_insights_dcr_json(args.text(0)); });
  const auto latest =
      stage("Failed to upgrade Media Insights DCR: ", [&] { return mi::upgrade_media_insights_dcr(std::move(dcr)); });
  return stage("Failed to encode Media Insights DCR: ", [&] { return mi::serialize_media_insights_dcr_json(latest); });
}

}  // namespace tessel::python::ops
