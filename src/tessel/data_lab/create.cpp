/*
 * Creates a data lab document from a creation input, with the version differences read from the
 * version table instead of being coded here. The parsed input is visited to find its version V,
 * and the row of V then supplies the fixed feature names and the switches that decide which
 * options count. Features and provided flags are derived from that row and the input's booleans,
 * after which the input's other fields move into the compute record of version V.
 */
#include "tessel/data_lab/operations.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tessel/feature/requirement_flag.hpp"
#include "tessel/util/words.hpp"

namespace tessel::data_lab {
namespace {

// The creation booleans of any version; a version without the field has its default.
struct CreationChoices {
  bool segments;
  bool demographics;
  bool embeddings;
  bool force_spark_validation;
  bool drop_invalid_rows;
};

// The row's creation features, then the chosen ones the version has.
std::vector<std::string> data_lab_features(const Version& version, const CreationChoices& choices) {
  std::vector<std::string> features;
  // The row holds its names as one text, split here into words; their order there is the order in
  // the document.
  for (const std::string_view name : util::words(version.creation_features)) features.emplace_back(name);
  // The last two need the version's switch as well as the choice. `drop_invalid_rows` defaults to
  // true in the creation record, so without the switch test a version lacking that field would
  // still list "DROP_INVALID_ROWS".
  const std::pair<bool, std::string_view> chosen[] = {
      {choices.segments, "VALIDATE_SEGMENTS"},
      {choices.demographics, "VALIDATE_DEMOGRAPHICS"},
      {choices.embeddings, "VALIDATE_EMBEDDINGS"},
      {version.switches.has(Switch::ForceSparkValidationOption) && choices.force_spark_validation,
       "FORCE_SPARK_VALIDATION"},
      {version.switches.has(Switch::DropInvalidRows) && choices.drop_invalid_rows, "DROP_INVALID_ROWS"}};
  for (const auto& [on, name] : chosen) {
    if (on) features.emplace_back(name);
  }
  return features;
}

// The matching dataset, format and hashing flags are added for every version; the datasets in
// between follow the choices. With segments and embeddings but no demographics, the optional list
// holds matching, segments, embeddings, format, hashing.
feature::Requirements data_lab_provides(const Version& version, const CreationChoices& choices,
                                        feature::FormatType format, std::optional<feature::HashingAlgorithm> hashing) {
  using namespace feature;
  Requirements provides;
  provides.optional.push_back(new_dataset_requirement_flag(std::string(matching_data_flag)));
  const std::pair<bool, std::string_view> datasets[] = {{choices.segments, segments_data_flag},
                                                        {choices.demographics, demographics_data_flag},
                                                        {choices.embeddings, embeddings_data_flag}};
  for (const auto& [present, flag] : datasets) {
    if (present) provides.optional.push_back(new_dataset_requirement_flag(std::string(flag)));
  }
  provides.optional.push_back(matching_id_format_requirement_flag(format));
  provides.optional.push_back(matching_id_hashing_requirement_flag(hashing));
  if (version.switches.has(Switch::RequiresMultipleMatchingId)) {
    provides.required.push_back(new_supported_requirement_flag(std::string(multiple_matching_id_flag)));
  }
  // The same condition as for the "DROP_INVALID_ROWS" feature, so the feature and the required
  // flag appear together or not at all.
  if (version.switches.has(Switch::DropInvalidRows) && choices.drop_invalid_rows) {
    provides.required.push_back(new_supported_requirement_flag(std::string(drop_invalid_rows_flag)));
  }
  return provides;
}

template <int V>
DataLabV0 build_data_lab_version(CreateComputeV<V> input) {
  // A boolean that is not a field of version V still exists as a member with its initializer, so
  // this reads the same for all versions.
  const CreationChoices choices{.segments = input.has_segments,
                                .demographics = input.has_demographics,
                                .embeddings = input.has_embeddings,
                                .force_spark_validation = input.force_spark_validation,
                                .drop_invalid_rows = input.drop_invalid_rows};
  DataLabV0 data_lab{.features = data_lab_features(version_row(V), choices),
                     .provides = data_lab_provides(version_row(V), choices, input.matching_id_format,
                                                   input.matching_id_hashing_algorithm),
                     .compute = {}};
  // The flags above must be built before this moves the fields out of `input`. The inner braces
  // initialize the `ComputeFields` base, where all nine fields live; `ComputeV` adds none of its
  // own.
  data_lab.compute.known.emplace(
      ComputeV<V>{{.id = std::move(input.id),
                   .name = std::move(input.name),
                   .publisher_email = std::move(input.publisher_email),
                   .num_embeddings = input.num_embeddings,
                   .matching_id_format = input.matching_id_format,
                   .matching_id_hashing_algorithm = input.matching_id_hashing_algorithm,
                   .authentication_root_certificate_pem = std::move(input.authentication_root_certificate_pem),
                   .driver_enclave_specification = std::move(input.driver_enclave_specification),
                   .python_enclave_specification = std::move(input.python_enclave_specification)}});
  return data_lab;
}

}  // namespace

DataLab build_data_lab(CreateCompute input) {
  // The held record's type gives V at compile time, so the document gets the version of the
  // input's tag. Moving from the record is fine since `input` was taken by value.
  return std::visit(
      []<int V>(CreateComputeV<V>& record) { return DataLab(build_data_lab_version<V>(std::move(record))); },
      static_cast<CreateCompute::Base&>(input));
}

std::string create_data_lab(std::string_view json) {
  return serialize_data_lab(build_data_lab(parse_create_data_lab_compute(json)));
}

}  // namespace tessel::data_lab
