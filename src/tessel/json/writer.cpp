#include "tessel/json/writer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tessel/json/float_text.hpp"
#include "tessel/json/string_scan.hpp"

namespace tessel::json {
namespace {

// For each byte: 0 when written as it is, 'u' for \u00xx, else the letter after the backslash.
constexpr std::array<char, 256> escapes = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

}  // namespace

// The text is written straight into the caller's string, which is kept longer than the text while
// writing: growing it eight times over at a time touches fewer fresh pages, copies less and asks
// the allocator for large blocks less often than smaller steps (the growth of a 5 MB document
// copies 2.4 MB, four times over would copy 5.6 MB), and the room never written costs no memory.
Writer::Writer(std::string& out) : out_(out) {
  const std::size_t used = out_.size();
  out_.resize_and_overwrite(std::max<std::size_t>(out_.capacity(), used + 64),
                            [](char*, std::size_t size) { return size; });
  cur_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

Writer::~Writer() { out_.resize(static_cast<std::size_t>(cur_ - out_.data())); }

void Writer::grow(std::size_t count) {
  const auto used = static_cast<std::size_t>(cur_ - out_.data());
  out_.resize_and_overwrite(std::max(8 * out_.size(), used + count), [](char*, std::size_t size) { return size; });
  cur_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

namespace {

// The eight decimal digits of `value` (below 10^8, leading zeros included) as the bytes of a word, the first digit
// lowest: the halves of four digits, their hundreds, their tens, each step splitting every lane in two at once.
std::uint64_t eight_digits(std::uint32_t value) {
  std::uint64_t lanes = value / 10000 | static_cast<std::uint64_t>(value % 10000) << 32;
  // x * 10486 >> 20 is x / 100 for x below 10^4, and x * 103 >> 10 is x / 10 for x below 100.
  const std::uint64_t hundreds = (lanes * 10486) >> 20 & 0x0000007f0000007fULL;
  lanes = hundreds | (lanes - 100 * hundreds) << 16;
  const std::uint64_t tens = (lanes * 103) >> 10 & 0x000f000f000f000fULL;
  lanes = tens | (lanes - 10 * tens) << 8;
  return lanes + scan::ones * '0';
}

// Writes `value` (below 10^16) in decimal at `out`, where sixteen bytes may be written; returns the end.
char* write_digits(char* out, std::uint64_t value) {
  if (value < 10) {
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  // The first word of digits without its leading zeros: shifted down past them and stored whole.
  const auto put_leading = [&out](std::uint64_t digits) {
    const int zeros = std::countr_zero(digits - scan::ones * '0') / 8;
    digits >>= 8 * zeros;
    std::memcpy(out, &digits, 8);
    out += 8 - zeros;
  };
  if (value < 100000000) {
    put_leading(eight_digits(static_cast<std::uint32_t>(value)));
    return out;
  }
  put_leading(eight_digits(static_cast<std::uint32_t>(value / 100000000)));
  const std::uint64_t low = eight_digits(static_cast<std::uint32_t>(value % 100000000));
  std::memcpy(out, &low, 8);
  return out + 8;
}

}  // namespace

void Writer::unsigned_integer(std::uint64_t value) {
  reserve(20);
  cur_ = value < 10'000'000'000'000'000 ? write_digits(cur_, value) : std::to_chars(cur_, end_, value).ptr;
}

void Writer::signed_integer(std::int64_t value) {
  reserve(20);
  if (value < 0 && value > -10'000'000'000'000'000) {
    *cur_ = '-';
    cur_ = write_digits(cur_ + 1, static_cast<std::uint64_t>(-value));
  } else if (value >= 0) {
    unsigned_integer(static_cast<std::uint64_t>(value));
  } else {
    cur_ = std::to_chars(cur_, end_, value).ptr;
  }
}

void Writer::floating(double value) {
  if (!std::isfinite(value)) {
    null();
    return;
  }
  reserve(max_float_text);
  cur_ = write_float(cur_, value);
}

void Writer::floating(float value) {
  if (!std::isfinite(value)) {
    null();
    return;
  }
  reserve(max_float_text);
  cur_ = write_float(cur_, value);
}

namespace {

// Copies the plain run at `p` (see plain_run) to `out` and returns its length. Whole blocks
// of sixteen bytes are copied before they are looked at, so `out` may receive bytes of the
// text past the run (as many as the text has).
std::size_t copy_plain_run(char* out, const char* p, const char* end) {
  const char* start = p;
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (p - start)), bytes);
    const unsigned stops = scan::block_stops(bytes);
    if (stops != 0) return static_cast<std::size_t>(p - start) + static_cast<std::size_t>(std::countr_zero(stops));
    p += 16;
  }
  if (p != end && end - start >= 16) {
    // The last bytes: the block ending at `end`, whose bytes before `p` are plain and copied.
    const char* last = end - 16;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (last - start)), bytes);
    const unsigned stops = scan::block_stops(bytes) >> (p - last);
    if (stops != 0) return static_cast<std::size_t>(p - start) + static_cast<std::size_t>(std::countr_zero(stops));
    return static_cast<std::size_t>(end - start);
  }
#endif
  bool non_ascii = false;
  const std::size_t run = plain_run_by_words(p, end, non_ascii);
  scan::copy_bytes(out + (p - start), p, run);
  return static_cast<std::size_t>(p - start) + run;
}

