#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tessel/feature/enclave_specification.hpp"
#include "tessel/json/describe.hpp"

// The parts that the compute records and the creation inputs of every media family and
// version share: the room and its participants, and the authentication and enclaves, with
// their keys.
namespace tessel::media {

struct Participants {
  std::string id;
  std::string name;
  std::string main_publisher_email;
  std::string main_advertiser_email;
  std::vector<std::string> publisher_emails;
  std::vector<std::string> advertiser_emails;
  std::vector<std::string> observer_emails;
  std::vector<std::string> agency_emails;

  bool operator==(const Participants&) const = default;
};

// "id" to "agencyEmails", the first eight keys of every record.
constexpr auto participant_fields() {
  using P = Participants;
  using json::field;
  return std::tuple(field("id", &P::id), field("name", &P::name), field("mainPublisherEmail", &P::main_publisher_email),
                    field("mainAdvertiserEmail", &P::main_advertiser_email),
                    field("publisherEmails", &P::publisher_emails), field("advertiserEmails", &P::advertiser_emails),
                    field("observerEmails", &P::observer_emails), field("agencyEmails", &P::agency_emails));
}

struct Enclaves {
  std::string authentication_root_certificate_pem;
  feature::EnclaveSpecificationV0 driver_enclave_specification;
  feature::EnclaveSpecificationV0 python_enclave_specification;

  bool operator==(const Enclaves&) const = default;
};

constexpr auto enclave_fields() {
  using E = Enclaves;
  using json::field;
  return std::tuple(field("authenticationRootCertificatePem", &E::authentication_root_certificate_pem),
                    field("driverEnclaveSpecification", &E::driver_enclave_specification),
                    field("pythonEnclaveSpecification", &E::python_enclave_specification));
}

// The platform's participant who alone receives the model-quality report in the rooms that
// have one.
inline constexpr std::string_view model_quality_email = "model-quality@quarlex.com";

}  // namespace tessel::media
