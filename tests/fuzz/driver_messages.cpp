// Decodes arbitrary bytes as the two messages that callers hand to the request and
// response operations: UserAuth and GcgResponse.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "round_trip.hpp"
#include "tessel/messages/gcg_response.hpp"
#include "tessel/messages/user_auth.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  tessel::fuzz::expect_round_trip<tessel::messages::UserAuth>(input);
  tessel::fuzz::expect_round_trip<tessel::messages::GcgResponse>(input);
  return 0;
}
