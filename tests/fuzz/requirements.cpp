// Arbitrary text as consumer requirements and, after the first line break, as a data lab's
// requirements. What reads must write, read again and write again to the same text; the
// compatibility checks must not depend on the order of the provider's flags.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json_round_trip.hpp"
#include "tessel/feature/compatibility.hpp"

namespace {

using namespace tessel::feature;

using tessel::fuzz::read_round_trip;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_break = input.find('\n');
  const auto consumer = read_round_trip<ConsumerRequirements>(input.substr(0, line_break));
  if (line_break == std::string_view::npos) return 0;
  const auto provider = read_round_trip<Requirements>(input.substr(line_break + 1));
  if (!consumer || !provider) return 0;

  Requirements reversed = *provider;
  std::reverse(reversed.optional.begin(), reversed.optional.end());
  std::reverse(reversed.required.begin(), reversed.required.end());
  if (consumer_requirements_accept_provider(*consumer, *provider) !=
      consumer_requirements_accept_provider(*consumer, reversed)) {
    std::abort();
  }
  const Requirements consumed{.optional = consumer->optional, .required = provider->optional};
  if (is_data_lab_compatible_with_lookalike_requirements(*provider, consumed) !=
      is_data_lab_compatible_with_lookalike_requirements(reversed, consumed)) {
    std::abort();
  }
  return 0;
}
