#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "tessel/json/codec.hpp"
#include "tessel/json/content.hpp"
#include "tessel/json/error.hpp"
#include "tessel/util/size_hint.hpp"

// Reading and writing whole JSON documents of described types (see README.md).
namespace tessel::json {

using ReadInto = void (*)(Reader& reader, void* out);
using ReadText = void (*)(TextReader& reader, void* out);

// Reads one document from `text` into `out` with `read`; only whitespace may follow it.
// Throws ReadError.
void read_document(std::string_view text, ReadText read, void* out);
// Reads a buffered value; failures carry no position. Throws ReadError.
void read_buffered(const Content& content, ReadInto read, void* out);
// The same over a value the read owns: its strings move into `out`, the value is left valid
// but unspecified.
void read_buffered_consuming(Content& content, ReadInto read, void* out);

template <class T>
void read_into(Reader& reader, void* out) {
  read_value(reader, *static_cast<T*>(out));
}

template <class T>
void read_text_into(TextReader& reader, void* out) {
  read_text(reader, *static_cast<T*>(out));
}

template <class T>
T read(std::string_view text) {
  T value{};
  read_document(text, &read_text_into<T>, &value);
  return value;
}

template <class T>
T read(const Content& content) {
  T value{};
  read_buffered(content, &read_into<T>, &value);
  return value;
}

template <class T>
T read(Content&& content) {
  T value{};
  read_buffered_consuming(content, &read_into<T>, &value);
  return value;
}

// Appends the compact JSON text of `value` to `out`.
template <class T>
void write_to(std::string& out, const T& value) {
  Writer writer(out);
  write_value(writer, value);
}

// The size of the last text of a T written on this thread (a util::SizeHint): documents of one
// type mostly come out alike in size, so the next one is written into room for that many bytes
// and an eighth more, and rarely grows (each growth copies the text so far).
template <class T>
inline thread_local util::SizeHint last_written_size;

// `expected_size` is about what the caller expects the text to come to, where it knows (the
// length of the text a document was read from, which writing it back gives again, give or take
// the defaults it writes out): where it is the larger, the room given is reckoned from it. Room
// that cannot be had is given up for growing as the text is written.
template <class T>
std::string write(const T& value, std::size_t expected_size = 0) {
  std::string out;
  const std::size_t likely = std::max(last_written_size<T>.take(), expected_size);
  const std::size_t expected = likely + likely / 8;
  util::try_reserve([&] { out.reserve(expected); });
  write_to(out, value);
  last_written_size<T>.keep(out.size());
  // A text far smaller than the room it was given keeps only its own.
  if (out.size() < expected / 4) out.shrink_to_fit();
  return out;
}

}  // namespace tessel::json
