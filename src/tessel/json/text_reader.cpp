/*
 * Reads JSON text by moving one cursor, cur_, towards end_. A typed read peeks at the next token,
 * tries a short path for common input, and otherwise falls back to parse_number, parse_string_rest
 * or fail_invalid_type. Arrays and objects are opened against a depth budget, walked by Seq and
 * Map, which hand the same reader back for the nested values, and then closed. Problems are thrown
 * as Failure with a byte offset, which error() turns into line and column. Strings come back as
 * views of the text or of scratch_, which the next escaped string overwrites, so they must be
 * copied to be kept.
 */
#include "tessel/json/text_reader.hpp"

#include "tessel/util/utf8.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "tessel/json/float_text.hpp"
#include "tessel/json/string_scan.hpp"

namespace tessel::json {
namespace {

constexpr std::string_view eof_value = "EOF while parsing a value";
constexpr std::string_view eof_string = "EOF while parsing a string";
constexpr std::string_view eof_list = "EOF while parsing a list";
constexpr std::string_view eof_object = "EOF while parsing an object";
constexpr std::string_view invalid_number = "invalid number";

// Takes an int so that the -1 peek_token gives at the end of the text can be passed and is no
// digit.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool is_space(int c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The character that the one-letter escape `letter` stands for, or 0 where it is none ('u' included).
char simple_escape(char letter) {
  // Zero can mean "none" because no one-letter escape produces a NUL character.
  switch (letter) {
    case '"':
    case '\\':
    case '/':
      return letter;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

// Whether a number that did not fit a double is too large (rather than too small): its
// decimal magnitude, the digits before the point plus the exponent, is above zero.
bool magnitude_above_one(std::string_view number) {
  std::size_t i = number.front() == '-' ? 1 : 0;
  // Zeros between the point and the first nonzero digit lower the magnitude: 123 gives 3, 0.5
  // gives 0 and 0.001 gives -2. With the exponent added, 1e400 comes to 401 (too large) and
  // 0.001e-400 to -402 (too small).
  long magnitude = 0;
  bool seen_nonzero = false;
  for (; i < number.size() && is_digit(number[i]); ++i) {
    if (number[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++magnitude;
  }
  if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && is_digit(number[i]); ++i) {
      if (seen_nonzero) continue;
      if (number[i] != '0') {
        seen_nonzero = true;
      } else {
        --magnitude;
      }
    }
  }
  long exponent = 0;
  if (i < number.size()) {  // 'e' or 'E'
    ++i;
    bool negative = false;
    // No bounds check is needed here: parse_number has already made sure that a digit follows the
    // 'e' and its sign.
    if (number[i] == '+' || number[i] == '-') negative = number[i++] == '-';
    // The cap keeps an exponent of any length from overflowing; once at 100000 the value stays
    // there.
    for (; i < number.size(); ++i) exponent = std::min(exponent * 10 + (number[i] - '0'), 100000L);
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent > 0;
}

// The double nearest to integer.fraction, when one division finds it: the digits make an integer
// of at most 53 bits and the divisor is a power of ten that a double holds exactly.
bool exact_decimal(std::uint64_t integer, std::string_view fraction, bool negative, double& out) {
  constexpr std::uint64_t max_exact = std::uint64_t{1} << 53;
  // The divisor is looked up by the number of fraction digits, so a fraction longer than the table
  // cannot be handled here.
  if (fraction.size() >= std::size(powers_of_ten)) return false;
  std::uint64_t digits = integer;
  for (const char c : fraction) {
    // Checked before multiplying, so the product cannot wrap. A value that passes may still end
    // slightly above 2^53 after the last digit, which the check after the loop catches.
    if (digits > max_exact / 10) return false;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (digits > max_exact) return false;
  // For 12.34 the digits are 1234 and the divisor 100. Both operands are exact, so the division
  // rounds once and gives the nearest double.
  const double value = static_cast<double>(digits) / powers_of_ten[fraction.size()];
  out = negative ? -value : value;
  return true;
}

// The failure for a bare string such as "A" where the variant expects content.
Failure unit_variant_found(std::string_view expected) {
  return invalid_type({.kind = Unexpected::Kind::unit_variant}, Wording::text, expected);
}

}  // namespace

// Inlined: the readers call it between every two tokens. Compact text has no whitespace
// there, and no byte above the space is whitespace.
[[gnu::always_inline]] inline int TextReader::peek_token() {
  // The result is the byte as 0 to 255, or -1 at the end, so a NUL byte in the text is not
  // mistaken for the end. Whitespace is consumed, the token itself is not.
  if (cur_<end_&& static_cast<unsigned char>(*cur_)> ' ') [[likely]]
    return static_cast<unsigned char>(*cur_);
  while (cur_ < end_ && is_space(*cur_)) ++cur_;
  return cur_ < end_ ? static_cast<unsigned char>(*cur_) : -1;
}

// For places where a value must follow: the end of the text is a failure here, so callers need not
// test for -1.
[[gnu::always_inline]] inline int TextReader::peek_value() {
  const int c = peek_token();
  if (c < 0) fail_peek(eof_value);
  return c;
}

// Matches what follows the first letter of null, true or false, which the caller has consumed. On
// a mismatch or too little text, expect_ident goes over it again byte by byte to find the exact
// place of the failure.
[[gnu::always_inline]] inline void TextReader::take_ident(std::string_view rest) {
  if (static_cast<std::size_t>(end_ - cur_) >= rest.size() && scan::same_bytes(cur_, rest.data(), rest.size())) {
    cur_ += rest.size();
    return;
  }
  expect_ident(rest);
}

void TextReader::expect_colon_past_space() {
  const int c = peek_token();
  if (c == ':') [[likely]] {
    ++cur_;
    return;
  }
  if (c < 0) fail_peek(eof_object);
  fail_peek("expected `:`");
}

// Inlined: most strings are keys and short values, a plain run up to the closing quote.
[[gnu::always_inline]] inline std::string_view TextReader::parse_string_view() {
  // The opening quote has been consumed already. On the short path the result is a view of the
  // text itself, without a copy.
  const char* start = cur_;
  bool non_ascii = false;
  cur_ += plain_run(cur_, end_, non_ascii);
  if (cur_ != end_ && *cur_ == '"' && !non_ascii) [[likely]] {
    return {start, static_cast<std::size_t>(cur_++ - start)};
  }
  // cur_ stands at whatever ended the run, and non_ascii tells whether the bytes from start up to
  // there still need a UTF-8 check.
  return parse_string_rest(start, non_ascii);
}

// Walks the elements of an array whose bracket is already consumed. Elements are read through the
// same reader, so one must be read completely before next() is called again.
class TextReader::Seq final : public SeqAccess {
 public:
  explicit Seq(TextReader& reader) : r_(reader) {}

  Reader* next() override { return r_.next_element(first_) ? &r_ : nullptr; }

 private:
  TextReader& r_;
  bool first_ = true;
};

// Walks the entries of an object in the order next_key, then value or skip_value; the next key can
// be found only once the cursor is past the previous value.
class TextReader::Map final : public MapAccess {
 public:
  explicit Map(TextReader& reader) : r_(reader) {}

  bool next_key(std::string_view& key) override { return r_.next_key(first_, key); }

  // The colon is consumed here rather than by next_key, so this is to be called once per key.
  Reader& value() override {
    r_.expect_colon();
    return r_;
  }

  void skip_value() override { r_.skip_entry(); }

 private:
  TextReader& r_;
  bool first_ = true;
};

// Moves to the next item and returns its first byte, or returns `close` without consuming it,
// which leaves the bracket to the closing step. In [1,] the comma is consumed and the bracket
// behind it gives "trailing comma"; in [1 2] the 2 gives the separator message. A comma in first
// place is returned as if it began an item, and reading that item fails.
int TextReader::next_item(bool& first, int close, std::string_view eof, std::string_view separator) {
  int c = peek_token();
  if (c == close) return c;
  if (c == ',' && !first) {
    ++cur_;
    c = peek_token();
  } else if (c < 0) {
    fail_peek(eof);
  } else if (first) {
    first = false;
  } else {
    fail_peek(separator);
  }
  if (c == close) fail_peek("trailing comma");
  if (c < 0) fail_peek(eof_value);
  return c;
}

bool TextReader::next_element_past_space(bool& first) {
  return next_item(first, ']', eof_list, "expected `,` or `]`") != ']';
}

// On true the opening quote of the key is consumed as well, which is where parse_string_view
// expects to start.
bool TextReader::next_entry_past_space(bool& first) {
  const int c = next_item(first, '}', eof_object, "expected `,` or `}`");
  if (c == '}') return false;
  if (c != '"') fail_peek("key must be a string");
  ++cur_;
  return true;
}

std::string_view TextReader::parse_string() { return parse_string_view(); }

// The content after a variant key: inside an object (`bare` false) or after a bare string.
class TextReader::Variant final : public VariantAccess {
 public:
  Variant(TextReader& reader, bool bare) : r_(reader), bare_(bare) {}

  void unit() override { r_.variant_unit(bare_); }

  // The content is read by the same reader, which stands just before it; a bare string has no
  // content, so it is refused.
  Reader& newtype() override {
    if (bare_) r_.refuse_bare("newtype variant");
    return r_;
  }

  void tuple(const Expected& expected, SeqVisitor& visitor) override {
    if (bare_) r_.refuse_bare("tuple variant");
    r_.read_seq(expected, visitor);
  }

  void record(const Expected& expected, StructVisitor& visitor) override {
    if (bare_) r_.refuse_bare("struct variant");
    r_.read_struct(expected, visitor);
  }

 private:
  TextReader& r_;
  bool bare_;
};

TextReader::TextReader(std::string_view text)
    : begin_(text.data()), cur_(text.data()), end_(text.data() + text.size()) {}

// For failures at a byte that has been consumed: the offset counts what lies before cur_.
void TextReader::fail_here(std::string_view reason) const { throw Failure{std::string(reason), offset()}; }

// For failures at a byte that was only peeked at: one is added to count that byte, capped at the
// size of the text when the failure is at its end.
void TextReader::fail_peek(std::string_view reason) const {
  throw Failure{std::string(reason), std::min(offset() + 1, static_cast<std::size_t>(end_ - begin_))};
}

// A failure that already has an offset keeps it, since it was placed nearer to its cause.
void TextReader::place(Failure& failure) const {
  if (failure.offset == Failure::unplaced) failure.offset = offset();
}

// Places a failure behind the container it arose in, by running the closing step `end` first. If
// that step fails too, its failure is dropped and the offset is where it stopped: the first
// failure is the one reported.
void TextReader::place_after(Failure& failure, void (TextReader::*end)()) {
  if (failure.offset != Failure::unplaced) return;
  try {
    (this->*end)();
  } catch (const Failure&) {
  }
  failure.offset = offset();
}

ReadError TextReader::error(const Failure& failure) const {
  if (failure.offset == Failure::unplaced) return ReadError(failure.reason, 0, 0);
  // The last line break is found first (memrchr reads a block a step): the text of a document on one line is read
  // once, and the breaks are counted only before the last.
  const void* last = failure.offset == 0 ? nullptr : memrchr(begin_, '\n', failure.offset);
  if (last == nullptr) return ReadError(failure.reason, 1, failure.offset);
  const auto last_break = static_cast<std::size_t>(static_cast<const char*>(last) - begin_);
  const std::size_t line = 2 + static_cast<std::size_t>(std::count(begin_, begin_ + last_break, '\n'));
  return ReadError(failure.reason, line, failure.offset - last_break - 1);
}

// The callers run this before they consume the bracket, so that fail_peek points at the bracket. A
// budget of n lets n - 1 containers be open at once.
void TextReader::enter() {
  if (--remaining_depth_ == 0) fail_peek("recursion limit exceeded");
}

// The byte that differs is consumed before the failure, so the offset includes it.
void TextReader::expect_ident(std::string_view rest) {
  for (const char expected : rest) {
    if (cur_ == end_) fail_here(eof_value);
    if (*cur_++ != expected) fail_here("expected ident");
  }
}

// Consumes the closing bracket after the elements have been read. A visitor may stop early, so
// further elements can still be there: a comma is followed to tell [1,] from an array with unread
// elements.
void TextReader::end_seq() {
  const int c = peek_token();
  if (c == ']') {
    ++cur_;
    return;
  }
  if (c == ',') {
    ++cur_;
    if (peek_token() == ']') fail_peek("trailing comma");
    fail_peek("trailing characters");
  }
  if (c < 0) fail_peek(eof_list);
  fail_peek("trailing characters");
}

void TextReader::end_map() {
  const int c = peek_token();
  if (c == '}') {
    ++cur_;
    return;
  }
  // Unlike in end_seq, a comma is reported as trailing without a look at what follows it.
  if (c == ',') fail_peek("trailing comma");
  if (c < 0) fail_peek(eof_object);
  fail_peek("trailing characters");
}

// Only whitespace may follow the document.
void TextReader::finish() {
  if (peek_token() >= 0) fail_peek("trailing characters");
}

// Reads the value at the cursor to say what was found instead of `expected`, and throws on every
// path, so callers need no return after it. If that value is itself malformed, its syntax failure
// is thrown in place of the type failure.
void TextReader::fail_invalid_type(std::string_view expected) {
  // At the end of the text c is 0, which matches no case and ends as "expected value".
  const int c = cur_ < end_ ? static_cast<unsigned char>(*cur_) : 0;
  Unexpected found{.kind = Unexpected::Kind::null};
  switch (c) {
    case 'n':
      ++cur_;
      expect_ident("ull");
      break;
    case 't':
      ++cur_;
      expect_ident("rue");
      found = {.kind = Unexpected::Kind::boolean, .boolean = true};
      break;
    case 'f':
      ++cur_;
      expect_ident("alse");
      found = {.kind = Unexpected::Kind::boolean, .boolean = false};
      break;
    case '"':
      ++cur_;
      found = {.kind = Unexpected::Kind::string, .string = parse_string_view()};
      break;
    case '[':
      // Arrays and objects are not read, so the failure is placed before the bracket; for the
      // scalar kinds it is placed behind the value.
      found = {.kind = Unexpected::Kind::sequence};
      break;
    case '{':
      found = {.kind = Unexpected::Kind::map};
      break;
    default:
      if (c != '-' && !is_digit(c)) fail_peek("expected value");
      found = unexpected(parse_number());
  }
  Failure failure = invalid_type(found, Wording::text, expected);
  failure.offset = offset();
  throw failure;
}

// Must be called at a '-' or a digit. Integers that fit 64 bits keep their exact value; a point,
// an exponent or too many digits make a float. On return cur_ is just behind the number.
Number TextReader::parse_number() {
  const char* start = cur_;
  const bool negative = *cur_ == '-';
  if (negative) ++cur_;
  if (cur_ == end_) fail_here(eof_value);
  const char first = *cur_++;
  std::uint64_t significand = 0;
  bool floating = false;
  // A zero must stand alone before the point or exponent, so 01 is refused.
  if (first == '0') {
    if (cur_ < end_ && is_digit(*cur_)) fail_peek(invalid_number);
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    // Nineteen digits always fit 64 bits, and twenty digits and one more never do.
    const char* short_end = cur_ + std::min<std::ptrdiff_t>(end_ - cur_, 18);
    while (cur_ < short_end && is_digit(*cur_)) {
      significand = significand * 10 + static_cast<std::uint64_t>(*cur_++ - '0');
    }
    if (cur_ < end_ && is_digit(*cur_)) {
      const auto digit = static_cast<std::uint64_t>(*cur_ - '0');
      // Asks whether a twentieth digit fits without overflowing. After 1844674407370955161 the
      // digit 5 gives the largest 64-bit value and is taken; the digit 6 is left unread, which the
      // next test sees and turns into a float.
      if (significand <= (UINT64_MAX - digit) / 10) {
        significand = significand * 10 + digit;
        ++cur_;
      }
      if (cur_ < end_ && is_digit(*cur_)) {
        floating = true;  // too large for 64 bits: the rest of the digits make a float
        while (cur_ < end_ && is_digit(*cur_)) ++cur_;
      }
    }
  } else {
    fail_here(invalid_number);
  }
  // The significand holds every digit before the point and no exponent follows.
  bool plain_decimal = !floating;
  std::string_view fraction;
  if (cur_ < end_ && *cur_ == '.') {
    floating = true;
    ++cur_;
    const char* digits = cur_;
    while (cur_ < end_ && is_digit(*cur_)) ++cur_;
    // At least one digit must follow the point.
    if (cur_ == digits) fail_peek(cur_ < end_ ? invalid_number : eof_value);
    fraction = {digits, static_cast<std::size_t>(cur_ - digits)};
  }
  if (cur_ < end_ && (*cur_ == 'e' || *cur_ == 'E')) {
    plain_decimal = false;
    floating = true;
    ++cur_;
    if (cur_ < end_ && (*cur_ == '+' || *cur_ == '-')) ++cur_;
    if (cur_ == end_) fail_here(eof_value);
    // The byte is consumed before it is judged, so the offset includes the offending character.
    if (!is_digit(*cur_++)) fail_here(invalid_number);
    while (cur_ < end_ && is_digit(*cur_)) ++cur_;
  }
  Number number;
  if (!floating) {
    constexpr std::uint64_t int64_min_magnitude = std::uint64_t{1} << 63;
    if (!negative) {
      // The kind is not set here: this case relies on the one a new Number starts with.
      number.unsigned_value = significand;
    } else if (significand == 0 || significand > int64_min_magnitude) {
      number.kind = Number::Kind::floating;  // -0, and integers below the 64-bit range
      number.float_value = -static_cast<double>(significand);
    } else {
      number.kind = Number::Kind::signed_integer;
      // Unsigned subtraction wraps, and the cast reads the result as negative: 5 becomes 2^64 - 5,
      // which is -5. A magnitude of 2^63 gives the smallest 64-bit integer, which negating a
      // signed value could not reach.
      number.signed_value = static_cast<std::int64_t>(0 - significand);
    }
    return number;
  }
  number.kind = Number::Kind::floating;
  // exact_decimal needs the whole integer part in the significand and no exponent; other numbers
  // are converted from their text, from the sign on.
  if (plain_decimal && exact_decimal(significand, fraction, negative, number.float_value)) return number;
  const auto [end, ec] = std::from_chars(start, cur_, number.float_value);
  (void)end;
  // from_chars leaves the value untouched when it is out of range, so a number that is too small
  // is set here to a zero that keeps its sign.
  if (ec == std::errc::result_out_of_range) {
    if (magnitude_above_one({start, static_cast<std::size_t>(cur_ - start)})) fail_here("number out of range");
    number.float_value = negative ? -0.0 : 0.0;
  }
  return number;
}

// Checks the same grammar as parse_number without computing a value, so there is no range failure:
// 1e999 passes here and fails there.
void TextReader::skip_number() {
  if (*cur_ == '-') ++cur_;
  // At the end of the text the NUL matches neither branch and ends as an invalid number.
  const char first = cur_ < end_ ? *cur_++ : '\0';
  if (first == '0') {
    if (cur_ < end_ && is_digit(*cur_)) fail_peek(invalid_number);
  } else if (first >= '1' && first <= '9') {
    while (cur_ < end_ && is_digit(*cur_)) ++cur_;
  } else {
    fail_here(invalid_number);
  }
  if (cur_ < end_ && *cur_ == '.') {
    ++cur_;
    const char* digits = cur_;
    while (cur_ < end_ && is_digit(*cur_)) ++cur_;
    if (cur_ == digits) fail_peek(invalid_number);
  }
  if (cur_ < end_ && (*cur_ == 'e' || *cur_ == 'E')) {
    ++cur_;
    if (cur_ < end_ && (*cur_ == '+' || *cur_ == '-')) ++cur_;
    const char digit = cur_ < end_ ? *cur_++ : '\0';
    if (!is_digit(digit)) fail_here(invalid_number);
    while (cur_ < end_ && is_digit(*cur_)) ++cur_;
  }
}

// An escape writes valid UTF-8 of its own and a run of raw bytes ends before an ASCII byte, so the decoded text is
// valid UTF-8 when each raw run is: only the runs that hold a byte above 0x7f are checked, as they end, and a run found
// invalid fails at the closing quote, as the text whole would.
std::string_view TextReader::parse_string_rest(const char* start, bool non_ascii) {
  // `start` marks the beginning of the raw run not yet copied. Nothing goes into scratch_ until
  // the first escape, so a string without one is returned as a view of the text even when it had
  // to be checked for UTF-8.
  bool copied = false;
  bool valid = true;
  for (;;) {
    // Must come before the byte at cur_ is handled: the escape branch moves `start`, and the run
    // could no longer be checked.
    if (non_ascii) {
      valid = valid && util::valid_utf8({start, static_cast<std::size_t>(cur_ - start)});
      non_ascii = false;
    }
    if (cur_ == end_) fail_here(eof_string);
    const char c = *cur_;
    if (c == '"') {
      std::string_view text(start, static_cast<std::size_t>(cur_ - start));
      if (copied) {
        // The run after the last escape is still to be added. For ab\ncd, scratch_ holds ab and
        // the line break by now, and cd is appended here.
        scratch_.append(text);
        text = scratch_;
      }
      ++cur_;
      if (!valid) fail_here("invalid unicode code point");
      return text;
    }
    if (c == '\\') {
      if (!copied) {
        // Reusing the buffer ends the life of a view that an earlier escaped string returned.
        scratch_.clear();
        copied = true;
      }
      scratch_.append(start, cur_);
      ++cur_;
      parse_escape(scratch_);
      start = cur_;
      cur_ += plain_run(cur_, end_, non_ascii);
      continue;
    }
    ++cur_;
    fail_here("control character (\\u0000-\\u001F) found while parsing a string");
  }
}

// Moves from behind the opening quote to behind the closing one without decoding. Escape letters
// and hex digits are checked, but surrogates are not paired, and the non_ascii flag is gathered
// only because plain_run asks for it.
void TextReader::skip_string() {
  bool non_ascii = false;
  for (;;) {
    cur_ += plain_run(cur_, end_, non_ascii);
    if (cur_ == end_) fail_here(eof_string);
    const char c = *cur_;
    if (c == '"') {
      ++cur_;
      return;
    }
    if (c != '\\') fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    ++cur_;
    if (cur_ == end_) fail_here(eof_string);
    const char letter = *cur_++;
    // The letter is already consumed, so a one-letter escape needs nothing more.
    if (simple_escape(letter) != 0) continue;
    if (letter != 'u') fail_here("invalid escape");
    parse_hex_escape();
  }
}

char32_t TextReader::parse_hex_escape() {
  if (end_ - cur_ < 4) {
    cur_ = end_;
    fail_here(eof_string);
  }
  char32_t value = 0;
  bool valid = true;
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_value(cur_[i]);
    valid = valid && digit >= 0;
    // The mask turns the -1 of a bad digit into a harmless 15; `valid` remembers it, and the value
    // is thrown away once the four bytes are consumed.
    value = (value << 4) | static_cast<char32_t>(digit & 0xf);
  }
  cur_ += 4;
  if (!valid) fail_here("invalid escape");
  return value;
}

// Called with the cursor behind the backslash; appends the decoded character to `out` as UTF-8.
void TextReader::parse_escape(std::string& out) {
  if (cur_ == end_) fail_here(eof_string);
  const char letter = *cur_++;
  if (const char escaped = simple_escape(letter); escaped != 0) {
    out.push_back(escaped);
    return;
  }
  if (letter != 'u') fail_here("invalid escape");
  const char32_t lead = parse_hex_escape();
  // A code unit from 0xdc00 to 0xdfff can only be the second half of a pair, so it may not come
  // first.
  if (lead >= 0xdc00 && lead <= 0xdfff) fail_here("lone leading surrogate in hex escape");
  if (lead < 0xd800 || lead > 0xdbff) {
    util::append_utf8(out, lead);
    return;
  }
  for (const char expected : {'\\', 'u'}) {
    if (cur_ == end_) fail_here(eof_string);
    if (*cur_++ != expected) fail_here("unexpected end of hex escape");
  }
  const char32_t trail = parse_hex_escape();
  if (trail < 0xdc00 || trail > 0xdfff) fail_here("lone leading surrogate in hex escape");
  util::append_utf8(out, (((lead - 0xd800) << 10) | (trail - 0xdc00)) + 0x10000);
}

bool TextReader::read_bool_past_space() {
  const int c = peek_value();
  if (c == 't') {
    ++cur_;
    take_ident("rue");
    return true;
  }
  if (c == 'f') {
    ++cur_;
    take_ident("alse");
    return false;
  }
  fail_invalid_type("a boolean");
}

#if defined(__SSE2__)
namespace {

// The value of the `count` digits (one to eight) at `p`, of which eight bytes may be read: the digits moved to the top
// of a word, below them zeros that read as leading zeros, then pairs, fours and the eight put together.
[[gnu::always_inline]] inline std::uint64_t digits_value(const char* p, int count) {
  // The subtraction may borrow from bytes that are no digits, but a borrow moves upward, away from
  // the digits in the low bytes, and the shift drops those upper bytes. A count of zero would
  // shift by 64 bits, which is undefined.
  std::uint64_t word = (scan::load(p) - scan::ones * '0') << (8 * (8 - count));
  // Afterwards the even bytes hold pairs of digits, at most 99, so nothing carries between bytes.
  // For 123 they are 00, 00, 01 and 23.
  word = word * 10 + (word >> 8);
  constexpr std::uint64_t low_bytes = 0x000000ff000000ffULL;
  // The upper half of the first product is pair 0 times 1000000 plus pair 2 times 100; that of the
  // second is pair 1 times 10000 plus pair 3. For 123 that is 100 + 23.
  word = ((word & low_bytes) * (100 + (1000000ULL << 32)) + ((word >> 16) & low_bytes) * (1 + (10000ULL << 32))) >> 32;
  return word & 0xffffffffULL;
}

// The number of digits that start the sixteen bytes at `p` (16 when all are).
[[gnu::always_inline]] inline int digit_run(const char* p) {
  // Bytes below '0' wrap round to large values, so one unsigned comparison with 9 rules out
  // characters on both sides of the digits.
  const __m128i bytes = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
  const __m128i nine = _mm_set1_epi8(9);
  const auto digit_bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, nine), nine)));
  // The mask fills sixteen bits, so its complement has bit 16 set and the count stops at 16 when
  // every byte is a digit.
  return std::countr_zero(~digit_bits);
}

// 10^i for the counts of digits that run_value takes.
constexpr auto digit_scales = [] {
  std::array<std::uint64_t, 16> scales{1};
  for (std::size_t i = 1; i < scales.size(); ++i) scales[i] = scales[i - 1] * 10;
  return scales;
}();

// The value of the `count` digits (one to fifteen) at `p`, of which sixteen bytes may be read.
[[gnu::always_inline]] inline std::uint64_t run_value(const char* p, int count) {
  // Twelve digits split into the first four, times 10^8, plus the last eight.
  return count <= 8 ? digits_value(p, count) : digits_value(p, count - 8) * 100000000 + digits_value(p + count - 8, 8);
}

}  // namespace
#endif

