#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tessel::proto {

enum class WireType : std::uint8_t {
  Varint = 0,
  SixtyFourBit = 1,
  LengthDelimited = 2,
  StartGroup = 3,
  EndGroup = 4,
  ThirtyTwoBit = 5,
};

std::string_view wire_type_name(WireType type);

// The recursion budget a decode starts its outermost message's fields with: 100 levels,
// of which the outermost message takes one.
inline constexpr int top_level_budget = 99;

constexpr std::size_t varint_size(std::uint64_t value) {
  // 1 byte per started group of 7 bits, at least one.
  return static_cast<std::size_t>((std::bit_width(value | 1) + 6) / 7);
}

constexpr std::uint64_t key_of(std::uint32_t number, WireType type) {
  return (static_cast<std::uint64_t>(number) << 3) | static_cast<std::uint64_t>(type);
}

inline char* write_varint(char* out, std::uint64_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<char>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<char>(value);
  return out;
}

// The writers below fill a buffer from its end: each writes its bytes so that they end at
// `end` and returns where they start. A message is encoded back to front, so that the
// length of a nested message is known, as the distance written, when its prefix is due.

inline char* write_varint_before(char* end, std::uint64_t value) {
  char* start = end - varint_size(value);
  write_varint(start, value);
  return start;
}

inline char* write_fixed32_before(char* end, std::uint32_t value) {
  end -= 4;
  for (int i = 0; i < 4; ++i) end[i] = static_cast<char>(value >> (8 * i));
  return end;
}

inline char* write_bytes_before(char* end, std::string_view bytes) {
  end -= bytes.size();
  if (!bytes.empty()) std::memcpy(end, bytes.data(), bytes.size());
  return write_varint_before(end, bytes.size());
}

struct Key {
  std::uint32_t number;
  WireType type;
};

// A cursor over the whole input. Reads never go past its end; a nested message that
// reads past its own declared end is caught by its caller ("delimited length exceeded").
// Every failure throws detail::DecodeFailure.
class Reader {
 public:
  explicit Reader(std::string_view input) : pos_(input.data()), end_(input.data() + input.size()) {}

  const char* position() const { return pos_; }
  std::size_t remaining() const { return static_cast<std::size_t>(end_ - pos_); }

  std::uint64_t varint() {
    if (pos_ < end_ && static_cast<std::uint8_t>(*pos_) < 0x80) return static_cast<std::uint8_t>(*pos_++);
    return varint_slow();
  }
  Key key();
  // A varint length, then that many bytes.
  std::string_view length_delimited();
  std::uint32_t fixed32();
  // Skips one occurrence of a field that the message does not define.
  void skip(Key key, int budget);

  // The end of the message being read, which merge_framed sets and restores.
  const char* frame_end() const { return frame_end_; }
  void set_frame_end(const char* end) { frame_end_ = end; }
  // How many occurrences of `key` the rest of the message holds, counting the one whose value is next: read
  // ahead without moving, for reserving a repeated field's elements. Counting stops, without failing, at the
  // first occurrence it cannot step over; the decode itself then reports it.
  std::size_t count_ahead(Key key) const;

 private:
  std::uint64_t varint_slow();
  void advance(std::uint64_t count);

  const char* pos_;
  const char* end_;
  const char* frame_end_ = end_;
};

}  // namespace tessel::proto
