/*
 * Checks how an enclave specification is read from JSON and written back. Each table pairs an
 * input text with one string, which is either the result of a read that worked or the message of
 * one that failed, so both outcomes go through the same comparison. The first test reads the text
 * directly, where a message ends in a position; the second reads from a buffered copy, where it
 * has none.
 */
#include "tessel/feature/enclave_specification.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../support/json_cases.hpp"

namespace {

using tessel::feature::EnclaveSpecificationV0;
using tessel::testing::buffered_read_failure;
using tessel::testing::round_trip;

struct Case {
  std::string text;
  std::string expected;
};

// Input keys may come in any order, an unknown key such as `name` is skipped, and an array gives
// the three values by position. An empty id passes.
TEST(EnclaveSpecificationV0, ReadsEitherFormAndWritesItsThreeKeysInOrder) {
  // Columns count from 1 and tell where reading stopped: in `["e","AAE=",1,2]` the fourth element
  // sits at column 15, while a missing field is reported at the closing brace. 4294967295 is the
  // largest u32, so one more is refused, and 1.0 is refused for its type though its value is
  // whole.
  const Case cases[] = {
      {R"({"workerProtocol":3,"attestationProtoBase64":"","id":"e"})",
       R"({"id":"e","attestationProtoBase64":"","workerProtocol":3})"},
      {R"({"name":"x","id":"","attestationProtoBase64":"AAE=","workerProtocol":0})",
       R"({"id":"","attestationProtoBase64":"AAE=","workerProtocol":0})"},
      {R"(["e","AAE=",1])", R"({"id":"e","attestationProtoBase64":"AAE=","workerProtocol":1})"},
      {R"({"id":"e","attestationProtoBase64":"","workerProtocol":4294967295})",
       R"({"id":"e","attestationProtoBase64":"","workerProtocol":4294967295})"},
      {R"(["e","AAE="])",
       "invalid length 2, expected struct EnclaveSpecificationV0 with 3 elements at line 1 column 12"},
      {R"(["e","AAE=",1,2])", "trailing characters at line 1 column 15"},
      {R"({"id":"e","attestationProtoBase64":""})", "missing field `workerProtocol` at line 1 column 38"},
      {"{}", "missing field `id` at line 1 column 2"},
      {R"({"id":"e","id":"f"})", "duplicate field `id` at line 1 column 14"},
      {R"({"id":"e","attestationProtoBase64":"","workerProtocol":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 65"},
      {R"({"id":"e","attestationProtoBase64":"","workerProtocol":-1})",
       "invalid value: integer `-1`, expected u32 at line 1 column 57"},
      {R"({"id":"e","attestationProtoBase64":"","workerProtocol":1.0})",
       "invalid type: floating point `1.0`, expected u32 at line 1 column 58"},
      {R"({"id":"e","attestationProtoBase64":"","workerProtocol":"1"})",
       "invalid type: string \"1\", expected u32 at line 1 column 58"},
      {R"({"id":7})", "invalid type: integer `7`, expected a string at line 1 column 7"},
      {"null", "invalid type: null, expected struct EnclaveSpecificationV0 at line 1 column 4"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip<EnclaveSpecificationV0>(c.text), c.expected) << c.text;
}

TEST(EnclaveSpecificationV0, ReadsFromABufferedCopyWithTheSameTexts) {
  // `ok` stands for a read that succeeds; the value read is not compared here.
  const Case cases[] = {
      {R"({"workerProtocol":3,"attestationProtoBase64":"","id":"e"})", "ok"},
      {R"({"id":"e","attestationProtoBase64":""})", "missing field `workerProtocol`"},
      {R"(["e","AAE="])", "invalid length 2, expected struct EnclaveSpecificationV0 with 3 elements"},
      {R"({"id":"e","attestationProtoBase64":"","workerProtocol":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"id":"e","attestationProtoBase64":"","workerProtocol":"1"})", "invalid type: string \"1\", expected u32"},
  };
  for (const Case& c : cases) EXPECT_EQ(buffered_read_failure<EnclaveSpecificationV0>(c.text), c.expected) << c.text;
}

}  // namespace