// Takes an unsigned run of digits that is a whole JSON integer and moves cur_ behind it. On false
// cur_ has not moved, so the caller can read the same text again with parse_number.
bool TextReader::take_short_integer(std::uint64_t& magnitude) {
  const char* p = cur_;
#if defined(__SSE2__)
  // Up to fifteen digits with the byte after them in one block of the text: the run of digits found at once.
  if (end_ - p >= 16) {
    // Sixteen digits or more go on to the loop below; with fewer, the byte after the run is still
    // inside the block and can be read.
    const int count = digit_run(p);
    if (count == 0) return false;
    if (count < 16) {
      const char after = p[count];
      if ((*p == '0' && count > 1) || after == '.' || after == 'e' || after == 'E') return false;
      magnitude = run_value(p, count);
      cur_ = p + count;
      return true;
    }
  }
#endif
  if (p == end_ || !is_digit(*p)) return false;
  magnitude = static_cast<std::uint64_t>(*p++ - '0');
  if (magnitude != 0) {
    // The first digit and eighteen more stay below 10^19, which fits 64 bits.
    const char* limit = p + std::min<std::ptrdiff_t>(end_ - p, 18);
    while (p < limit && is_digit(*p)) magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p++ - '0');
  }
  // Also refuses a leading zero and a twentieth digit: in both cases a digit is left at p.
  if (p != end_ && (is_digit(*p) || *p == '.' || *p == 'e' || *p == 'E')) return false;
  cur_ = p;
  return true;
}

