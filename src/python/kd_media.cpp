#include <string>
#include <vector>

#include "python/operations.hpp"
#include "tessel/json/error.hpp"
#include "tessel/kd_media/audience/dependencies.hpp"
#include "tessel/kd_media/audience/parameter_payloads.hpp"

namespace tessel::python::ops {
namespace {

// Every text of the list as one audience; the reader's own text reaches nobody.
std::vector<kd_media::Audience> convert_audiences(const std::vector<std::string>& texts) {
  std::vector<kd_media::Audience> audiences;
  audiences.reserve(texts.size());
  try {
    for (const std::string& text : texts) audiences.push_back(kd_media::read_audience(text));
  } catch (const json::ReadError&) {
    throw Failure{"Failed to convert audience"};
  }
  return audiences;
}

}  // namespace

Value get_parameter_payloads(Args& args) {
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
  return std::vector<std::string>(ids.begin(), ids.end());
}

}  // namespace tessel::python::ops
