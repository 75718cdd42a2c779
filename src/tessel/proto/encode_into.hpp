#pragma once

#include <cstddef>

#include "tessel/proto/codec.hpp"
#include "tessel/proto/storage.hpp"

namespace tessel::proto {

// The length-delimited encoding of `message` written into `out`, which is made exactly as long: the bytes are
// written once, where their owner keeps them.
template <Message M>
void encode_length_delimited(const M& message, Storage& out) {
  const std::size_t length = encoded_length(message);
  const std::size_t total = varint_size(length) + length;
  char* data = out.resize(total);
  write_varint(data, length);
  detail::write_body_before(data + total, message);
}

}  // namespace tessel::proto