std::uint64_t TextReader::read_unsigned(std::string_view name, std::uint64_t max) {
  const int c = peek_value();
  if (c != '-' && !is_digit(c)) fail_invalid_type(name);
  const char* start = cur_;
  std::uint64_t value = 0;
  // At a '-' this returns false, so negative input goes through parse_number.
  if (take_short_integer(value)) {
    if (value <= max) return value;
    // A value above the maximum is read again from its start, so that the failure comes from
    // unsigned_from and is placed behind the number.
    cur_ = start;
  }
  const Number number = parse_number();
  try {
    return unsigned_from(number, name, max, Wording::text);
  } catch (Failure& failure) {
    place(failure);
    throw;
  }
}

std::int64_t TextReader::read_signed(std::string_view name, std::int64_t min, std::int64_t max) {
  const int c = peek_value();
  if (c != '-' && !is_digit(c)) fail_invalid_type(name);
  const char* start = cur_;
  const bool negative = c == '-';
  if (negative) ++cur_;
  // -0 reads as a float; magnitudes from 2^63 on take parse_number's checks.
  std::uint64_t magnitude = 0;
  // The largest magnitude taken here is 2^63 - 1, so negating it as a signed value cannot
  // overflow.
  if (take_short_integer(magnitude) && !(negative && magnitude == 0) &&
      magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    const auto value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value >= min && value <= max) return value;
  }
  // Back to the sign, which parse_number reads itself.
  cur_ = start;
  const Number number = parse_number();
  try {
    return signed_from(number, name, min, max, Wording::text);
  } catch (Failure& failure) {
    place(failure);
    throw;
  }
}

