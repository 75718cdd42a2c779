#pragma once

#include <span>
#include <string>

#include <gtest/gtest.h>

#include "hex.hpp"
#include "tessel/proto/codec.hpp"

// Case tables of messages against their bytes, in hexadecimal.
namespace tessel::test {

inline std::string framed(const std::string& body) {
  char length[10];
  return std::string(length, proto::write_varint(length, body.size())) + body;
}

template <class M>
struct EncodeCase {
  const char* name;
  M message;
  const char* body;
};

// Each message encodes to its body (and its framing to length + body), and decodes back.
template <class M>
void expect_encodings(std::span<const EncodeCase<M>> cases) {
  for (const EncodeCase<M>& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = from_hex(c.body);
    EXPECT_EQ(to_hex(proto::encode(c.message)), to_hex(body));
    EXPECT_EQ(to_hex(proto::encode_length_delimited(c.message)), to_hex(framed(body)));
    EXPECT_EQ(proto::decode_length_delimited<M>(framed(body)), c.message);
  }
}

template <class M>
struct DecodeCase {
  const char* name;
  const char* body;  // framed by the check
  M expected;
  const char* reencoded = nullptr;  // the body that the decoded message encodes to, when given
};

template <class M>
void expect_decodings(std::span<const DecodeCase<M>> cases) {
  for (const DecodeCase<M>& c : cases) {
    SCOPED_TRACE(c.name);
    const M decoded = proto::decode_length_delimited<M>(framed(from_hex(c.body)));
    EXPECT_EQ(decoded, c.expected);
    if (c.reencoded) {
      EXPECT_EQ(to_hex(proto::encode(decoded)), to_hex(from_hex(c.reencoded)));
    }
  }
}

struct ErrorCase {
  const char* name;
  const char* input;  // the whole input, framing included
  const char* text;   // the plain text of the decode error
};

template <class M>
void expect_decode_errors(std::span<const ErrorCase> cases) {
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      proto::decode_length_delimited<M>(from_hex(c.input));
      ADD_FAILURE() << "decoded";
    } catch (const proto::DecodeError& e) {
      EXPECT_EQ(e.message(), c.text);
    }
  }
}

}  // namespace tessel::test
