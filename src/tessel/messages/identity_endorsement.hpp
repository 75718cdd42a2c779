#pragma once

#include <optional>
#include <string>

#include "tessel/proto/schema.hpp"

// Endorsement certificates: the ones a user holds (inside UserAuth), the driver's answers
// that hand out new ones and the requests for them. The library carries them unchanged.
namespace tessel::messages {

struct EnclaveEndorsement {
  std::string endorsement_certificate_der{};
  bool operator==(const EnclaveEndorsement&) const = default;
};

constexpr auto describe(proto::Of<EnclaveEndorsement>) {
  using M = EnclaveEndorsement;
  return proto::message("EnclaveEndorsement",
                        proto::bytes(1, "endorsement_certificate_der", &M::endorsement_certificate_der));
}

// One slot per kind of authentication method.
struct EnclaveEndorsements {
  std::optional<EnclaveEndorsement> personal_pki{};
  std::optional<EnclaveEndorsement> lumq_pki{};
  std::optional<EnclaveEndorsement> dcr_secret{};
  bool operator==(const EnclaveEndorsements&) const = default;
};

constexpr auto describe(proto::Of<EnclaveEndorsements>) {
  using M = EnclaveEndorsements;
  return proto::message("EnclaveEndorsements", proto::field(1, "personal_pki", &M::personal_pki),
                        proto::field(2, "lumq_pki", &M::lumq_pki), proto::field(3, "dcr_secret", &M::dcr_secret));
}

struct PkiEndorsementResponse {
  std::optional<EnclaveEndorsement> pki_endorsement{};
  bool operator==(const PkiEndorsementResponse&) const = default;
};

constexpr auto describe(proto::Of<PkiEndorsementResponse>) {
  using M = PkiEndorsementResponse;
  return proto::message("PkiEndorsementResponse", proto::field(1, "pki_endorsement", &M::pki_endorsement));
}

struct DcrSecretEndorsementResponse {
  std::optional<EnclaveEndorsement> dcr_secret_endorsement{};
  std::string dcr_secret_id{};  // bytes
  bool operator==(const DcrSecretEndorsementResponse&) const = default;
};

constexpr auto describe(proto::Of<DcrSecretEndorsementResponse>) {
  using M = DcrSecretEndorsementResponse;
  return proto::message("DcrSecretEndorsementResponse",
                        proto::field(1, "dcr_secret_endorsement", &M::dcr_secret_endorsement),
                        proto::bytes(2, "dcr_secret_id", &M::dcr_secret_id));
}

// Field number 1 is not defined: it is skipped on decoding.
struct EndorsementResponse {
  proto::Oneof<PkiEndorsementResponse, DcrSecretEndorsementResponse> endorsement_response{};
  bool operator==(const EndorsementResponse&) const = default;
};

constexpr auto describe(proto::Of<EndorsementResponse>) {
  using M = EndorsementResponse;
  return proto::message("EndorsementResponse", proto::oneof("endorsement_response", &M::endorsement_response,
                                                            proto::member(2, "PkiEndorsementResponse"),
                                                            proto::member(3, "DcrSecretEndorsementResponse")));
}

struct PkiEndorsementRequest {
  std::string certificate_signing_request_der{};
  bool operator==(const PkiEndorsementRequest&) const = default;
};

constexpr auto describe(proto::Of<PkiEndorsementRequest>) {
  using M = PkiEndorsementRequest;
  return proto::message("PkiEndorsementRequest",
                        proto::bytes(1, "certificate_signing_request_der", &M::certificate_signing_request_der));
}

struct DcrSecretEndorsementRequest {
  std::string dcr_secret{};
  bool operator==(const DcrSecretEndorsementRequest&) const = default;
};

constexpr auto describe(proto::Of<DcrSecretEndorsementRequest>) {
  using M = DcrSecretEndorsementRequest;
  return proto::message("DcrSecretEndorsementRequest", proto::bytes(1, "dcr_secret", &M::dcr_secret));
}

// Field number 1 is not defined.
struct EndorsementRequest {
  proto::Oneof<PkiEndorsementRequest, DcrSecretEndorsementRequest> endorsement_request{};
  bool operator==(const EndorsementRequest&) const = default;
};

constexpr auto describe(proto::Of<EndorsementRequest>) {
  using M = EndorsementRequest;
  return proto::message("EndorsementRequest", proto::oneof("endorsement_request", &M::endorsement_request,
                                                           proto::member(2, "PkiEndorsementRequest"),
                                                           proto::member(3, "DcrSecretEndorsementRequest")));
}

}  // namespace tessel::messages
