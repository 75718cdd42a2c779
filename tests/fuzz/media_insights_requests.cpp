// Arbitrary bytes as a media insights request with the caller's authentication, and as the
// request with the driver's response (media_dcr_checks.hpp).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "media_dcr_checks.hpp"
#include "tessel/media_insights/data_room/request_compiler.hpp"
#include "tessel/media_insights/data_room/response_decompiler.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessel::fuzz::check_media_request(std::string_view(reinterpret_cast<const char*>(data), size),
                                    tessel::media_insights::compile_media_insights_request,
                                    tessel::media_insights::decompile_media_insights_response);
  return 0;
}
