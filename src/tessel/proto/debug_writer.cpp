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
    : out_(std::move(start)),
      size_(out_.size()),
      pretty_(layout == Layout::pretty),
      limit_(limit == SIZE_MAX ? SIZE_MAX : size_ + limit) {
  hold_room(256);
}

void DebugWriter::hold_room(std::size_t count) {
  if (count <= out_.size() - size_) return;
  out_.resize(size_);
  // Only the text is copied when the room moves; it grows twice as large at least.
  if (count > out_.capacity() - size_) out_.reserve(std::max(2 * out_.capacity(), size_ + count));
  use_whole_room();
}

void DebugWriter::use_whole_room() {
  out_.resize_and_overwrite(out_.capacity(), [](char*, std::size_t size) { return size; });
  end_ = std::min(limit_, out_.size());
}

template <class Append>
void DebugWriter::append_to_string(Append&& append) {
  out_.resize(size_);
  append(out_);
  size_ = out_.size();
  use_whole_room();
}

template <class Fill>
void DebugWriter::put_within_limit(std::size_t count, Fill&& fill) {
  const std::size_t kept = std::min(count, limit_ - size_);
  hold_room(kept);
  fill(out_.data() + size_, kept);
  size_ += kept;
  dropped_ += count - kept;
}

void DebugWriter::put_slowly(std::string_view text) {
  put_within_limit(text.size(), [&](char* at, std::size_t kept) { std::memcpy(at, text.data(), kept); });
}

void DebugWriter::pretty_entry(Group& group) {
  if (group.empty) {
    put(group.open);
    group.empty = false;
  } else {
    put(",");
  }
  indent();
}

void DebugWriter::quoted(std::string_view text) {
  // A text that needs no escape is copied between its quotes.
  if (fits(text.size() + 2) && util::debug_plain_head(text) == text.size()) {
    char* at = out_.data() + size_;
    at[0] = '"';
    // An absent string's view holds no pointer.
    if (!text.empty()) std::memcpy(at + 1, text.data(), text.size());
    at[text.size() + 1] = '"';
    size_ += text.size() + 2;
    return;
  }
  if (full()) {
    dropped_ += util::debug_quoted_size(text);
    return;
  }
  // Only what fits below the limit is written; the rest is counted.
  append_to_string([&](std::string& out) { dropped_ += util::append_debug_quoted_prefix(out, text, limit_ - size_); });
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
  if (next == 0 || next == bytes.size() || limit_ - size_ < 2 * (longest_separator + 3)) return next;
  // The separator of every entry after the first, as entry() writes it.
  const std::size_t start = size_;
  entry(list);
  const std::string separator = out_.substr(start, size_ - start);
  put(byte_decimals[static_cast<unsigned char>(bytes[next++])].text());
  // Then as many entries as surely fit below the limit, written straight into the text.
  const std::size_t most = separator.size() + 3;
  const std::size_t count = std::min(bytes.size() - next, (limit_ - size_) / most);
  // Room for the whole last table entry of the compact form, which is stored as a block of 8.
  hold_room(count * most + sizeof(CompactEntry::text));
  char* const begin = out_.data();
  char* at = begin + size_;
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
  size_ = static_cast<std::size_t>(at - begin);
  return next + count;
}

void DebugWriter::repeat(std::size_t begin, std::size_t end) {
  // Past the limit the bytes repeated need not be there at all.
  if (full()) {
    dropped_ += end - begin;
    return;
  }
  // The source is read after the room is held, which may move the text.
  put_within_limit(end - begin, [&](char* at, std::size_t kept) { std::memcpy(at, out_.data() + begin, kept); });
}

void DebugWriter::put_spaces(std::size_t count) {
  put_within_limit(count, [](char* at, std::size_t kept) { std::memset(at, ' ', kept); });
}

void DebugWriter::indent() {
  put("\n");
  put_spaces(static_cast<std::size_t>(depth_) * 4);
}

}  // namespace tessel::proto
