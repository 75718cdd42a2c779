/*
 * Binds the KD media operations to the library: each function picks its converted arguments by
 * position, calls one library entry point and returns the result as a Value. Compiling a DCR goes
 * through written_bytes, which supplies the storage to write into, and the upgrade runs as three
 * separate stages. The three audience functions share convert_audiences, which parses the whole
 * list before the library sees any of it.
 */
#include <string>
#include <vector>

#include "python/bytes_storage.hpp"
#include "python/operations.hpp"
#include "python/staged_upgrade.hpp"
#include "tessel/json/error.hpp"
#include "tessel/kd_media/audience/dependencies.hpp"
#include "tessel/kd_media/audience/parameter_payloads.hpp"
#include "tessel/kd_media/dcr.hpp"
#include "tessel/kd_media/operations.hpp"
#include "tessel/kd_media/request_compiler.hpp"
#include "tessel/kd_media/response_decompiler.hpp"
#include "tessel/kd_media/upgrade.hpp"

namespace tessel::python::ops {
namespace {

// Every text of the list as one audience; the reader's own text reaches nobody.
std::vector<kd_media::Audience> convert_audiences(const std::vector<std::string>& texts) {
  // The result keeps the order of the input, one audience per text with duplicates included; an
  // empty list gives an empty vector.
  std::vector<kd_media::Audience> audiences;
  audiences.reserve(texts.size());
  // The first unreadable text ends the conversion, and the audiences read so far are dropped. Only
  // json::ReadError is replaced by the fixed message; other exceptions pass through unchanged.
  try {
    for (const std::string& text : texts) audiences.push_back(kd_media::read_audience(text));
  } catch (const json::ReadError&) {
    throw Failure{"Failed to convert audience"};
  }
  return audiences;
}

}  // namespace

Value compile_kd_media_dcr(Args& args) {
  return written_bytes([&](proto::Storage& out) { kd_media::compile_kd_media_dcr(args.text(0), out); });
}

Value create_kd_media_dcr(Args& args) { return kd_media::create_kd_media_dcr(args.text(0)); }

Value get_kd_media_dcr_features(Args& args) { return kd_media::get_kd_media_dcr_features(args.text(0)); }

Value get_kd_media_data_room_requirements(Args& args) { return kd_media::get_kd_media_dcr_requirements(args.text(0)); }

Value compile_kd_media_request(Args& args) { return kd_media::compile_kd_media_request(args.text(0), args.bytes(1)); }

Value decompile_kd_media_response(Args& args) {
  return kd_media::decompile_kd_media_response(args.text(0), args.bytes(1));
}

// Reads and writes the document itself, so that each of the three stages has its prefix.
Value upgrade_kd_media_dcr_to_latest(Args& args) {
  // Only two prefixes are given because upgrade_in_stages supplies the one for decoding itself.
  // The three functions run in the order listed, each on the result of the one before.
  return upgrade_in_stages(args.text(0), "Failed to upgrade Kandrel DCR: ", "Failed to encode Kandrel DCR: ",
                           kd_media::deserialize_kd_media_dcr_json, kd_media::upgrade_kd_media_dcr,
                           kd_media::serialize_kd_media_dcr_json);
}

Value get_parameter_payloads(Args& args) {
  // Conversion comes first, so an unreadable audience is reported before the target reference in
  // argument 0 is looked at.
  const auto audiences = convert_audiences(args.list(1));
  return kd_media::serialize_audience_parameter_payloads(
      kd_media::build_audience_parameter_payloads(args.text(0), audiences));
}

Value does_audience_depend_on_lookalike_audience(Args& args) {
  const auto audiences = convert_audiences(args.list(1));
  return kd_media::check_audience_depends_on_lookalike(args.text(0), audiences);
}

Value get_audience_dependencies(Args& args) {
  const auto audiences = convert_audiences(args.list(1));
  const kd_media::AudienceIds ids = kd_media::find_audience_dependencies(args.text(0), audiences, {});
  // Copies the ids into a list of strings, in the iteration order of AudienceIds, to match the
  // row's TextList result.
  return std::vector<std::string>(ids.begin(), ids.end());
}

}  // namespace tessel::python::ops
