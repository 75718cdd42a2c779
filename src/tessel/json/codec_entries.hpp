#pragma once

// The three entry points of the codec of a JSON document type T, declared without their
// definitions (codec.hpp), so that the header that declares T can say where they are compiled:
// TESSEL_JSON_COMPILED_CODEC(extern, T) after T's description, and TESSEL_JSON_COMPILED_CODEC(, T)
// (with codec.hpp) in the one unit that compiles T's reading and writing. Every other unit calls
// them there instead of compiling them again.
namespace tessel::json {

class Reader;
class TextReader;
class Writer;
struct Expected;

template <class T>
void read_value(Reader& reader, T& out);
template <class T>
void read_text(TextReader& reader, T& out);
template <class T>
void write_value(Writer& writer, const T& value);
template <class T>
void read_record_as(Reader& reader, T& out, const Expected& as);
template <class T>
void read_record_text_as(TextReader& reader, T& out, const Expected& as);

}  // namespace tessel::json

#define TESSEL_JSON_COMPILED_CODEC(declaration, T)                                     \
  declaration template void tessel::json::read_value<T>(tessel::json::Reader&, T&);    \
  declaration template void tessel::json::read_text<T>(tessel::json::TextReader&, T&); \
  declaration template void tessel::json::write_value<T>(tessel::json::Writer&, const T&);

// The entry points of a record that others read and write as theirs (json::same_record_as) under
// their own names, declared and defined as TESSEL_JSON_COMPILED_CODEC's are.
#define TESSEL_JSON_COMPILED_RECORD(declaration, T)                                                                    \
  declaration template void tessel::json::read_record_as<T>(tessel::json::Reader&, T&, const tessel::json::Expected&); \
  declaration template void tessel::json::read_record_text_as<T>(tessel::json::TextReader&, T&,                        \
                                                                 const tessel::json::Expected&);                       \
  declaration template void tessel::json::write_value<T>(tessel::json::Writer&, const T&);
