// Decodes arbitrary bytes as a DataRoom and as a ConfigurationCommit. What decodes must
// encode to bytes that decode to an equal message and encode to the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tessel/messages/configuration_commit.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/proto/debug_text.hpp"

namespace {

template <class M>
void round_trip(std::string_view input) {
  M decoded;
  try {
    decoded = tessel::proto::decode_length_delimited<M>(input);
  } catch (const tessel::proto::DecodeError& error) {
    if (error.description().empty()) std::abort();
    return;
  }
  const std::string encoded = tessel::proto::encode_length_delimited(decoded);
  const M again = tessel::proto::decode_length_delimited<M>(encoded);
  if (!(again == decoded)) std::abort();
  if (tessel::proto::encode_length_delimited(again) != encoded) std::abort();
  if (tessel::proto::debug_text(again).empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  round_trip<tessel::messages::DataRoom>(input);
  round_trip<tessel::messages::ConfigurationCommit>(input);
  return 0;
}
