#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tessel/proto/codec.hpp"
#include "tessel/proto/debug_text.hpp"
#include "tessel/proto/debug_writer.hpp"
#include "tessel/proto/wire.hpp"

// The encode, decode and debug text of one large message, compiled in one file instead of
// in every file that uses them. The message's header declares them at global scope,
//
//   TESSEL_PROTO_COMPILED_ONCE(extern, tessel::messages::DataRoom)
//
// and the message's .cpp defines them with an empty first argument. A message that holds
// one of them (a request that holds a data room) calls the compiled functions as well.
#define TESSEL_PROTO_COMPILED_ONCE(declaration, M)                                                          \
  declaration template std::size_t tessel::proto::encoded_length<M>(const M&);                              \
  declaration template char* tessel::proto::detail::write_body_before<M>(char*, const M&);                  \
  declaration template std::string tessel::proto::encode<M>(const M&);                                      \
  declaration template std::string tessel::proto::encode_length_delimited<M>(const M&);                     \
  declaration template M tessel::proto::decode_length_delimited<M>(std::string_view);                       \
  declaration template void tessel::proto::detail::merge_delimited<M>(tessel::proto::detail::Owned&, M&,    \
                                                                      tessel::proto::Reader&, int);         \
  declaration template void tessel::proto::detail::write_message<M>(tessel::proto::DebugWriter&, const M&); \
  declaration template std::string tessel::proto::debug_text<M>(const M&);                                  \
  declaration template std::string tessel::proto::pretty_debug_text<M>(const M&);
