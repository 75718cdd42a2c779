/*
 * Runs a type's read function over text or a buffered value and turns a Failure thrown on the way
 * into the error callers see.
 */
#include "tessel/json/json.hpp"

#include "tessel/json/codec.hpp"
#include "tessel/json/text_reader.hpp"

TESSEL_JSON_COMPILED_CODEC(, std::vector<std::string>)

namespace tessel::json {

void read_document(std::string_view text, ReadText read, void* out) {
  TextReader reader(text);
  try {
    read(reader, out);
    // Kept inside the try so that a Failure raised by finish is also given its position by the
    // reader.
    reader.finish();
  } catch (const Failure& failure) {
    throw reader.error(failure);
  }
}

namespace {

void read_from(ContentReader& reader, ReadInto read, void* out) {
  try {
    read(reader, out);
  } catch (const Failure& failure) {
    throw ReadError(failure.reason, 0, 0);
  }
}

}  // namespace

void read_buffered(const Content& content, ReadInto read, void* out) {
  ContentReader reader(content);
  read_from(reader, read, out);
}

void read_buffered_consuming(Content& content, ReadInto read, void* out) {
  ContentReader reader = ContentReader::consuming(content);
  read_from(reader, read, out);
}

}  // namespace tessel::json