// Copies the `size` bytes at `p` to `out` when `size` is at most sixteen and none of them needs an
// escape, by a few loads and stores that may overlap; false (nothing copied) otherwise.
bool copy_short_plain(char* out, const char* p, std::size_t size) {
  if (size >= 4) {
    std::uint64_t head;
    std::uint64_t tail;
    unsigned stops;
    if (size >= 8) {
      head = scan::load(p);
      tail = scan::load(p + size - 8);
#if defined(__SSE2__)
      stops = scan::block_stops(_mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head)));
#else
      stops = (scan::stops(head) | scan::stops(tail)) != 0;  // a mark only stands above a stop
#endif
    } else {
      head = scan::load_half(p);
      tail = scan::load_half(p + size - 4);
      // The zero bytes above each half read as stops: only the low four bytes count.
#if defined(__SSE2__)
      stops = scan::block_stops(_mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head))) & 0x0f0f;
#else
      stops = ((scan::stops(head) | scan::stops(tail)) & 0x80808080) != 0;
#endif
    }
    if (stops != 0) return false;
    if (size >= 8) {
      std::memcpy(out, &head, 8);
      std::memcpy(out + size - 8, &tail, 8);
    } else {
      const auto head_bytes = static_cast<std::uint32_t>(head);
      const auto tail_bytes = static_cast<std::uint32_t>(tail);
      std::memcpy(out, &head_bytes, 4);
      std::memcpy(out + size - 4, &tail_bytes, 4);
    }
    return true;
  }
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(p[i]);
    if (byte < 0x20 || byte == '"' || byte == '\\') return false;
  }
  for (std::size_t i = 0; i < size; ++i) out[i] = p[i];
  return true;
}

}  // namespace

void Writer::string(std::string_view text) {
  // Room for the quotes and the plain bytes; escapes ask for more as they come.
  reserve(text.size() + 2);
  char* out = cur_;
  *out++ = '"';
  // Most strings are short and plain: the cursor stays in a register while they are copied.
  if (text.size() <= 16 && copy_short_plain(out, text.data(), text.size())) {
    out[text.size()] = '"';
    cur_ = out + text.size() + 1;
    return;
  }
  cur_ = out;
  escaped_string(text);
}

void Writer::string_of(const std::string& text) {
#if defined(__SSE2__)
  // The room of a string is its capacity and the terminator: sixteen bytes may be read from it.
  const std::size_t size = text.size();
  if (size < 16 && text.capacity() >= 15) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
    if ((scan::block_stops(bytes) & ((1u << size) - 1)) == 0) {
      reserve(18);
      *cur_ = '"';
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cur_ + 1), bytes);
      cur_[size + 1] = '"';
      cur_ += size + 2;
      return;
    }
  }
#endif
  string(text);
}

void Writer::escaped_string(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  const char* p = text.data();
  const char* end = p + text.size();
  for (;;) {
    const std::size_t run = copy_plain_run(cur_, p, end);
    cur_ += run;
    p += run;
    if (p == end) break;
    const auto byte = static_cast<unsigned char>(*p++);
    const char escape = escapes[byte];
    // The escape takes up to six bytes where the byte took one.
    reserve(6 + static_cast<std::size_t>(end - p) + 1);
    char* out = cur_;
    *out++ = '\\';
    *out++ = escape;
    if (escape == 'u') {
      *out++ = '0';
      *out++ = '0';
      *out++ = hex[byte >> 4];
      *out++ = hex[byte & 0xf];
    }
    cur_ = out;
  }
  *cur_++ = '"';
}

}  // namespace tessel::json
