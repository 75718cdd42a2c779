#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessel/data_lab/documents/compute.hpp"
#include "tessel/feature/requirement_flag.hpp"
#include "tessel/json/describe.hpp"

// The data lab document: {"v0": {"features": [...], "provides": {...}, "compute": ...}}.
namespace tessel::data_lab {

struct DataLabV0 {
  std::vector<std::string> features;  // as stored: order, repeats and unknown names kept
  feature::Requirements provides;
  ComputeOrUnknown compute;

  bool operator==(const DataLabV0&) const = default;
};

constexpr auto describe(json::Type<DataLabV0>) {
  return json::record("DataLabV0", json::field("features", &DataLabV0::features),
                      json::field("provides", &DataLabV0::provides), json::field("compute", &DataLabV0::compute));
}

struct DataLab : std::variant<DataLabV0> {
  using variant::variant;
};

constexpr auto describe(json::Type<DataLab>) { return json::externally_tagged("DataLab", json::newtype_variant("v0")); }

// Throw json::ReadError.
DataLab parse_data_lab(std::string_view json);
EnclaveSpecification parse_data_lab_enclave_specification(std::string_view json);

// Compact JSON, keys in field order, every field written; the canonical text of the document.
std::string serialize_data_lab(const DataLab& data_lab);

// Reads the document (json::ReadError) and returns a copy of its features, as stored,
// whatever its compute part.
std::vector<std::string> get_data_lab_features(std::string_view json);

// The data lab's feature names, tested only for membership (exact, case-sensitive).
using FeatureSet = std::set<std::string, std::less<>>;

}  // namespace tessel::data_lab
