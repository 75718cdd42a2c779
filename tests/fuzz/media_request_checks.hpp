#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "tessel/error.hpp"
#include "tessel/messages/gcg_request.hpp"
#include "tessel/proto/codec.hpp"

// The input of a media request target: the first line is the request text, the rest the bytes
// (the caller's authentication, and the driver's response). Both operations must give a result
// or fail with a library error; a compiled request must decode again as one driver request.
namespace tessel::fuzz {

template <class Compile, class Decompile>
void check_media_request(std::string_view input, Compile compile, Decompile decompile) {
  const std::size_t line_end = input.find('\n');
  const std::string_view request = input.substr(0, line_end);
  const std::string_view bytes = line_end == std::string_view::npos ? std::string_view{} : input.substr(line_end + 1);
  try {
    const std::string compiled = compile(request, bytes);
    const auto decoded = proto::decode_length_delimited<messages::GcgRequest>(compiled);
    if (proto::encode_length_delimited(decoded) != compiled) std::abort();
  } catch (const Error&) {
  }
  try {
    decompile(request, bytes);
  } catch (const Error&) {
  }
}

}  // namespace tessel::fuzz
