// Arbitrary bytes as a KD media request with the caller's authentication, and as the request
// with the driver's response (media_request_checks.hpp).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "media_request_checks.hpp"
#include "tessel/kd_media/request_compiler.hpp"
#include "tessel/kd_media/response_decompiler.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessel::fuzz::check_media_request(std::string_view(reinterpret_cast<const char*>(data), size),
                                    tessel::kd_media::compile_kd_media_request,
                                    tessel::kd_media::decompile_kd_media_response);
  return 0;
}
