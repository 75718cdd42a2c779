// Arbitrary bytes as a lookalike media request with the caller's authentication, and as the
// request with the driver's response (media_request_checks.hpp).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "media_request_checks.hpp"
#include "tessel/lookalike_media/request_compiler.hpp"
#include "tessel/lookalike_media/response_decompiler.hpp"

namespace lm = tessel::lookalike_media;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessel::fuzz::check_media_request(std::string_view(reinterpret_cast<const char*>(data), size),
                                    lm::compile_lookalike_media_request, lm::decompile_lookalike_media_response);
  return 0;
}
