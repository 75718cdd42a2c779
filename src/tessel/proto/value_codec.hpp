#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tessel/proto/decode_error.hpp"
#include "tessel/proto/schema.hpp"
#include "tessel/proto/wire.hpp"
#include "tessel/util/utf8.hpp"

// The wire encoding of one value of each kind: its wire type, its default test, the size
// and bytes it takes after its key (written back to front, ending at a given place), and,
// for all but messages (merge.hpp), how one occurrence is read.
namespace tessel::proto {

template <Message M>
std::size_t encoded_length(const M& message);

namespace detail {

template <Message M>
char* write_body_before(char* end, const M& message);

template <class Kind>
struct Codec;

template <class Kind>
struct LengthDelimitedCodec {
  static constexpr WireType wire = WireType::LengthDelimited;
  static bool is_default(const std::string& value) { return value.empty(); }
  static std::size_t size(const std::string& value) { return varint_size(value.size()) + value.size(); }
  static char* write_before(char* end, const std::string& value) { return write_bytes_before(end, value); }
};

template <>
struct Codec<Bytes> : LengthDelimitedCodec<Bytes> {
  [[gnu::always_inline]] static std::string_view read(Reader& in) { return in.length_delimited(); }
};

template <>
struct Codec<String> : LengthDelimitedCodec<String> {
  [[gnu::always_inline]] static std::string_view read(Reader& in) {
    const std::string_view text = in.length_delimited();
    if (!util::ascii(text) && !util::valid_utf8(text)) [[unlikely]]
      fail("invalid string value: data is not UTF-8 encoded");
    return text;
  }
};

// Integers and bools travel as varints; signed values are sign-extended to 64 bits, and
// decoding keeps the low bits that the type holds.
template <class T>
struct VarintCodec {
  static constexpr WireType wire = WireType::Varint;
  static std::uint64_t wide(T value) {
    if constexpr (std::is_signed_v<T>) {
      return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    } else {
      return static_cast<std::uint64_t>(value);
    }
  }
  static bool is_default(T value) { return value == T{}; }
  static std::size_t size(T value) { return varint_size(wide(value)); }
  static char* write_before(char* end, T value) { return write_varint_before(end, wide(value)); }
  static T read(Reader& in) {
    const std::uint64_t value = in.varint();
    if constexpr (std::is_same_v<T, bool>) {
      return value != 0;
    } else {
      return static_cast<T>(value);
    }
  }
};

template <>
struct Codec<bool> : VarintCodec<bool> {};
template <>
struct Codec<std::int32_t> : VarintCodec<std::int32_t> {};
template <>
struct Codec<std::int64_t> : VarintCodec<std::int64_t> {};
template <>
struct Codec<std::uint32_t> : VarintCodec<std::uint32_t> {};
template <>
struct Codec<std::uint64_t> : VarintCodec<std::uint64_t> {};

// An enumeration is an int32 on the wire; any number read is kept, listed or not.
template <Enumeration E>
struct Codec<E> {
  static_assert(std::is_same_v<std::underlying_type_t<E>, std::int32_t>, "enumerations are int32");
  using Number = VarintCodec<std::int32_t>;
  static constexpr WireType wire = WireType::Varint;
  static std::uint64_t wide(E value) { return Number::wide(static_cast<std::int32_t>(value)); }
  static bool is_default(E value) { return static_cast<std::int32_t>(value) == 0; }
  static std::size_t size(E value) { return Number::size(static_cast<std::int32_t>(value)); }
  static char* write_before(char* end, E value) { return Number::write_before(end, static_cast<std::int32_t>(value)); }
  static E read(Reader& in) { return static_cast<E>(Number::read(in)); }
};

// A float is four bytes, little-endian. 0.0 (and -0.0) is its default; NaN is not.
template <>
struct Codec<float> {
  static constexpr WireType wire = WireType::ThirtyTwoBit;
  static bool is_default(float value) { return value == 0.0f; }
  static std::size_t size(float) { return 4; }
  static char* write_before(char* end, float value) {
    return write_fixed32_before(end, std::bit_cast<std::uint32_t>(value));
  }
  static float read(Reader& in) { return std::bit_cast<float>(in.fixed32()); }
};

// A nested message: its body length, then its body.
template <Message M>
struct Codec<M> {
  static constexpr WireType wire = WireType::LengthDelimited;
  static bool is_default(const M& value) { return value == M{}; }
  static std::size_t size(const M& value) {
    const std::size_t length = encoded_length(value);
    return varint_size(length) + length;
  }
  static char* write_before(char* end, const M& value) {
    char* start = write_body_before(end, value);
    return write_varint_before(start, static_cast<std::size_t>(end - start));
  }
};

}  // namespace detail
}  // namespace tessel::proto
