#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "tessel/json/error.hpp"
#include "tessel/json/number.hpp"
#include "tessel/json/reader.hpp"
#include "tessel/json/string_scan.hpp"

namespace tessel::json {

// The pull lexer and reader over one UTF-8 JSON text. It follows the failure conventions of
// the reader whose texts the system reproduces: each failure names the byte offset where
// reading stopped, counted into a line (from 1) and a column (the bytes before it on its
// line) when it is reported. Arrays and objects nest at most 127 deep ("recursion limit
// exceeded"); values that are skipped are walked without recursion and are not counted.
class TextReader final : public Reader {
 public:
  explicit TextReader(std::string_view text);

  // Refuses anything but whitespace after the document ("trailing characters").
  void finish();
  // The reported form of a failure: its position counted from its offset, or none.
  ReadError error(const Failure& failure) const;

  // Inlined: a bare true or false is compared at once.
  [[gnu::always_inline]] bool read_bool() override {
    if (end_ - cur_ >= 5) {
      if (scan::same_bytes(cur_, "true", 4)) {
        cur_ += 4;
        return true;
      }
      if (scan::same_bytes(cur_, "false", 5)) {
        cur_ += 5;
        return false;
      }
    }
    return read_bool_past_space();
  }
  std::uint64_t read_unsigned(std::string_view name, std::uint64_t max) override;
  std::int64_t read_signed(std::string_view name, std::int64_t min, std::int64_t max) override;
  double read_float() override;
  void read_string(std::string& out) override;
  // Inlined: every optional member asks it. Any byte above the space but 'n' starts another value, and a compact
  // null is taken at once.
  [[gnu::always_inline]] bool take_null() override {
    if (cur_ != end_ && static_cast<unsigned char>(*cur_) > ' ' && *cur_ != 'n') [[likely]] {
      return false;
    }
    if (take_bytes("null", 4)) return true;
    return take_null_past_space();
  }
  void read_unit(const Expected& expected) override;
  void read_seq(const Expected& expected, SeqVisitor& visitor) override;
  void read_struct(const Expected& expected, StructVisitor& visitor) override;
  void read_enum(Keys keys, EnumVisitor& visitor) override;
  std::size_t read_variant_identifier(Keys keys) override;
  Tagged read_tagged(std::string_view tag, const Expected& expected, Keys keys) override;
  Content read_content() override;
  // Reads any value and drops it.
  void skip();

