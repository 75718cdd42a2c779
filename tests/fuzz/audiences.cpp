// Arbitrary text as an audience list: the first line is the target id, every further line one
// audience document. What reads must write, read again and write again to the same text; the
// three audience operations must answer or fail with a compile error, and agree with each
// other. The whole text is also read as a requested audience payload.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_round_trip.hpp"
#include "tessel/kd_media/audience/dependencies.hpp"
#include "tessel/kd_media/audience/parameter_payloads.hpp"

namespace {

using namespace tessel::kd_media;

using tessel::fuzz::read_round_trip;

template <class Operation>
auto answer(Operation operation) -> std::optional<decltype(operation())> {
  try {
    return operation();
  } catch (const tessel::CompileError&) {
    return std::nullopt;
  }
}

void expect_sorted_and_without_mutable_data(const RequestedAudiencePayload& payload) {
  const auto by_id = [](const Audience& a, const Audience& b) { return audience_id(a) < audience_id(b); };
  if (!std::ranges::is_sorted(payload.audiences, by_id)) std::abort();
  if (std::ranges::adjacent_find(payload.audiences, [](const Audience& a, const Audience& b) {
        return audience_id(a) == audience_id(b);
      }) != payload.audiences.end()) {
    std::abort();
  }
  for (const Audience& audience : payload.audiences) {
    if (!(copy_audience_without_mutable_data(audience) == audience)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  read_round_trip<RequestedAudiencePayload>(input);

  const std::size_t first_break = input.find('\n');
  if (first_break == std::string_view::npos) return 0;
  const std::string_view target = input.substr(0, first_break);
  std::vector<Audience> audiences;
  for (std::string_view rest = input.substr(first_break + 1); !rest.empty();) {
    const std::size_t line_break = rest.find('\n');
    auto audience = read_round_trip<Audience>(rest.substr(0, line_break));
    if (!audience) return 0;
    audiences.push_back(std::move(*audience));
    rest = line_break == std::string_view::npos ? std::string_view() : rest.substr(line_break + 1);
  }

  const auto dependencies = answer([&] { return find_audience_dependencies(target, audiences, {}); });
  if (dependencies && dependencies->contains(target)) std::abort();
  const auto on_lookalike = answer([&] { return check_audience_depends_on_lookalike(target, audiences); });
  const auto payloads = answer([&] { return build_audience_parameter_payloads(target, audiences); });
  if (!dependencies && (on_lookalike || payloads)) std::abort();
  if (!payloads) return 0;
  if (on_lookalike && *on_lookalike != payloads->lal.has_value()) std::abort();
  expect_sorted_and_without_mutable_data(payloads->generate);
  if (payloads->lal) expect_sorted_and_without_mutable_data(*payloads->lal);
  if (read_round_trip<AudienceParameterPayloads>(serialize_audience_parameter_payloads(*payloads)) != payloads) {
    std::abort();
  }
  return 0;
}
