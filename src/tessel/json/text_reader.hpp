#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tessel/json/error.hpp"
#include "tessel/json/number.hpp"
#include "tessel/json/reader.hpp"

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

  bool read_bool() override;
  std::uint64_t read_unsigned(std::string_view name, std::uint64_t max) override;
  std::int64_t read_signed(std::string_view name, std::int64_t min, std::int64_t max) override;
  double read_float() override;
  void read_string(std::string& out) override;
  bool take_null() override;
  void read_unit(const Expected& expected) override;
  void read_seq(const Expected& expected, SeqVisitor& visitor) override;
  void read_struct(const Expected& expected, StructVisitor& visitor) override;
  void read_enum(Keys keys, EnumVisitor& visitor) override;
  std::size_t read_variant_identifier(Keys keys) override;
  Tagged read_tagged(std::string_view tag, const Expected& expected, Keys keys) override;
  Content read_content() override;
  // Reads any value and drops it.
  void skip();

 private:
  class Seq;
  class Map;
  class Variant;

  std::size_t offset() const { return static_cast<std::size_t>(cur_ - begin_); }
  [[noreturn]] void fail_here(std::string_view reason) const;
  [[noreturn]] void fail_peek(std::string_view reason) const;
  void place(Failure& failure) const;
  // Skips whitespace; the next byte, or -1 at the end of the text.
  int peek_token();
  // The next token, which must start a value; fails at the end of the text.
  int peek_value();
  void enter();
  void leave() { ++remaining_depth_; }
  void expect_ident(std::string_view rest);
  void expect_colon();
  void end_seq();
  void end_map();
  // The end check of an array or object whose visitor failed without a position: the
  // failure is placed after it, whatever the end check finds.
  void place_after(Failure& failure, void (TextReader::*end)());
  [[noreturn]] void fail_invalid_type(std::string_view expected);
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
