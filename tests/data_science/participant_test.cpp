// Participants with their roles, and enclave specifications, as configurations and commits
// carry them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tessel/data_science/documents/participant.hpp"
#include "tessel/json/json.hpp"

namespace {

namespace ds = tessel::data_science;
namespace json = tessel::json;

// One input text and one string for either result, so accepted and refused inputs share a table.
// Nothing marks which of the two `expected` is, so a reason has to match the reader's wording
// exactly.
struct OutcomeCase {
  std::string text;
  std::string expected;  // the text written back, or the reader's reason
};

// `T` appears in no argument and can't be deduced, so each caller names the document type to read.
template <class T>
void expect_outcomes(std::initializer_list<OutcomeCase> cases) {
  for (const OutcomeCase& c : cases) {
    std::string outcome;
    try {
      // Reading and writing back in one step shows what the reader kept: unknown fields are gone
      // and the fields stand in the writer's order.
      outcome = json::write(json::read<T>(c.text));
    } catch (const json::ReadError& error) {
      // Only a `ReadError` becomes an outcome; an exception of another type leaves the function
      // and fails the test.
      outcome = error.reason();
    }
    EXPECT_EQ(outcome, c.expected) << c.text;
  }
}

TEST(DataScienceParticipant, RolesAndTheirForms) {
  // Puts `user` before `permissions`, the order the writer uses, so the same helper builds inputs
  // and expected outputs.
  const auto with = [](std::string_view permission) {
    return R"({"user":"a@x.org","permissions":[)" + std::string(permission) + "]}";
  };
  // The first case gives `permissions` before `user` and gets them back the other way round. A
  // manager has no fields, so `[]` reads as `{}` while `[1]` has one element too many. A
  // permission object holds a single role: a second key beside `analyst` is refused.
  expect_outcomes<ds::Participant>({
      {R"({"permissions":[{"analyst":{"nodeId":"n"}},{"dataOwner":{"nodeId":"l"}},{"manager":{}}],"user":"a@x.org"})",
       with(R"({"analyst":{"nodeId":"n"}},{"dataOwner":{"nodeId":"l"}},{"manager":{}})")},
      {with(""), with("")},
      {with(R"({"manager":{"since":2020}})"), with(R"({"manager":{}})")},
      {with(R"({"manager":[]})"), with(R"({"manager":{}})")},
      {with(R"({"manager":[1]})"), "trailing characters"},
      {with(R"("manager")"), "invalid type: unit variant, expected newtype variant"},
      {with(R"({"manager":null})"), "invalid type: null, expected struct ManagerPermission"},
      {with(R"({"analyst":{}})"), "missing field `nodeId`"},
      {with(R"({"analyst":{"nodeId":"n","extra":true}})"), with(R"({"analyst":{"nodeId":"n"}})")},
      {with(R"({"analyst":["n"]})"), with(R"({"analyst":{"nodeId":"n"}})")},
      {with(R"({"analyst":{"nodeId":"n"},"manager":{}})"), "expected value"},
      {with(R"({"Analyst":{"nodeId":"n"}})"),
       "unknown variant `Analyst`, expected one of `dataOwner`, `analyst`, `manager`"},
      {R"({"user":"a@x.org"})", "missing field `permissions`"},
      {R"(["a@x.org",[]])", with("")},
      {R"(["a@x.org"])", "invalid length 1, expected struct Participant with 2 elements"},
  });
}

TEST(DataScienceEnclaveSpecification, ReadsUnderItsOwnName) {
  // An array is read by position, so it needs all three elements. 4294967295 is the largest u32
  // and passes; one more is refused as a value, 1.5 as a type.
  expect_outcomes<ds::EnclaveSpecification>({
      {R"(["sql","AA==",3])", R"({"id":"sql","attestationProtoBase64":"AA==","workerProtocol":3})"},
      {R"({"workerProtocol":4294967295,"attestationProtoBase64":"","id":"s","x":[]})",
       R"({"id":"s","attestationProtoBase64":"","workerProtocol":4294967295})"},
      {R"({"id":"s","attestationProtoBase64":"","workerProtocol":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"id":"s","attestationProtoBase64":"","workerProtocol":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"id":"s","attestationProtoBase64":"","workerProtocol":1.5})",
       "invalid type: floating point `1.5`, expected u32"},
      {R"({"id":"s","attestationProtoBase64":""})", "missing field `workerProtocol`"},
      {R"(["s",""])", "invalid length 2, expected struct EnclaveSpecification with 3 elements"},
      {R"("s")", "invalid type: string \"s\", expected struct EnclaveSpecification"},
  });
}

}  // namespace
