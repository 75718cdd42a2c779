// Decodes arbitrary bytes as a DataRoom and as a ConfigurationCommit. What decodes must
// encode to bytes that decode to an equal message and encode to the same bytes again; the
// decode into views must agree with the decode into the message structs.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../support/view_agreement.hpp"
#include "round_trip.hpp"
#include "tessel/messages/configuration_commit.hpp"
#include "tessel/messages/data_room.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  tessel::fuzz::expect_round_trip<tessel::messages::DataRoom>(input);
  tessel::fuzz::expect_round_trip<tessel::messages::ConfigurationCommit>(input);
  if (!tessel::test::view_disagreement<tessel::messages::DataRoom>(input).empty()) std::abort();
  if (!tessel::test::view_disagreement<tessel::messages::ConfigurationCommit>(input).empty()) std::abort();
  return 0;
}
