#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tessel/data_lab/version_table.hpp"
#include "tessel/feature/enclave_specification.hpp"
#include "tessel/feature/format_type.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/json/usize.hpp"
#include "tessel/versioned/numbered_name.hpp"
#include "tessel/versioned/versions.hpp"

// The compute part of a data lab: one record per compute version V (the rows of
// versions.def), all with the same nine fields, distinct types that name their version in
// failure texts ("struct DataLabComputeV12"); the versions differ only in what their rows
// say the compilers build.
namespace tessel::data_lab {

using feature::EnclaveSpecification;

// The nine fields of every compute version, which the room compilers read.
struct ComputeFields {
  std::string id;
  std::string name;
  std::string publisher_email;
  json::Usize num_embeddings;  // unbounded here; the compile limits it (max_num_embeddings)
  feature::FormatType matching_id_format = feature::FormatType::String;
  std::optional<feature::HashingAlgorithm> matching_id_hashing_algorithm;
  std::string authentication_root_certificate_pem;
  EnclaveSpecification driver_enclave_specification;
  EnclaveSpecification python_enclave_specification;

  bool operator==(const ComputeFields&) const = default;
};

// The fields in their JSON form, which every version's record reads under its own name.
constexpr auto describe(json::Type<ComputeFields>) {
  using T = ComputeFields;
  return json::record("DataLabComputeFields", json::field("id", &T::id), json::field("name", &T::name),
                      json::field("publisherEmail", &T::publisher_email),
                      json::field("numEmbeddings", &T::num_embeddings),
                      json::field("matchingIdFormat", &T::matching_id_format),
                      json::field("matchingIdHashingAlgorithm", &T::matching_id_hashing_algorithm),
                      json::field("authenticationRootCertificatePem", &T::authentication_root_certificate_pem),
                      json::field("driverEnclaveSpecification", &T::driver_enclave_specification),
                      json::field("pythonEnclaveSpecification", &T::python_enclave_specification));
}

// `DataLabComputeVN` for each row N.
template <int V>
struct ComputeV : ComputeFields {
  bool operator==(const ComputeV&) const = default;
};

template <int V>
inline constexpr auto data_lab_compute_name = versioned::numbered_name<V>("DataLabComputeV");

template <int V>
constexpr auto describe(json::Type<ComputeV<V>>) {
  return json::same_record_as<ComputeFields>(data_lab_compute_name<V>.view());
}

// The compute version choice: {"v0": record} ... up to the latest row's tag.
struct Compute : versioned::Versions<first_compute_version, latest_compute_version, ComputeV> {
  using Versions::Versions;
};

constexpr auto describe(json::Type<Compute>) { return versioned::tagged_by_version<Compute>("DataLabCompute"); }

// The "compute" entry: null is `Unknown` (empty); any other value must read as a
// `Compute`, else the whole document fails ("data did not match any variant of
// untagged enum DataLabComputeOrUnknown"). `Unknown` is written as null.
struct ComputeOrUnknown {
  std::optional<Compute> known;
  bool operator==(const ComputeOrUnknown&) const = default;
};

constexpr auto describe(json::Type<ComputeOrUnknown>) {
  return json::or_unknown("DataLabComputeOrUnknown", &ComputeOrUnknown::known);
}

// The known compute part, for the operations that need one (compile, enclave update);
// `Unknown` throws CompileError "Encountered an unknown compute version that is not known
// to this version of the compiler".
const Compute& known_compute(const ComputeOrUnknown& compute);

// The most embedding columns a compile builds. The documents take any 64-bit count, but
// every column is built in memory, so a larger count is refused instead of allocated.
inline constexpr std::uint64_t max_num_embeddings = 65536;

// Throws CompileError naming the value when it is above the limit.
void refuse_excessive_num_embeddings(std::uint64_t num_embeddings);

}  // namespace tessel::data_lab
