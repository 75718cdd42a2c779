/*
 * Builds a new data lab document from a creation input of any compute version. The JSON is parsed
 * into a versioned record, a visit picks the builder for that version, and the builder reduces the
 * record's booleans to one version-independent struct. From that struct and the version number
 * come the feature list, by filtering a table, and the provided flags; the remaining fields move
 * into a compute record of the same version. The finished document is then serialized.
 */
#include "tessel/data_lab/compiler/create.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tessel/feature/requirement_flag.hpp"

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

// A feature the create step lists from version `since` on, when `condition` (if any) holds.
struct FeatureRow {
  std::string_view name;
  // Inclusive: a row with 8 here is listed for version 8 and later, not for 7.
  int since;
  // Pointer to the boolean that must be true; null means the version alone decides.
  bool CreationChoices::*condition;
};

// In list order: the fixes added from v8 on stand before "COMPUTE_STATISTICS", each later
// one in front of the earlier ones.
constexpr std::array feature_rows{
    FeatureRow{"USE_ANNOTATED_PARQUET_VALIDATION", 15, nullptr},
    FeatureRow{"VALIDATION_FILE_TYPE_DETECTION", 14, nullptr},
    FeatureRow{"FIXED_MULTIPLE_MATCHING_ID_BUG", 13, nullptr},
    FeatureRow{"FIXED_VALIDATION_DROP_DUPLICATES_BUG", 8, nullptr},
    FeatureRow{"FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS", 9, nullptr},
    FeatureRow{"COMPUTE_STATISTICS", 0, nullptr},
    FeatureRow{"VALIDATE_MATCHING", 0, nullptr},
    FeatureRow{"OPTIONAL_SEGMENTS_DATASET", 2, nullptr},
    FeatureRow{"FIXED_DEMOGRAPHICS_NA_BUG", 5, nullptr},
    FeatureRow{"FIXED_SEGMENTS_DIST_DEDUPE_BUG", 6, nullptr},
    FeatureRow{"MDCR_DATA_NODE_NAMES", 7, nullptr},
    FeatureRow{"VALIDATE_SEGMENTS", 0, &CreationChoices::segments},
    FeatureRow{"VALIDATE_DEMOGRAPHICS", 0, &CreationChoices::demographics},
    FeatureRow{"VALIDATE_EMBEDDINGS", 0, &CreationChoices::embeddings},
    FeatureRow{"FORCE_SPARK_VALIDATION", 4, &CreationChoices::force_spark_validation},
    FeatureRow{"DROP_INVALID_ROWS", 7, &CreationChoices::drop_invalid_rows},
};

// The compute versions that require "MULTIPLE_MATCHING_ID", and "DROP_INVALID_ROWS" when asked.
constexpr int multiple_matching_id_since = 1;
// Equals the `since` of the "DROP_INVALID_ROWS" row, so the feature and its required flag start at
// the same version; change both together.
constexpr int required_drop_invalid_rows_since = 7;

// Keeps the table's order. For version 5 with only segments chosen, the result is
// "COMPUTE_STATISTICS", "VALIDATE_MATCHING", "OPTIONAL_SEGMENTS_DATASET",
// "FIXED_DEMOGRAPHICS_NA_BUG", "VALIDATE_SEGMENTS".
std::vector<std::string> data_lab_features(int version, const CreationChoices& choices) {
  std::vector<std::string> features;
  for (const FeatureRow& row : feature_rows) {
    // The null test must come first, since reading through a null member pointer is undefined.
    if (version >= row.since && (row.condition == nullptr || choices.*row.condition)) {
      features.emplace_back(row.name);
    }
  }
  return features;
}

// Optional flags are the matching dataset, the chosen datasets, then the id format and hashing.
// Required flags depend on the version: version 0 has none, version 1 gets the multiple matching
// id flag, and version 7 also gets the drop flag if that option is on.
feature::Requirements data_lab_provides(int version, const CreationChoices& choices, feature::FormatType format,
                                        std::optional<feature::HashingAlgorithm> hashing) {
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
  // Added even when no hashing algorithm is given; the empty optional is passed on to the flag.
  provides.optional.push_back(matching_id_hashing_requirement_flag(hashing));
  if (version >= multiple_matching_id_since) {
    provides.required.push_back(new_supported_requirement_flag(std::string(multiple_matching_id_flag)));
  }
  if (version >= required_drop_invalid_rows_since && choices.drop_invalid_rows) {
    provides.required.push_back(new_supported_requirement_flag(std::string(drop_invalid_rows_flag)));
  }
  return provides;
}

// V selects both the table rows and the type of the compute record, so features, flags and record
// agree on one version.
template <int V>
DataLabV0 build_data_lab_version(CreateDataLabComputeV<V> input) {
  const CreationChoices choices{.segments = input.has_segments,
                                .demographics = input.has_demographics,
                                .embeddings = input.has_embeddings,
                                .force_spark_validation = input.force_spark_validation,
                                .drop_invalid_rows = input.drop_invalid_rows};
  DataLabV0 data_lab{
      .features = data_lab_features(V, choices),
      .provides = data_lab_provides(V, choices, input.matching_id_format, input.matching_id_hashing_algorithm),
      .compute = {}};
  // Comes after the flags are built, because the strings and specifications are moved out of
  // `input` here. The format and hashing algorithm are copied, so they appear both in the flags
  // and in the record.
  data_lab.compute.known.emplace(
      DataLabComputeV<V>{.id = std::move(input.id),
                         .name = std::move(input.name),
                         .publisher_email = std::move(input.publisher_email),
                         .num_embeddings = input.num_embeddings,
                         .matching_id_format = input.matching_id_format,
                         .matching_id_hashing_algorithm = input.matching_id_hashing_algorithm,
                         .authentication_root_certificate_pem = std::move(input.authentication_root_certificate_pem),
                         .driver_enclave_specification = std::move(input.driver_enclave_specification),
                         .python_enclave_specification = std::move(input.python_enclave_specification)});
  return data_lab;
}

}  // namespace

DataLab build_data_lab(CreateDataLabCompute input) {
  // The cast hands the visit the underlying variant as an lvalue; the lambda deduces V from the
  // held record and may move from it because `input` is this function's own copy.
  return std::visit(
      []<int V>(CreateDataLabComputeV<V>& record) { return DataLab(build_data_lab_version<V>(std::move(record))); },
      static_cast<CreateDataLabCompute::Base&>(input));
}

std::string create_data_lab(std::string_view json) {
  return serialize_data_lab(build_data_lab(parse_create_data_lab_compute(json)));
}

}  // namespace tessel::data_lab
