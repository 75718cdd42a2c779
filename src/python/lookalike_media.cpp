/*
 * Binds the lookalike media operations to the library, passing the converted arguments on by
 * position and returning what the library gives back.
 */
#include "python/bytes_storage.hpp"
#include "python/operations.hpp"
#include "tessel/lookalike_media/operations.hpp"
#include "tessel/lookalike_media/request_compiler.hpp"
#include "tessel/lookalike_media/response_decompiler.hpp"

namespace tessel::python::ops {

namespace lm = lookalike_media;

// Unlike its neighbours, the library call returns nothing here: it writes into the storage that
// written_bytes hands to the lambda.
Value compile_lookalike_media_data_room(Args& args) {
  return written_bytes([&](proto::Storage& out) { lm::compile_lookalike_media_data_room(args.text(0), out); });
}

Value create_lookalike_media_data_room(Args& args) { return lm::create_lookalike_media_data_room(args.text(0)); }

Value get_lookalike_media_data_room_features(Args& args) {
  return lm::get_lookalike_media_data_room_features(args.text(0));
}

Value get_lookalike_media_data_room_consumed_datasets(Args& args) {
  return lm::get_lookalike_media_data_room_consumed_datasets(args.text(0));
}

// Argument 0 is the request text and argument 1 the serialized user authentication, as the
// function table orders them.
Value compile_lookalike_media_request(Args& args) {
  return lm::compile_lookalike_media_request(args.text(0), args.bytes(1));
}

Value decompile_lookalike_media_response(Args& args) {
  return lm::decompile_lookalike_media_response(args.text(0), args.bytes(1));
}

}  // namespace tessel::python::ops