  // The steps of read_seq, read_struct and read_enum, for the readers that codec.hpp writes
  // out per type for this text (no visitor, no virtual call per key or element).
  // Opens an object (true) or the array form of a record (false); else the invalid type.
  [[gnu::always_inline]] bool open_struct(const Expected& expected) {
    if (cur_ != end_ && *cur_ == '{' && remaining_depth_ > 1) [[likely]] {
      --remaining_depth_;
      ++cur_;
      return true;
    }
    return open_struct_past_space(expected);
  }
  [[gnu::always_inline]] void open_seq(const Expected& expected) {
    if (cur_ != end_ && *cur_ == '[' && remaining_depth_ > 1) [[likely]] {
      --remaining_depth_;
      ++cur_;
      return;
    }
    open_seq_past_space(expected);
  }
  // The next key of an opened object (false at its end); `first` starts true.
  bool next_key(bool& first, std::string_view& key) {
    if (!next_entry(first)) return false;
    key = rest_of_key();
    return true;
  }
  // The steps of next_key: past the opening quote of the next key (false at the end of the
  // object), then either the key as the text holds it (take_key) or the rest of the key.
  // Compact text takes the inlined paths: a comma and the quote, a declared key as it is.
  [[gnu::always_inline]] bool next_entry(bool& first) {
    if (!first && end_ - cur_ >= 2 && cur_[0] == ',' && cur_[1] == '"') [[likely]] {
      cur_ += 2;
      return true;
    }
    if (first && cur_ != end_ && cur_[0] == '"') {
      ++cur_;
      first = false;
      return true;
    }
    if (cur_ != end_ && cur_[0] == '}') return false;
    return next_entry_past_space(first);
  }
  // Takes the key when the text holds `key` (which needs no escape) and then the closing quote.
  [[gnu::always_inline]] bool take_key(std::string_view key) {
    if (static_cast<std::size_t>(end_ - cur_) <= key.size() || cur_[key.size()] != '"' ||
        !scan::same_bytes(cur_, key.data(), key.size())) {
      return false;
    }
    cur_ += key.size() + 1;
    return true;
  }
  // Takes the next entry's key and colon at once when the text holds them as `entry` (`,"key":`)
  // holds them, without the comma before the first entry (`opening`, which `first` must be);
  // nothing is taken otherwise. Compact text in declaration order takes this path.
  template <std::size_t N>
  [[gnu::always_inline]] bool take_entry(const std::array<char, N>& entry, bool opening, bool& first) {
    const std::size_t skip = opening ? 1 : 0;
    if (!take_bytes(entry.data() + skip, N - skip)) return false;
    first = false;
    return true;
  }
  // The decoded key after next_entry; valid until the next string is read.
  std::string_view rest_of_key() { return take_string(); }
  // Whether an element follows in an opened array; `first` starts true.
  [[gnu::always_inline]] bool next_element(bool& first) {
    if (cur_ != end_ && !first && cur_[0] == ',' && end_ - cur_ >= 2 && starts_value(cur_[1])) [[likely]] {
      ++cur_;
      return true;
    }
    if (cur_ != end_ && first && starts_value(cur_[0])) {
      first = false;
      return true;
    }
    if (cur_ != end_ && cur_[0] == ']') return false;
    return next_element_past_space(first);
  }
  // Before the value of the key just read.
  [[gnu::always_inline]] void expect_colon() {
    if (cur_ != end_ && *cur_ == ':') [[likely]] {
      ++cur_;
      return;
    }
    expect_colon_past_space();
  }
  // Skips the value of the key just read.
  void skip_entry() {
    expect_colon();
    skip();
  }
  [[gnu::always_inline]] void close_map() { close('}', &TextReader::end_map); }
  [[gnu::always_inline]] void close_seq() { close(']', &TextReader::end_seq); }
  // Places a failure without a position after the object or array it came out of.
  void place_after_map(Failure& failure) { place_after(failure, &TextReader::end_map); }
  void place_after_seq(Failure& failure) { place_after(failure, &TextReader::end_seq); }
  // The steps of an externally tagged value, whose variant key codec.hpp matches per type:
  // open_variant opens an object (true, past its brace) or finds a bare string (false), then
  // variant_key reads the key (the colon after a key inside an object is the caller's), which
  // refuse_variant refuses when it names none of `keys`.
  [[gnu::always_inline]] bool open_variant() {
    if (cur_ != end_ && *cur_ == '"') return false;
    if (cur_ != end_ && *cur_ == '{' && remaining_depth_ > 1) {
      --remaining_depth_;
      ++cur_;
      return true;
    }
    return open_variant_past_space();
  }
  [[gnu::always_inline]] std::string_view variant_key() {
    if (cur_ != end_ && *cur_ == '"') [[likely]] {
      ++cur_;
      return take_string();
    }
    return variant_key_past_space();
  }
  [[noreturn]] void refuse_variant(std::string_view key, Keys keys) const;
  // Whether the next byte is `c`, whitespace not skipped.
  bool at(char c) const { return cur_ != end_ && *cur_ == c; }
  // open_variant and variant_key at once, where the text holds a declared key as `entry`
  // (`{"key":`) holds it: the object opened and the key and colon taken, or with `bare` the
  // string `"key"` taken; nothing is taken otherwise.
  template <std::size_t N>
  [[gnu::always_inline]] bool take_variant(const std::array<char, N>& entry, bool bare) {
    if (bare) return take_bytes(entry.data() + 1, N - 2);
    if (remaining_depth_ <= 1 || !take_bytes(entry.data(), N)) return false;
    --remaining_depth_;
    return true;
  }
  // The end of the object that open_variant opened.
  [[gnu::always_inline]] void close_variant() { close('}', &TextReader::close_variant_past_space); }
  // The content of a unit variant (null inside an object, nothing after a bare key).
  [[gnu::always_inline]] void variant_unit(bool bare) {
    if (!bare) read_unit({"unit"});
  }
  // A bare key names a variant that needs content (`kind`: "newtype variant", ...).
  [[noreturn]] void refuse_bare(std::string_view kind) const;

