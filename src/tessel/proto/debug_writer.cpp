#include "tessel/proto/debug_writer.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tessel/util/debug_quote.hpp"

namespace tessel::proto {
namespace {

struct Decimal {
  std::array<char, 3> digits;
  std::size_t size;
  std::string_view text() const { return {digits.data(), size}; }
};

// The decimal text of every byte value.
constexpr std::array<Decimal, 256> byte_decimals = [] {
  std::array<Decimal, 256> table{};
  for (std::size_t value = 0; value < table.size(); ++value) {
    Decimal& decimal = table[value];
    decimal.size = value >= 100 ? 3 : value >= 10 ? 2 : 1;
    for (std::size_t i = decimal.size, rest = value; i-- > 0; rest /= 10) decimal.digits[i] = char('0' + rest % 10);
  }
  return table;
}();

// The digits of the decimal texts of `bytes`: one for each, one more for each from 10 and another for each from 100,
// counted 16 bytes a step with SSE2.
std::size_t decimal_digits(std::string_view bytes) {
  std::size_t digits = bytes.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  while (i + 16 <= bytes.size()) {
    // Per byte lane at most 2 a step: 127 steps fit a byte before the lanes are summed.
    __m128i lanes = zero;
    for (std::size_t step = 0; step < 127 && i + 16 <= bytes.size(); ++step, i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
      lanes = _mm_add_epi8(lanes, _mm_min_epu8(_mm_subs_epu8(block, _mm_set1_epi8(9)), one));
      lanes = _mm_add_epi8(lanes, _mm_min_epu8(_mm_subs_epu8(block, _mm_set1_epi8(99)), one));
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    digits += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
              static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (const char byte : bytes.substr(i)) {
    const auto value = static_cast<unsigned char>(byte);
    digits += (value >= 10) + (value >= 100);
  }
  return digits;
}

// An entry of a bytes list after the first in the compact form: ", " and the decimal text, stored in one step.
struct CompactEntry {
  std::array<char, 8> text;
  std::size_t size;
};

constexpr std::array<CompactEntry, 256> compact_entries = [] {
  std::array<CompactEntry, 256> table{};
  for (std::size_t value = 0; value < table.size(); ++value) {
    const Decimal& decimal = byte_decimals[value];
    CompactEntry& entry = table[value];
    entry.text[0] = ',';
    entry.text[1] = ' ';
    for (std::size_t i = 0; i < decimal.size; ++i) entry.text[2 + i] = decimal.digits[i];
    entry.size = 2 + decimal.size;
  }
  return table;
}();

}  // namespace

DebugWriter::DebugWriter(Layout layout, std::size_t limit, std::string start)
    : out_(std::move(start)), pretty_(layout == Layout::pretty), limit_(limit) {
  if (limit == SIZE_MAX) return;
  limit_ = out_.size() + limit;
  out_.reserve(limit_ + sizeof(CompactEntry::text));
}

DebugWriter::Group DebugWriter::open_struct(std::string_view name) {
  put(name);
  ++depth_;
  return {" {", "}", true, true};
}

DebugWriter::Group DebugWriter::open_tuple(std::string_view name) {
  put(name);
  ++depth_;
  return {"(", ")", false, true};
}

DebugWriter::Group DebugWriter::open_list() {
  ++depth_;
  return {"[", "]", false, false};
}

DebugWriter::Group DebugWriter::open_map() {
  ++depth_;
  return {"{", "}", false, false};
}

void DebugWriter::entry(Group& group) {
  if (group.empty) {
    put(group.open);
    if (pretty_) {
      indent();
    } else if (group.padded) {
      put(" ");
    }
    group.empty = false;
  } else if (pretty_) {
    put(",");
    indent();
  } else {
    put(", ");
  }
}

void DebugWriter::field(Group& group, std::string_view name) {
  entry(group);
  put(name);
  put(": ");
}

void DebugWriter::close(const Group& group) {
  --depth_;
  if (group.empty) {
    if (!group.named) {
      put(group.open);
      put(group.close);
    }
    return;
  }
  if (pretty_) {
    put(",");
    indent();
  } else if (group.padded) {
    put(" ");
  }
  put(group.close);
}

void DebugWriter::quoted(std::string_view text) {
  if (!full()) {
    util::append_debug_quoted(out_, text);
    if (out_.size() > limit_) {
      dropped_ += out_.size() - limit_;
      out_.resize(limit_);
    }
    return;
  }
  dropped_ += util::debug_quoted_size(text);
}

void DebugWriter::byte_list(std::string_view bytes) {
  auto list = open_list();
  std::size_t next = 0;
  const auto put_next = [&] {
    entry(list);
    put(byte_decimals[static_cast<unsigned char>(bytes[next++])].text());
  };
  if (!bytes.empty()) put_next();
  next = put_entries_in_room(list, bytes, next);
  while (next < bytes.size() && !full()) put_next();
  if (next < bytes.size()) {
    // Past the limit the entries left are only counted, each after the same separator.
    const std::size_t before = dropped_;
    entry(list);
    dropped_ += (dropped_ - before) * (bytes.size() - next - 1) + decimal_digits(bytes.substr(next));
  }
  close(list);
}

std::size_t DebugWriter::put_entries_in_room(Group& list, std::string_view bytes, std::size_t next) {
  // A separator takes at most ",\n" and the indent.
  const std::size_t longest_separator = 2 + static_cast<std::size_t>(depth_) * 4;
  if (next == 0 || next == bytes.size() || limit_ - out_.size() < 2 * (longest_separator + 3)) return next;
  // The separator of every entry after the first, as entry() writes it.
  const std::size_t start = out_.size();
  entry(list);
  const std::string separator = out_.substr(start);
  out_.append(byte_decimals[static_cast<unsigned char>(bytes[next++])].text());
  // Then as many entries as surely fit below the limit, written straight into the text.
  const std::size_t most = separator.size() + 3;
  const std::size_t count = std::min(bytes.size() - next, (limit_ - out_.size()) / most);
  const std::size_t start_of_entries = out_.size();
  // Room for the whole last table entry of the compact form, which is stored as a block of 8.
  out_.resize(start_of_entries + count * most + sizeof(CompactEntry::text));
  char* at = out_.data() + start_of_entries;
  if (separator == ", ") {
    for (const char byte : bytes.substr(next, count)) {
      const CompactEntry& entry = compact_entries[static_cast<unsigned char>(byte)];
      std::memcpy(at, entry.text.data(), entry.text.size());
      at += entry.size;
    }
  } else {
    for (const char byte : bytes.substr(next, count)) {
      const Decimal& decimal = byte_decimals[static_cast<unsigned char>(byte)];
      for (const char c : separator) *at++ = c;
      std::memcpy(at, decimal.digits.data(), decimal.digits.size());
      at += decimal.size;
    }
  }
  out_.resize(static_cast<std::size_t>(at - out_.data()));
  return next + count;
}

void DebugWriter::put_within_limit(std::string_view text) {
  const std::size_t room = limit_ - out_.size();
  if (text.size() <= room) return out_.append(text), void();
  out_.append(text.substr(0, room));
  dropped_ += text.size() - room;
}

void DebugWriter::put_spaces(std::size_t count) {
  const std::size_t room = limit_ - out_.size();
  if (count <= room) return out_.append(count, ' '), void();
  out_.append(room, ' ');
  dropped_ += count - room;
}

void DebugWriter::indent() {
  put("\n");
  put_spaces(static_cast<std::size_t>(depth_) * 4);
}

}  // namespace tessel::proto