// Reads a number of at most fifteen digits, with or without a fraction, and moves cur_ only on
// success. It needs sixteen readable bytes from the first digit and again from the fraction, so
// numbers near the end of the text take the general path.
bool TextReader::take_short_decimal(double& value) {
#if defined(__SSE2__)
  const bool negative = *cur_ == '-';
  const char* p = cur_ + (negative ? 1 : 0);
  if (end_ - p < 16) return false;
  const int whole = digit_run(p);
  if (whole == 0 || whole == 16 || (*p == '0' && whole > 1)) return false;
  std::uint64_t digits = run_value(p, whole);
  p += whole;
  int fraction = 0;
  if (*p == '.') {
    ++p;
    if (end_ - p < 16) return false;
    fraction = digit_run(p);
    if (fraction == 0 || whole + fraction > 15) return false;
    // For 12.375 this is 12 * 1000 + 375 = 12375, divided below by 10^3.
    digits = digits * digit_scales[fraction] + run_value(p, fraction);
    p += fraction;
  }
  // Each run was shorter than its sixteen-byte block, so the byte behind it can be read. An
  // exponent is left to parse_number.
  if (*p == 'e' || *p == 'E') return false;
  // At most fifteen digits: below 2^53, and divided by a power of ten that a double holds exactly.
  const double magnitude = static_cast<double>(digits) / powers_of_ten[fraction];
  value = negative ? -magnitude : magnitude;
  cur_ = p;
  return true;
#else
  static_cast<void>(value);
  return false;
#endif
}

