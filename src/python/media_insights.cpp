/*
 * Binds the media insights operations to the library. Most functions forward their arguments and
 * return the library's result directly; compiling a DCR instead writes into storage supplied by
 * written_bytes, and upgrading chains a read, an upgrade and a write.
 */
#include "python/bytes_storage.hpp"
#include "python/operations.hpp"
#include "python/staged_upgrade.hpp"
#include "tessel/media_insights/dcr.hpp"
#include "tessel/media_insights/operations.hpp"
#include "tessel/media_insights/request_compiler.hpp"
#include "tessel/media_insights/response_decompiler.hpp"
#include "tessel/media_insights/upgrade.hpp"

namespace tessel::python::ops {

namespace mi = media_insights;

Value compile_media_insights_dcr(Args& args) {
  return written_bytes([&](proto::Storage& out) { mi::compile_media_insights_dcr(args.text(0), out); });
}

Value create_media_insights_dcr(Args& args) { return mi::create_media_insights_dcr(args.text(0)); }

Value get_media_insights_dcr_features(Args& args) { return mi::get_media_insights_dcr_features(args.text(0)); }

Value get_media_insights_data_room_requirements(Args& args) {
  return mi::get_media_insights_data_room_requirements(args.text(0));
}

// The indices follow the table row: the request text first, then the serialized user
// authentication as bytes.
Value compile_media_insights_request(Args& args) {
  return mi::compile_media_insights_request(args.text(0), args.bytes(1));
}

Value decompile_media_insights_response(Args& args) {
  return mi::decompile_media_insights_response(args.text(0), args.bytes(1));
}

// Reads and writes the document itself, so that each of the three stages has its prefix.
Value upgrade_media_insights_dcr_to_latest(Args& args) {
  // The prefixes cover the upgrade and encode stages, in that order; exchanging them would still
  // compile but would label failures with the wrong stage.
  return upgrade_in_stages(args.text(0), "Failed to upgrade Media Insights DCR: ",
                           "Failed to encode Media Insights DCR: ", mi::deserialize_media_insights_dcr_json,
                           mi::upgrade_media_insights_dcr, mi::serialize_media_insights_dcr_json);
}

}  // namespace tessel::python::ops
