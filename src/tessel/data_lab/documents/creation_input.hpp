#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tessel/data_lab/documents/compute.hpp"
#include "tessel/feature/format_type.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/json/usize.hpp"
#include "tessel/versioned/numbered_name.hpp"
#include "tessel/versioned/versions.hpp"

// The creation input of a data lab: {"vN": record}, N the compute version to create. The
// record of version V carries the nine fields of the compute record and the booleans that
// decide the data lab's features and provided flags; which booleans are fields depends on V.
namespace tessel::data_lab {

// Whether the creation record of version V has the field, by its row (versions.def):
// `hasSegments` where segments are optional, `forceSparkValidation` where the row has the
// option, `dropInvalidRows` where the room reads "DROP_INVALID_ROWS".
constexpr bool creation_has_segments_field(int v) { return version_row(v).switches.has(Switch::OptionalSegments); }
constexpr bool creation_has_force_spark_validation_field(int v) {
  return version_row(v).switches.has(Switch::ForceSparkValidationOption);
}
constexpr bool creation_has_drop_invalid_rows_field(int v) {
  return version_row(v).switches.has(Switch::DropInvalidRows);
}

// The first version whose creation record has the same fields as version V's.
constexpr int creation_fields_version(int v) {
  const auto same_fields = [](int a, int b) {
    return creation_has_segments_field(a) == creation_has_segments_field(b) &&
           creation_has_force_spark_validation_field(a) == creation_has_force_spark_validation_field(b) &&
           creation_has_drop_invalid_rows_field(a) == creation_has_drop_invalid_rows_field(b);
  };
  int first = first_compute_version;
  while (!same_fields(first, v)) ++first;
  return first;
}

template <int V>
inline constexpr auto create_data_lab_compute_name = versioned::numbered_name<V>("CreateDataLabComputeV");

// The members of the creation records whose fields are those of version F's. A member that is not
// a field of F keeps its initializer: versions without `hasSegments` always have segments.
template <int F>
struct CreateComputeFields {
  std::string id;
  std::string name;
  std::string publisher_email;
  bool has_segments = true;
  bool has_demographics = false;
  bool has_embeddings = false;
  json::Usize num_embeddings;
  feature::FormatType matching_id_format = feature::FormatType::String;
  std::optional<feature::HashingAlgorithm> matching_id_hashing_algorithm;
  std::string authentication_root_certificate_pem;
  EnclaveSpecification driver_enclave_specification;
  EnclaveSpecification python_enclave_specification;
  bool force_spark_validation = false;
  bool drop_invalid_rows = true;

  bool operator==(const CreateComputeFields&) const = default;
};

template <int F>
constexpr auto describe(json::Type<CreateComputeFields<F>>) {
  using T = CreateComputeFields<F>;
  // The fields of every version, `hasSegments` (when given) in its place and the validation
  // options (when given) at the end.
  const auto head = [](auto... segments) {
    return [=](auto... tail) {
      return json::record(
          create_data_lab_compute_name<F>.view(), json::field("id", &T::id), json::field("name", &T::name),
          json::field("publisherEmail", &T::publisher_email), segments...,
          json::field("hasDemographics", &T::has_demographics), json::field("hasEmbeddings", &T::has_embeddings),
          json::field("numEmbeddings", &T::num_embeddings), json::field("matchingIdFormat", &T::matching_id_format),
          json::field("matchingIdHashingAlgorithm", &T::matching_id_hashing_algorithm),
          json::field("authenticationRootCertificatePem", &T::authentication_root_certificate_pem),
          json::field("driverEnclaveSpecification", &T::driver_enclave_specification),
          json::field("pythonEnclaveSpecification", &T::python_enclave_specification), tail...);
    };
  };
  constexpr auto force_spark = json::field("forceSparkValidation", &T::force_spark_validation, json::defaulted);
  constexpr auto drop_invalid = json::field("dropInvalidRows", &T::drop_invalid_rows, json::defaulted);
  if constexpr (!creation_has_segments_field(F)) {
    return head()();
  } else {
    const auto with_segments = head(json::field("hasSegments", &T::has_segments));
    if constexpr (!creation_has_force_spark_validation_field(F)) {
      return with_segments();
    } else if constexpr (!creation_has_drop_invalid_rows_field(F)) {
      return with_segments(force_spark);
    } else {
      return with_segments(force_spark, drop_invalid);
    }
  }
}

// `CreateDataLabComputeVN` for each row N: the record of its fields, under its own name.
template <int V>
struct CreateComputeV : CreateComputeFields<creation_fields_version(V)> {
  bool operator==(const CreateComputeV&) const = default;
};

template <int V>
constexpr auto describe(json::Type<CreateComputeV<V>>) {
  return json::same_record_as<CreateComputeFields<creation_fields_version(V)>>(create_data_lab_compute_name<V>.view());
}

struct CreateCompute : versioned::Versions<first_compute_version, latest_compute_version, CreateComputeV> {
  using Versions::Versions;
};

constexpr auto describe(json::Type<CreateCompute>) {
  return versioned::tagged_by_version<CreateCompute>("CreateDataLabCompute");
}

// Throws json::ReadError.
CreateCompute parse_create_data_lab_compute(std::string_view json);

}  // namespace tessel::data_lab
