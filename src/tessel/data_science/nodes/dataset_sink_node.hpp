#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tessel/json/describe.hpp"

// The dataset sink computation of node families V6 and V9: stores a node's result as a
// dataset of the platform.
namespace tessel::data_science {

// Every file of the zip archive.
struct AllZipFiles {
  bool operator==(const AllZipFiles&) const = default;
};

// The variant `files` holds the names of the archive's files to store, in order.
struct ZipInputDataType : std::variant<AllZipFiles, std::vector<std::string>> {
  using variant::variant;
};

constexpr auto describe(json::Type<ZipInputDataType>) {
  return json::externally_tagged("ZipInputDataType", json::tuple_variant("all", "All"), json::newtype_variant("files"));
}

// The result is one file.
struct RawInputData {
  bool operator==(const RawInputData&) const = default;
};

struct InputDataType : std::variant<RawInputData, ZipInputDataType> {
  using variant::variant;
};

constexpr auto describe(json::Type<InputDataType>) {
  return json::externally_tagged("InputDataType", json::tuple_variant("raw", "Raw"), json::newtype_variant("zip"));
}

struct DatasetSinkInput {
  std::string dependency;  // the id of the node whose result is stored
  std::string dataset_name;
  InputDataType input_data_type;

  bool operator==(const DatasetSinkInput&) const = default;
};

constexpr auto describe(json::Type<DatasetSinkInput>) {
  using T = DatasetSinkInput;
  return json::record("DatasetSinkInput", json::field("dependency", &T::dependency),
                      json::field("datasetName", &T::dataset_name), json::field("inputDataType", &T::input_data_type));
}

struct DatasetSinkEncryptionKeyDependency {
  std::string dependency;  // the id of the node whose result holds the key
  bool is_key_hex_encoded = false;

  bool operator==(const DatasetSinkEncryptionKeyDependency&) const = default;
};

constexpr auto describe(json::Type<DatasetSinkEncryptionKeyDependency>) {
  using T = DatasetSinkEncryptionKeyDependency;
  return json::record("DatasetSinkEncryptionKeyDependency", json::field("dependency", &T::dependency),
                      json::field("isKeyHexEncoded", &T::is_key_hex_encoded));
}

struct DatasetSinkComputationNode {
  DatasetSinkInput input;
  DatasetSinkEncryptionKeyDependency encryption_key_dependency;
  std::string specification_id;
  std::optional<std::string> dataset_import_id;  // written as null when absent

  bool operator==(const DatasetSinkComputationNode&) const = default;
};

constexpr auto describe(json::Type<DatasetSinkComputationNode>) {
  using T = DatasetSinkComputationNode;
  return json::record("DatasetSinkComputationNode", json::field("input", &T::input),
                      json::field("encryptionKeyDependency", &T::encryption_key_dependency),
                      json::field("specificationId", &T::specification_id),
                      json::field("datasetImportId", &T::dataset_import_id));
}

}  // namespace tessel::data_science
