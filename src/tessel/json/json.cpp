#include "tessel/json/json.hpp"

#include "tessel/json/text_reader.hpp"

namespace tessel::json {

void read_document(std::string_view text, ReadText read, void* out) {
  TextReader reader(text);
  try {
    read(reader, out);
    reader.finish();
  } catch (const Failure& failure) {
    throw reader.error(failure);
  }
}

void read_buffered(const Content& content, ReadInto read, void* out) {
  ContentReader reader(content);
  try {
    read(reader, out);
  } catch (const Failure& failure) {
    throw ReadError(failure.reason, 0, 0);
  }
}

}  // namespace tessel::json
