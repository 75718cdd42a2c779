#pragma once

// Helpers for the data science document tables: documents built from key tables, and the
// outcome of a read as one text.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/data_science/documents.hpp"
#include "tessel/data_science/version_shapes.hpp"
#include "tessel/json/error.hpp"

namespace ds_test {

namespace ds = tessel::data_science;

// Every document version, from the table.
inline constexpr auto versions = [] {
  std::array<int, ds::version_shapes.size()> all{};
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = ds::version_shapes.rows[i].version;
  return all;
}();

struct Key {
  std::string_view name;
  std::string_view value;
  int since;  // the first version that has the key
};

// Every configuration key in declaration order, with a value that differs from the default.
inline constexpr Key configuration_keys[] = {
    {"id", R"("room")", 4},
    {"title", R"("Title")", 4},
    {"description", R"("About")", 4},
    {"participants", R"([{"user":"a@x.org","permissions":[{"manager":{}}]}])", 4},
    {"nodes", "[]", 4},
    {"enableDevelopment", "true", 4},
    {"enclaveRootCertificatePem", R"("PEM")", 4},
    {"enclaveSpecifications", R"([{"id":"sql","attestationProtoBase64":"AA==","workerProtocol":1}])", 4},
    {"dcrSecretIdBase64", R"("c2VjcmV0")", 4},
    {"enableServersideWasmValidation", "true", 4},
    {"enableTestDatasets", "true", 4},
    {"enablePostWorker", "true", 4},
    {"enableSqliteWorker", "true", 4},
    {"enableSafePythonWorkerStacktrace", "true", 4},
    {"enableAllowEmptyFilesInValidation", "true", 5},
    {"enableAirlock", "true", 6},
    {"enableForceSparkValidation", "true", 8},
};

inline std::vector<Key> keys_of(int version) {
  std::vector<Key> keys;
  for (const Key& key : configuration_keys) {
    if (key.since <= version) keys.push_back(key);
  }
  return keys;
}

// The configuration object of `keys`, without the key named `left_out`.
inline std::string object(const std::vector<Key>& keys, std::string_view left_out = {}) {
  std::string text = "{";
  for (const Key& key : keys) {
    if (key.name == left_out) continue;
    if (text.size() > 1) text += ',';
    text += '"' + std::string(key.name) + "\":" + std::string(key.value);
  }
  return text + "}";
}

// The array form holding the first `count` values of the full key table.
inline std::string array(std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    const std::size_t key = i % std::size(configuration_keys);
    text += configuration_keys[key].value;
  }
  return text + "]";
}

inline std::string tag(int version) { return "v" + std::to_string(version); }

inline std::string static_room(int version, const std::string& configuration) {
  return "{\"" + tag(version) + "\":{\"static\":" + configuration + "}}";
}

// The room written back after reading `text`, or the reader's reason (without position).
inline std::string room_outcome(std::string_view text) {
  try {
    return ds::serialize_data_room(ds::deserialize_data_room(text));
  } catch (const tessel::json::ReadError& error) {
    return error.reason();
  }
}

inline std::string commit_outcome(std::string_view text) {
  try {
    return ds::serialize_commit_versioned(ds::deserialize_commit_versioned(text));
  } catch (const tessel::json::ReadError& error) {
    return error.reason();
  }
}

}  // namespace ds_test