double TextReader::read_float() {
  const int c = peek_value();
  if (c != '-' && !is_digit(c)) fail_invalid_type("f64");
  if (double value; take_short_decimal(value)) return value;
  return float_from(parse_number());
}

namespace {

// Built outright, which skips assign's general steps; apart, so that the common path of
// read_string keeps a small frame.
[[gnu::noinline]] void assign_long(std::string& out, std::string_view text) { out = std::string(text); }

}  // namespace

void TextReader::read_string(std::string& out) {
  // The cursor is often at the quote already; whitespace, the end of the text and other values are
  // handled out of line.
  if (cur_ == end_ || *cur_ != '"') [[unlikely]] {
    read_string_past_space(out);
    return;
  }
  ++cur_;
  const std::string_view text = take_string();
  // Most targets are fresh: a text that fits the string's own room is copied there.
  if (text.size() <= out.capacity()) [[likely]] {
    // Writes into the string's existing room without first filling it with zeros.
    out.resize_and_overwrite(text.size(), [&text](char* p, std::size_t size) {
      scan::copy_bytes(p, text.data(), size);
      return size;
    });
  } else {
    assign_long(out, text);
  }
}

void TextReader::read_string_past_space(std::string& out) {
  if (peek_value() != '"') fail_invalid_type("a string");
  // The cursor is now at the quote, so this call does not come back here.
  read_string(out);
}

