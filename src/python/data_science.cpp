/*
 * Runs the data science operations for the call frame: the compile and upgrade calls first decode
 * a JSON definition, while the verifications pass their raw bytes on. Failures take two routes to
 * Python. Those wrapped by decode_input or stage become a Failure, raised unchanged; a
 * tessel::Error from elsewhere gets the function's prefix in call_function.
 */
#include <memory>
#include <string_view>
#include <utility>

#include "python/bytes_storage.hpp"
#include "python/compiled_room.hpp"
#include "python/operations.hpp"
#include "tessel/data_science/dispatch.hpp"
#include "tessel/data_science/documents.hpp"
#include "tessel/json/error.hpp"

namespace tessel::python::ops {
namespace {

// The data science functions report an unreadable input with the reader's long form.
template <class Read>
auto decode_input(Read read) {
  // A read error with the long text "x" leaves here as the Failure "Failed to decode input: x".
  return with_prefix<Failure, json::ReadError, ErrorText::long_form>("Failed to decode input: ", read);
}

}  // namespace

Value compile_data_science_commit(Args& args) {
  const auto commit = decode_input([&] { return data_science::deserialize_commit_versioned(args.text(0)); });
  // The shared pointer holds a non-const output because to_python later moves the contents out of
  // it.
  return std::make_shared<data_science::CommitCompileOutput>(
      data_science::compile_commit_versioned(commit, args.context(1)));
}

Value compile_data_science_data_room(Args& args) {
  const std::string_view definition = args.text(0);
  auto room = decode_input([&] { return data_science::deserialize_data_room(definition); });
  BytesStorage data_room;
  // The size is still valid after the room is moved away, since the definition is a view into the
  // caller's str.
  auto output = data_science::compile_data_room_versioned(std::move(room), data_room, definition.size());
  // Taken after the compile has returned, as that call is what fills the storage.
  return std::make_shared<CompiledRoom>(CompiledRoom{data_room.take(), std::move(output)});
}

Value upgrade_data_science_data_room_to_latest(Args& args) {
  auto room = decode_input([&] { return data_science::deserialize_data_room(args.text(0)); });
  const auto latest = stage("Failed to upgrade: ",
                            [&] { return data_science::upgrade_data_room_to_latest_versioned(std::move(room)); });
  return stage("Failed to encode result: ", [&] { return data_science::serialize_data_room(latest); });
}

// The verifications write the definition back themselves (writing JSON cannot fail).
Value verify_configuration_commit(Args& args) {
  return data_science::verify_configuration_commit_versioned(args.bytes(0), args.bytes(1), args.context(2));
}

Value verify_data_room(Args& args) {
  // Argument 1 must be converted as a list kind; with another kind, list() throws
  // std::bad_variant_access, which call_function raises as a fatal error.
  return data_science::verify_data_room_versioned(args.bytes(0), args.list(1), args.bytes(2));
}

}  // namespace tessel::python::ops
