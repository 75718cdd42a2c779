/*
 * Adapts the data lab functions to the call frame: each operation picks its converted arguments by
 * position and returns a Value, which must hold an alternative that to_python reads for the
 * function's ResultKind. Nothing is caught here, so a tessel::Error travels up to call_function,
 * which puts the function's own prefix before its text.
 */
#include <variant>

#include "python/bytes_storage.hpp"
#include "python/operations.hpp"
#include "tessel/data_lab/operations.hpp"
#include "tessel/kd_media/dcr.hpp"
#include "tessel/lookalike_media/operations.hpp"
#include "tessel/media_insights/dcr.hpp"
#include "tessel/media_insights/operations.hpp"

namespace tessel::python::ops {

Value compile_data_lab(Args& args) {
  return written_bytes([&](proto::Storage& out) { data_lab::compile_data_lab(args.text(0), out); });
}

Value create_data_lab(Args& args) { return data_lab::create_data_lab(args.text(0)); }

Value get_data_lab_features(Args& args) { return data_lab::get_data_lab_features(args.text(0)); }

Value update_data_lab_enclave_specifications(Args& args) {
  // All four arguments are texts, so the compiler cannot catch a swapped pair: these positions
  // must follow the order of the parameters in the FunctionSpec.
  return data_lab::update_data_lab_enclave_specifications(args.text(0), args.text(1), args.text(2), args.text(3));
}

// The data lab is read first, so that its failure is the one reported when both fail.
Value is_data_lab_compatible_with_media_insights_dcr(Args& args) {
  const data_lab::DataLab lab = data_lab::parse_data_lab(args.text(0));
  const media_insights::MediaInsightsDcr dcr = media_insights::deserialize_media_insights_dcr_json(args.text(1));
  return data_lab::is_data_lab_compatible_with_consumer_requirements(
      lab, media_insights::get_dcr_consumer_requirements(dcr));
}

Value is_data_lab_compatible_with_lookalike_media_dcr(Args& args) {
  const data_lab::DataLab lab = data_lab::parse_data_lab(args.text(0));
  const lookalike_media::LookalikeMediaDcr dcr = lookalike_media::deserialize_dcr_json(args.text(1));
  return data_lab::is_data_lab_compatible_with_lookalike_requirements(
      lab, lookalike_media::get_lookalike_media_dcr_requirements(dcr));
}

// As for media insights: the data lab first, then what the DCR consumes.
Value is_data_lab_compatible_with_kd_media_dcr(Args& args) {
  const data_lab::DataLab lab = data_lab::parse_data_lab(args.text(0));
  const kd_media::KdMediaDcr dcr = kd_media::deserialize_kd_media_dcr_json(args.text(1));
  // The requirements are read straight from the parsed DCR, with no derivation step, and go
  // through the same consumer check as those of media insights.
  return data_lab::is_data_lab_compatible_with_consumer_requirements(lab, dcr.inner().consumes);
}

}  // namespace tessel::python::ops
