// Arbitrary bytes as a media insights request with the caller's authentication, and as the
// request with the driver's response (media_request_checks.hpp).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "media_request_checks.hpp"
#include "tessel/media_insights/request_compiler.hpp"
#include "tessel/media_insights/response_decompiler.hpp"

namespace mi = tessel::media_insights;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessel::fuzz::check_media_request(std::string_view(reinterpret_cast<const char*>(data), size),
                                    mi::compile_media_insights_request, mi::decompile_media_insights_response);
  return 0;
}
