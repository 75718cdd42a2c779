// Decodes arbitrary bytes as a DataRoom and as a ConfigurationCommit. What decodes must
// encode to bytes that decode to an equal message and encode to the same bytes again.
#include <cstdint>
#include <string_view>

#include "round_trip.hpp"
#include "tessel/messages/configuration_commit.hpp"
#include "tessel/messages/data_room.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  tessel::fuzz::expect_round_trip<tessel::messages::DataRoom>(input);
  tessel::fuzz::expect_round_trip<tessel::messages::ConfigurationCommit>(input);
  return 0;
}
