#include "tessel/proto/wire.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "tessel/proto/decode_error.hpp"

namespace tessel::proto {

using detail::fail;

std::string_view wire_type_name(WireType type) {
  switch (type) {
    case WireType::Varint:
      return "Varint";
    case WireType::SixtyFourBit:
      return "SixtyFourBit";
    case WireType::LengthDelimited:
      return "LengthDelimited";
    case WireType::StartGroup:
      return "StartGroup";
    case WireType::EndGroup:
      return "EndGroup";
    case WireType::ThirtyTwoBit:
      return "ThirtyTwoBit";
  }
  return "";
}

std::uint64_t Reader::varint_slow() {
  std::uint64_t value = 0;
  for (int count = 0; count < 10 && pos_ < end_; ++count) {
    const auto byte = static_cast<std::uint8_t>(*pos_++);
    value |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * count);
    if (byte < 0x80) {
      // The tenth byte holds the 64th bit only.
      if (count == 9 && byte > 1) break;
      return value;
    }
  }
  fail("invalid varint");
}

Key Reader::key_slow() {
  const std::uint64_t key = varint();
  if (key > 0xffffffffu) fail(fmt::format("invalid key value: {}", key));
  const auto type = static_cast<std::uint32_t>(key & 7);
  if (type > 5) fail(fmt::format("invalid wire type value: {}", type));
  const auto number = static_cast<std::uint32_t>(key >> 3);
  if (number == 0) fail("invalid tag value: 0");
  return {number, static_cast<WireType>(type)};
}

void Reader::underflow() { fail("buffer underflow"); }

std::uint32_t Reader::fixed32() {
  const char* start = pos_;
  advance(4);
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(start[i])) << (8 * i);
  return value;
}

void Reader::skip(Key key, int budget) {
  if (budget == 0) fail("recursion limit reached");
  switch (key.type) {
    case WireType::Varint:
      varint();
      return;
    case WireType::SixtyFourBit:
      advance(8);
      return;
    case WireType::LengthDelimited:
      advance(varint());
      return;
    case WireType::ThirtyTwoBit:
      advance(4);
      return;
    case WireType::EndGroup:
      fail("unexpected end group tag");
    case WireType::StartGroup:
      for (;;) {
        const Key inner = this->key();
        if (inner.type == WireType::EndGroup) {
          if (inner.number != key.number) fail("unexpected end group tag");
          return;
        }
        skip(inner, budget - 1);
      }
  }
}

namespace {

// The varint at `pos`, moving `pos` past it; false, `pos` left anywhere, where none ends before `end`.
[[gnu::always_inline]] inline bool step_varint(const char*& pos, const char* end, std::uint64_t& value) {
  if (pos < end && static_cast<std::uint8_t>(*pos) < 0x80) {
    value = static_cast<std::uint8_t>(*pos++);
    return true;
  }
  // Two bytes: the lengths of most nested messages.
  if (end - pos >= 2 && static_cast<std::uint8_t>(pos[1]) < 0x80) {
    value = (static_cast<std::uint8_t>(pos[0]) & 0x7fu) |
            (static_cast<std::uint64_t>(static_cast<std::uint8_t>(pos[1])) << 7);
    pos += 2;
    return true;
  }
  value = 0;
  for (int count = 0; count < 10 && pos < end; ++count) {
    const auto byte = static_cast<std::uint8_t>(*pos++);
    value |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * count);
    if (byte < 0x80) return true;
  }
  return false;
}

// Moves `pos` past the value of a field of wire type `type`; false where it does not end before `end` or is a group.
[[gnu::always_inline]] inline bool step_value(const char*& pos, const char* end, WireType type) {
  std::uint64_t value = 0;
  std::uint64_t size = 0;
  switch (type) {
    case WireType::Varint:
      return step_varint(pos, end, value);
    case WireType::SixtyFourBit:
      size = 8;
      break;
    case WireType::ThirtyTwoBit:
      size = 4;
      break;
    case WireType::LengthDelimited:
      if (!step_varint(pos, end, size)) return false;
      break;
    default:
      return false;
  }
  if (size > static_cast<std::uint64_t>(end - pos)) return false;
  pos += size;
  return true;
}

}  // namespace

std::size_t Reader::count_run(Key key) const {
  const std::uint64_t wanted = key_of(key.number, key.type);
  const char* pos = pos_;
  const char* end = frame_end_;
  std::size_t count = 1;
  if (!step_value(pos, end, key.type)) return count;
  if (wanted < 0x80) {
    // A key of one byte (fields 1 to 15) is compared as that byte. Each step waits for the memory of the next
    // occurrence, which a long run of large messages takes from far: the one after it is fetched early, guessed
    // at the distance of the last step.
    const char byte = static_cast<char>(wanted);
    const char* previous = pos;
    while (pos < end && *pos == byte && step_value(++pos, end, key.type)) {
      // As an integer: the guess may lie past the input, where no pointer may point.
      const auto at = reinterpret_cast<std::uintptr_t>(pos);
      __builtin_prefetch(reinterpret_cast<const void*>(2 * at - reinterpret_cast<std::uintptr_t>(previous)));
      previous = pos;
      ++count;
    }
    return count;
  }
  std::uint64_t found = 0;
  while (pos < end && step_varint(pos, end, found) && found == wanted && step_value(pos, end, key.type)) ++count;
  return count;
}

}  // namespace tessel::proto
