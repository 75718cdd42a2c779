#pragma once

#include <optional>
#include <string>

#include "tessel/messages/identity_endorsement.hpp"
#include "tessel/proto/schema.hpp"

// The caller's authentication that every driver request carries. The library decodes it
// from the caller's bytes and writes it into the request as it was read; nothing in it is
// checked.
namespace tessel::messages {

struct Pki {
  std::string cert_chain_pem{};  // bytes: need not be UTF-8
  std::string signature{};
  std::string id_mac{};
  bool operator==(const Pki&) const = default;
};

constexpr auto describe(proto::Of<Pki>) {
  using M = Pki;
  return proto::message("Pki", proto::bytes(1, "cert_chain_pem", &M::cert_chain_pem),
                        proto::bytes(2, "signature", &M::signature), proto::bytes(3, "id_mac", &M::id_mac));
}

struct UserAuth {
  std::optional<Pki> pki{};
  std::optional<EnclaveEndorsements> enclave_endorsements{};
  bool operator==(const UserAuth&) const = default;
};

constexpr auto describe(proto::Of<UserAuth>) {
  using M = UserAuth;
  return proto::message("UserAuth", proto::field(1, "pki", &M::pki),
                        proto::field(2, "enclave_endorsements", &M::enclave_endorsements));
}

}  // namespace tessel::messages
