// Arbitrary bytes as a KD media request with the caller's authentication, and as the request
// with the driver's response: the first line is the request text, the rest the bytes. Both
// operations must give a result or fail with a library error; a compiled request must decode
// again as one driver request.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tessel/error.hpp"
#include "tessel/kd_media/data_room/request_compiler.hpp"
#include "tessel/kd_media/data_room/response_decompiler.hpp"
#include "tessel/messages/gcg_request.hpp"
#include "tessel/proto/codec.hpp"

namespace kd = tessel::kd_media;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  const std::string_view request = input.substr(0, line_end);
  const std::string_view bytes = line_end == std::string_view::npos ? std::string_view{} : input.substr(line_end + 1);
  try {
    const std::string compiled = kd::compile_kd_media_request(request, bytes);
    const auto decoded = tessel::proto::decode_length_delimited<tessel::messages::GcgRequest>(compiled);
    if (tessel::proto::encode_length_delimited(decoded) != compiled) std::abort();
  } catch (const tessel::Error&) {
  }
  try {
    kd::decompile_kd_media_response(request, bytes);
  } catch (const tessel::Error&) {
  }
  return 0;
}