// On false no more than whitespace has been consumed, and the caller can go on to read a value. An
// 'n' commits to null: anything but "ull" after it is a failure.
bool TextReader::take_null_past_space() {
  if (peek_token() != 'n') return false;
  ++cur_;
  take_ident("ull");
  return true;
}

void TextReader::read_unit(const Expected& expected) {
  if (peek_value() != 'n') fail_invalid_type(expected.text());
  ++cur_;
  take_ident("ull");
}

void TextReader::open_seq_past_space(const Expected& expected) {
  if (peek_value() != '[') fail_invalid_type(expected.text());
  enter();
  ++cur_;
}

// Returns true for an object and false for an array, which read_struct then reads as the fields in
// order. Either way the bracket is consumed and the depth counted.
bool TextReader::open_struct_past_space(const Expected& expected) {
  const int c = peek_value();
  if (c == '[') {
    open_seq_past_space(expected);
    return false;
  }
  if (c != '{') fail_invalid_type(expected.text());
  enter();
  ++cur_;
  return true;
}

// Expects the bracket to be consumed. A visitor's failure that has no position yet gets one before
// it travels on.
void TextReader::visit_elements(SeqVisitor& visitor) {
  Seq seq(*this);
  try {
    visitor.visit_seq(seq);
  } catch (Failure& failure) {
    place_after_seq(failure);
    throw;
  }
  close_seq();
}

