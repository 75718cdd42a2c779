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

  [[gnu::always_inline]] std::uint64_t varint() {
    if (pos_ < end_ && static_cast<std::uint8_t>(*pos_) < 0x80) return static_cast<std::uint8_t>(*pos_++);
    // Two bytes: the lengths of most nested messages and longer strings.
    if (end_ - pos_ >= 2 && static_cast<std::uint8_t>(pos_[1]) < 0x80) {
      const std::uint64_t value = (static_cast<std::uint8_t>(pos_[0]) & 0x7fu) |
                                  (static_cast<std::uint64_t>(static_cast<std::uint8_t>(pos_[1])) << 7);
      pos_ += 2;
      return value;
    }
    return varint_slow();
  }
  [[gnu::always_inline]] Key key() {
    // A key of one byte (fields 1 to 15) with a valid wire type needs none of the checks of key_slow.
    if (pos_ < end_) {
      const auto byte = static_cast<std::uint8_t>(*pos_);
      if (byte >= 8 && byte < 0x80 && (byte & 7) <= 5) {
        ++pos_;
        return {static_cast<std::uint32_t>(byte >> 3), static_cast<WireType>(byte & 7)};
      }
    }
    return key_slow();
  }
  // The next key as the value of its varint, unchecked: what key_of makes of a field's number and wire type. A key
  // that matches no field's is read again with key(), which checks it.
  [[gnu::always_inline]] std::uint64_t key_code() { return varint(); }
  // Moves back to `position`, one that this reader has read from.
  void rewind(const char* position) { pos_ = position; }
  // A varint length, then that many bytes.
  [[gnu::always_inline]] std::string_view length_delimited() {
    const std::uint64_t length = varint();
    const char* start = pos_;
    advance(length);
    return {start, static_cast<std::size_t>(length)};
  }
  std::uint32_t fixed32();
  // Skips one occurrence of a field that the message does not define.
  void skip(Key key, int budget);

  // The end of the message being read, which merge_framed sets and restores.
  const char* frame_end() const { return frame_end_; }
  void set_frame_end(const char* end) { frame_end_ = end; }
  // How many occurrences of `key` follow each other from here, counting the one whose value is next: read ahead
  // without moving, for reserving a repeated field's elements, which encoders write in one run. Counting stops,
  // without failing, at the first other key and at the first occurrence it cannot step over; the decode itself
  // then reports it.
  std::size_t count_run(Key key) const;

 private:
  std::uint64_t varint_slow();
  Key key_slow();
  void advance(std::uint64_t count) {
    if (count > remaining()) [[unlikely]]
      underflow();
    pos_ += count;
  }
  [[noreturn]] static void underflow();

  const char* pos_;
  const char* end_;
  const char* frame_end_ = end_;
};

}  // namespace tessel::proto