 private:
  // Takes the `count` bytes at `bytes` when the text holds them next; nothing is taken otherwise.
  [[gnu::always_inline]] bool take_bytes(const char* bytes, std::size_t count) {
    if (static_cast<std::size_t>(end_ - cur_) < count || !scan::same_bytes(cur_, bytes, count)) return false;
    cur_ += count;
    return true;
  }
  class Seq;
  class Map;
  class Variant;

  std::size_t offset() const { return static_cast<std::size_t>(cur_ - begin_); }
  // A byte that is neither whitespace nor the end of an array: the first of an element.
  static bool starts_value(char c) { return static_cast<unsigned char>(c) > ' ' && c != ']'; }
  // The general paths of next_entry, next_element and expect_colon: whitespace, the ends of
  // objects and arrays, and the failures.
  bool next_entry_past_space(bool& first);
  bool open_struct_past_space(const Expected& expected);
  void open_seq_past_space(const Expected& expected);
  bool open_variant_past_space();
  bool take_null_past_space();
  bool read_bool_past_space();
  void read_string_past_space(std::string& out);
  void close_variant_past_space();
  std::string_view variant_key_past_space();
  // After the opening quote: the decoded string, taken inline when it is short and plain (see
  // scan::short_plain_string), else by parse_string.
  [[gnu::always_inline]] std::string_view take_string() {
#if defined(__SSE2__)
    const int size = scan::short_plain_string(cur_, end_);
    if (size >= 0) [[likely]] {
      const char* start = cur_;
      cur_ += size + 1;
      return {start, static_cast<std::size_t>(size)};
    }
#endif
    return parse_string();
  }
  std::string_view parse_string();
  bool next_element_past_space(bool& first);
  void expect_colon_past_space();
  [[noreturn]] void fail_here(std::string_view reason) const;
  [[noreturn]] void fail_peek(std::string_view reason) const;
  void place(Failure& failure) const;
  // Skips whitespace; the next byte, or -1 at the end of the text.
  int peek_token();
  // The next token, which must start a value; fails at the end of the text.
  int peek_value();
  // The first byte of the next element or entry of an array or object that `close` ends,
  // past the comma before it; `close` at the end.
  int next_item(bool& first, int close, std::string_view eof, std::string_view separator);
  // The elements of an opened array through `visitor`, then its end.
  void visit_elements(SeqVisitor& visitor);
  void enter();
  void leave() { ++remaining_depth_; }
  // Leaves an array or object and takes its closing `bracket`, at once when it is next, else through `past_space`.
  [[gnu::always_inline]] void close(char bracket, void (TextReader::*past_space)()) {
    leave();
    if (cur_ != end_ && *cur_ == bracket) [[likely]] {
      ++cur_;
      return;
    }
    (this->*past_space)();
  }
  void expect_ident(std::string_view rest);
  // The rest of a literal whose first byte was taken: compared at once, expect_ident failing.
  void take_ident(std::string_view rest);
  void end_seq();
  void end_map();
  // The end check of an array or object whose visitor failed without a position: the
  // failure is placed after it, whatever the end check finds.
  void place_after(Failure& failure, void (TextReader::*end)());
  [[noreturn]] void fail_invalid_type(std::string_view expected);
  // The common integer: at most nineteen digits and neither fraction nor exponent after
  // them; taken into `magnitude`, else nothing is taken (parse_number reads and judges it).
  bool take_short_integer(std::uint64_t& magnitude);
  // The common decimal: at most fifteen digits with or without a fraction, no exponent, each run of digits with the
  // byte after it in one block of the text; taken into `value` (the nearest double), else nothing is taken.
  bool take_short_decimal(double& value);
  Number parse_number();
  void skip_number();
  // After the opening quote: the decoded string, viewing the text when it has no escape.
  std::string_view parse_string_view();
  // The rest of parse_string_view once a plain run from `start` has stopped at cur_ on
  // anything but a closing quote after ASCII bytes.
  std::string_view parse_string_rest(const char* start, bool non_ascii);
  void skip_string();
  void parse_escape(std::string& out);
  char32_t parse_hex_escape();

  const char* begin_;
  const char* cur_;
  const char* end_;
  int remaining_depth_ = 128;
  std::string scratch_;
};

}  // namespace tessel::json