void TextReader::read_seq(const Expected& expected, SeqVisitor& visitor) {
  open_seq(expected);
  visit_elements(visitor);
}

void TextReader::read_struct(const Expected& expected, StructVisitor& visitor) {
  if (!open_struct(expected)) {
    visit_elements(visitor);
    return;
  }
  Map map(*this);
  try {
    visitor.visit_map(map);
  } catch (Failure& failure) {
    place_after_map(failure);
    throw;
  }
  close_map();
}

// A variant is either a bare string, "A", or an object with one entry, {"A": ...}. For the string
// the quote is left in place, since the step that reads the key consumes it.
bool TextReader::open_variant_past_space() {
  const int c = peek_token();
  if (c == '{') {
    enter();
    ++cur_;
    return true;
  }
  if (c == '"') return false;
  if (c < 0) fail_peek(eof_value);
  fail_peek("expected value");
}

// A comma is refused here too, since such an object holds a single entry.
void TextReader::close_variant_past_space() {
  const int close = peek_token();
  if (close == '}') {
    ++cur_;
    return;
  }
  if (close < 0) fail_here(eof_object);
  fail_here("expected value");
}

void TextReader::refuse_bare(std::string_view kind) const { throw unit_variant_found(kind); }

// The key is read first in both forms, and for an object the colon as well, so the visitor starts
// right at the content.
void TextReader::read_enum(Keys keys, EnumVisitor& visitor) {
  const bool bare = !open_variant();
  const std::size_t index = read_variant_identifier(keys);
  if (!bare) expect_colon();
  Variant access(*this, bare);
  visitor.visit_variant(index, access);
  if (!bare) close_variant();
}

std::string_view TextReader::variant_key_past_space() {
  if (peek_value() != '"') fail_invalid_type("variant identifier");
  ++cur_;
  return parse_string_view();
}

void TextReader::refuse_variant(std::string_view key, Keys keys) const {
  Failure failure = unknown_variant(key, keys);
  // The offset is behind the key, which has been read completely.
  failure.offset = offset();
  throw failure;
}

std::size_t TextReader::read_variant_identifier(Keys keys) {
  const std::string_view key = variant_key();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Sizes are compared first because same_bytes takes a single length for both sides. The first
    // match wins.
    if (keys[i].size() == key.size() && scan::same_bytes(keys[i].data(), key.data(), key.size())) return i;
  }
  refuse_variant(key, keys);
}

