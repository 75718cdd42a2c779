#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "tessel/proto/codec.hpp"
#include "tessel/proto/debug_text.hpp"

// Decodes `input` as a length-delimited M. What decodes must encode to bytes that decode
// to an equal message and encode to the same bytes again; a failed decode must say why.
namespace tessel::fuzz {

template <class M>
void expect_round_trip(std::string_view input) {
  M decoded;
  try {
    decoded = proto::decode_length_delimited<M>(input);
  } catch (const proto::DecodeError& error) {
    if (error.description().empty()) std::abort();
    return;
  }
  const std::string encoded = proto::encode_length_delimited(decoded);
  const M again = proto::decode_length_delimited<M>(encoded);
  if (!(again == decoded)) std::abort();
  if (proto::encode_length_delimited(again) != encoded) std::abort();
  if (proto::debug_text(again).empty()) std::abort();
}

}  // namespace tessel::fuzz
