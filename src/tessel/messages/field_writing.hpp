#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "tessel/proto/value_codec.hpp"
#include "tessel/proto/wire.hpp"

// Fields written front to back from views of their values, for the encoders that write a worker configuration
// straight from the strings it names instead of first copying them into its message: the bytes are those the codec
// writes for the message that holds the same values.
namespace tessel::messages::fields {

constexpr std::uint64_t length_delimited_key(std::uint32_t number) {
  return proto::key_of(number, proto::WireType::LengthDelimited);
}

// The size of a length's varint; most lengths take one byte.
constexpr std::size_t length_size(std::size_t length) { return length < 0x80 ? 1 : proto::varint_size(length); }

// A length-delimited field of `body` bytes: its key, its length and the body.
constexpr std::size_t delimited_size(std::uint32_t number, std::size_t body) {
  return proto::varint_size(length_delimited_key(number)) + length_size(body) + body;
}

// A string field of `length` bytes: none at all when the string is empty, as the codec leaves out an empty string.
constexpr std::size_t string_size(std::uint32_t number, std::size_t length) {
  return length == 0 ? 0 : delimited_size(number, length);
}
constexpr std::size_t string_size(std::uint32_t number, std::string_view value) {
  return string_size(number, value.size());
}

// A number field (a bool, an integer or an enumeration), by the codec's rules: none at all at its default, and a
// signed value sign-extended to 64 bits.
template <class T>
std::size_t varint_size(std::uint32_t number, T value) {
  using C = proto::detail::Codec<T>;
  return C::is_default(value) ? 0 : proto::varint_size(proto::key_of(number, C::wire)) + C::size(value);
}

template <class T>
char* write_varint(char* at, std::uint32_t number, T value) {
  using C = proto::detail::Codec<T>;
  if (C::is_default(value)) return at;
  return proto::write_varint(proto::write_varint(at, proto::key_of(number, C::wire)), C::wide(value));
}

// Writes the key and length of a length-delimited field of `body` bytes at `at`; returns where its body goes.
inline char* write_delimited_head(char* at, std::uint32_t number, std::size_t body) {
  at = proto::write_varint(at, length_delimited_key(number));
  if (body < 0x80) {
    *at = static_cast<char>(body);
    return at + 1;
  }
  return proto::write_varint(at, body);
}

// Writes `bytes` at `at`; returns their end. Most of what is written is a name of a few dozen bytes: up to 32 are
// copied as two blocks of fixed size that overlap where they must, without a call.
inline char* write_raw(char* at, std::string_view bytes) {
  const char* from = bytes.data();
  const std::size_t size = bytes.size();
  if (size > 32) {
    std::memcpy(at, from, size);
  } else if (size >= 16) {
    std::memcpy(at, from, 16);
    std::memcpy(at + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(at, from, 8);
    std::memcpy(at + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(at, from, 4);
    std::memcpy(at + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    at[0] = from[0];
    at[size / 2] = from[size / 2];
    at[size - 1] = from[size - 1];
  }
  return at + size;
}

inline char* write_string(char* at, std::uint32_t number, std::string_view value) {
  if (value.empty()) return at;
  return write_raw(write_delimited_head(at, number, value.size()), value);
}

}  // namespace tessel::messages::fields