// Reads a value whose variant is named by a tag inside it and keeps the remainder as Content. In
// an object the tag may stand anywhere, and the other entries are kept in order; in an array it
// must be the first element.
Tagged TextReader::read_tagged(std::string_view tag, const Expected& expected, Keys keys) {
  const int c = peek_value();
  if (c != '{' && c != '[') fail_invalid_type(expected.text());
  enter();
  ++cur_;
  Tagged tagged;
  if (c == '{') {
    Map map(*this);
    try {
      bool found = false;
      Content::Object rest;
      std::string_view key;
      while (map.next_key(key)) {
        // The key is compared before the value is read, because reading a string with escapes may
        // overwrite the key.
        if (key == tag) {
          if (found) throw duplicate_field(tag);
          tagged.variant = map.value().read_variant_identifier(keys);
          found = true;
        } else {
          // The key may be a view of scratch_, so it is copied before the nested value is read.
          ContentEntry entry{std::string(key), {}};
          entry.value = map.value().read_content();
          rest.push_back(std::move(entry));
        }
      }
      if (!found) throw missing_field(tag);
      tagged.rest.value = std::move(rest);
    } catch (Failure& failure) {
      place_after(failure, &TextReader::end_map);
      throw;
    }
    leave();
    end_map();
    return tagged;
  }
  Seq seq(*this);
  try {
    Reader* first = seq.next();
    // An empty array has no tag.
    if (first == nullptr) throw missing_field(tag);
    tagged.variant = first->read_variant_identifier(keys);
    Content::Array rest;
    while (Reader* element = seq.next()) rest.push_back(element->read_content());
    tagged.rest.value = std::move(rest);
  } catch (Failure& failure) {
    place_after(failure, &TextReader::end_seq);
    throw;
  }
  leave();
  end_seq();
  return tagged;
}

// Builds a tree for a value of any kind. It calls itself for nested values, and enter() bounds how
// deep that goes. For null the content stays as it was created.
Content TextReader::read_content() {
  const int c = peek_value();
  Content content;
  switch (c) {
    case 'n':
      ++cur_;
      take_ident("ull");
      break;
    case 't':
      ++cur_;
      take_ident("rue");
      content.value = true;
      break;
    case 'f':
      ++cur_;
      take_ident("alse");
      content.value = false;
      break;
    case '"':
      ++cur_;
      content.value = std::string(take_string());
      break;
    case '[': {
      enter();
      ++cur_;
      Seq seq(*this);
      Content::Array items;
      while (seq.next() != nullptr) items.push_back(read_content());
      leave();
      end_seq();
      content.value = std::move(items);
      break;
    }
    case '{': {
      enter();
      ++cur_;
      Map map(*this);
      Content::Object entries;
      std::string_view key;
      while (map.next_key(key)) {
        // Copied before the recursive call, which may reuse scratch_ for a string of its own.
        ContentEntry entry{std::string(key), {}};
        entry.value = map.value().read_content();
        entries.push_back(std::move(entry));
      }
      leave();
      end_map();
      content.value = std::move(entries);
      break;
    }
    default: {
      if (c != '-' && !is_digit(c)) fail_peek("expected value");
      const Number number = parse_number();
      // Keeps the kind that parse_number chose, so large integers are not rounded to a double.
      switch (number.kind) {
        case Number::Kind::unsigned_integer:
          content.value = number.unsigned_value;
          break;
        case Number::Kind::signed_integer:
          content.value = number.signed_value;
          break;
        case Number::Kind::floating:
          content.value = number.float_value;
          break;
      }
    }
  }
  return content;
}

void TextReader::skip() {
  // The open arrays and objects, innermost last: the walk keeps them here, not on the stack.
  std::string frames;
  // Each pass takes one scalar or one opening bracket. For [1,{"a":2}] the stack is "[" while 1 is
  // read and "[{" while 2 is read; then the inner loop closes both containers and returns.
  for (;;) {
    const int c = peek_value();
    char frame;
    bool accept_comma;
    switch (c) {
      case 'n':
        ++cur_;
        take_ident("ull");
        break;
      case 't':
        ++cur_;
        take_ident("rue");
        break;
      case 'f':
        ++cur_;
        take_ident("alse");
        break;
      case '"':
        ++cur_;
        skip_string();
        break;
      case '[':
      case '{':
        break;
      default:
        if (c != '-' && !is_digit(c)) fail_peek("expected value");
        skip_number();
    }
    if (c == '[' || c == '{') {
      ++cur_;
      frame = static_cast<char>(c);
      // The new container is held in `frame` and not yet pushed; no comma is accepted before its
      // first item.
      accept_comma = false;
    } else {
      // A scalar outside any container is the whole value.
      if (frames.empty()) return;
      // The enclosing container is taken off the stack while it is decided whether it goes on or
      // ends.
      frame = frames.back();
      frames.pop_back();
      accept_comma = true;
    }
    for (;;) {
      const int next = peek_token();
      if (next == ',' && accept_comma) {
        ++cur_;
        break;
      }
      if ((next == ']' && frame == '[') || (next == '}' && frame == '{')) {
        ++cur_;
        // The outermost container has closed; otherwise the one around it is examined in the same
        // way, so a run of brackets like ]]} is handled without leaving this loop.
        if (frames.empty()) return;
        frame = frames.back();
        frames.pop_back();
        accept_comma = true;
        continue;
      }
      if (next < 0) fail_peek(frame == '[' ? eof_list : eof_object);
      if (accept_comma) fail_peek(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
      // Right behind an opening bracket: the first item starts here and is read by the code below.
      break;
    }
    // In an object the key and colon are consumed here, so the next pass finds a value in both
    // kinds of container.
    if (frame == '{') {
      const int quote = peek_token();
      if (quote != '"') fail_peek(quote < 0 ? eof_object : "key must be a string");
      ++cur_;
      skip_string();
      expect_colon();
    }
    // Back on the stack while its next item is read.
    frames.push_back(frame);
  }
}

}  // namespace tessel::json
