/*
 * Raises decode failures and turns them into text. A failure starts as a description with an empty
 * path, and within_field adds entries as it unwinds. decode_whole then makes it a DecodeError,
 * which builds its plain text once, while long_form writes its text anew on each call.
 */
#include "tessel/proto/decode_error.hpp"

#include <fmt/format.h>

#include "tessel/proto/debug_writer.hpp"
#include "tessel/proto/merge.hpp"

namespace tessel::proto {
namespace {

std::string plain_text(std::string_view description, const std::vector<PathEntry>& path) {
  std::string text = "failed to decode Protobuf message: ";
  for (const PathEntry& entry : path) {
    text.append(entry.message).append(".").append(entry.field).append(": ");
  }
  text.append(description);
  return text;
}

}  // namespace

// The base is initialized before the members, so plain_text reads both arguments before they are
// moved from.
DecodeError::DecodeError(std::string description, std::vector<PathEntry> path)
    : Error(plain_text(description, path)), description_(std::move(description)), path_(std::move(path)) {}

std::string DecodeError::long_form() const {
  DebugWriter writer(DebugWriter::Layout::compact);
  auto record = writer.open_struct("DecodeError");
  writer.field(record, "description");
  writer.quoted(description_);
  writer.field(record, "stack");
  auto stack = writer.open_list();
  for (const PathEntry& entry : path_) {
    // Must precede open_tuple: it writes the list's opening bracket or the comma before this pair.
    // With an empty path it never runs, and close() writes [].
    writer.entry(stack);
    auto pair = writer.open_tuple("");
    writer.entry(pair);
    writer.quoted(entry.message);
    writer.entry(pair);
    writer.quoted(entry.field);
    writer.close(pair);
  }
  writer.close(stack);
  writer.close(record);
  return writer.take();
}

namespace detail {

void fail(std::string description) { throw DecodeFailure{std::move(description), {}}; }

void wire_type_mismatch(WireType found, WireType expected) {
  fail(fmt::format("invalid wire type: {} (expected {})", wire_type_name(found), wire_type_name(expected)));
}

void recursion_limit_reached() { fail("recursion limit reached"); }

}  // namespace detail
}  // namespace tessel::proto
