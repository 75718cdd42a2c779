/*
 * Pins the wire bytes of Permission, UserPermission and AuthenticationMethod in both directions.
 * One test derives the expected key of each permission kind from its position; the tables then
 * cover bodies, presence, merging and failure texts with literal hex. Encoding and decoding tables
 * hold bare message bodies, whereas the error cases start with a length byte.
 */
#include "tessel/messages/user_permission.hpp"

#include <gtest/gtest.h>

#include "../support/message_cases.hpp"
#include "builders.hpp"

namespace tessel::test {
namespace {

TEST(UserPermission, PermissionKindsAreLengthDelimitedUnderTheirNumbers) {
  // Member I of the oneof is number I, with key I * 8 + 2 and an empty body.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          Permission p;
          // Alternative 0 stands for no kind set, so the kinds start at I + 1.
          p.permission.emplace<I + 1>();
          // The outer parentheses keep the comma in the braces from splitting the macro's
          // arguments. A one-byte key lasts up to number 15 (15 * 8 + 2 = 122); number 16 gives
          // 130, which takes a two-byte varint.
          EXPECT_EQ(proto::encode(p), (std::string{static_cast<char>((I + 1) * 8 + 2), 0})) << I + 1;
        }(),
        ...);
  }
  (std::make_index_sequence<14>{});
}

TEST(UserPermission, Encodings) {
  // Only the id inside a kind is left out when empty: 0A 00 still records which kind was chosen,
  // while no kind at all writes nothing.
  const EncodeCase<Permission> permissions[] = {
      {"dry run", permission(DryRunPermission{}), "42 00"},
      {"read auxiliary state", permission(ReadAuxiliaryStatePermission{}), "72 00"},
      {"execute compute of c", permission(ExecuteComputePermission{"c"}), "0A 03 0A 01 63"},
      {"execute compute, empty id", permission(ExecuteComputePermission{}), "0A 00"},
      {"leaf crud of l", permission(LeafCrudPermission{"l"}), "12 03 0A 01 6C"},
      {"retrieve compute result of c", permission(RetrieveComputeResultPermission{"c"}), "62 03 0A 01 63"},
      {"kind not set", Permission{}, ""},
  };
  expect_encodings<Permission>(permissions);

  // An element of a repeated field is written even when empty, as 12 00, or the number of
  // permissions would change on reading. The length byte 15 is hexadecimal for the 21 characters
  // of authentication_method.
  const EncodeCase<UserPermission> users[] = {
      {"one permission without kind", UserPermission{.permissions = {Permission{}}}, "12 00"},
      {"email, permission and method",
       UserPermission{.email = "x",
                      .permissions = {permission(RetrieveDataRoomPermission{})},
                      .authentication_method_id = "authentication_method"},
       "0A 01 78 12 02 1A 00 1A 15 61 75 74 68 65 6E 74 69 63 61 74 69 6F 6E 5F 6D 65 74 68 6F 64"},
  };
  expect_encodings<UserPermission>(users);

  const EncodeCase<AuthenticationMethod> methods[] = {
      {"lumq pki with an empty certificate", AuthenticationMethod{.lumq_pki = PkiPolicy{}}, "12 00"},
      {"lumq pki with P", AuthenticationMethod{.lumq_pki = PkiPolicy{"P"}}, "12 03 0A 01 50"},
      {"no policy", AuthenticationMethod{}, ""},
      {"all three", AuthenticationMethod{PkiPolicy{}, PkiPolicy{"P"}, DcrSecretPolicy{"\x01"}},
       "0A 00 12 03 0A 01 50 1A 03 0A 01 01"},
  };
  expect_encodings<AuthenticationMethod>(methods);
}

TEST(UserPermission, Decodings) {
  // Key 62 is number 12 and 0A is number 1, so the second replaces the first. Within one kind the
  // bodies merge, and an id read twice keeps the later value.
  const DecodeCase<Permission> permissions[] = {
      {"the later kind wins", "62 00 0A 00", permission(ExecuteComputePermission{})},
      {"number 15 is skipped", "7A 00", Permission{}},
      {"the same kind merges: the later id", "0A 03 0A 01 61 0A 03 0A 01 62",
       permission(ExecuteComputePermission{"b"})},
  };
  expect_decodings<Permission>(permissions);

  // FF never occurs in UTF-8. It passes here because the field is bytes, while the string fields
  // below reject it.
  const DecodeCase<AuthenticationMethod> methods[] = {
      {"certificate bytes need not be UTF-8", "0A 03 0A 01 FF",
       AuthenticationMethod{.personal_pki = PkiPolicy{"\xff"}}},
  };
  expect_decodings<AuthenticationMethod>(methods);
}

TEST(UserPermission, DecodeErrors) {
  const ErrorCase users[] = {
      {"email not UTF-8", "03 0A 01 FF",
       "failed to decode Protobuf message: UserPermission.email: invalid string value: data is not UTF-8 encoded"},
      {"node id inside a permission", "07 12 05 62 03 0A 01 FF",
       "failed to decode Protobuf message: RetrieveComputeResultPermission.compute_node_id: Permission.permission: "
       "UserPermission.permissions: invalid string value: data is not UTF-8 encoded"},
      {"leaf id cut", "06 12 04 12 02 0A 05",
       "failed to decode Protobuf message: LeafCrudPermission.leaf_node_id: Permission.permission: "
       "UserPermission.permissions: buffer underflow"},
  };
  expect_decode_errors<UserPermission>(users);

  const ErrorCase methods[] = {
      {"dcr secret id as a varint", "04 1A 02 08 01",
       "failed to decode Protobuf message: DcrSecretPolicy.dcr_secret_id: AuthenticationMethod.dcr_secret: invalid "
       "wire "
       "type: Varint (expected LengthDelimited)"},
      {"certificate cut", "04 12 02 0A 05",
       "failed to decode Protobuf message: PkiPolicy.root_certificate_pem: AuthenticationMethod.lumq_pki: buffer "
       "underflow"},
  };
  expect_decode_errors<AuthenticationMethod>(methods);
}

}  // namespace
}  // namespace tessel::test
