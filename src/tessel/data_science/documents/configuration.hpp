#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "tessel/data_science/documents/participant.hpp"
#include "tessel/data_science/nodes/node.hpp"
#include "tessel/data_science/version_shape.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/versioned/numbered_name.hpp"

// The room configuration of every document version V. Versions differ in the node family
// of `nodes` and in the switches that they have (the columns "node family" and
// "configuration keys" of versions.def): each later set of keys extends the one before, so
// a version's record derives from the earlier shape.
namespace tessel::data_science {

// The fourteen keys of v4.
template <class NodeType>
struct ConfigurationSinceV4 {
  std::string id;
  std::string title;
  std::string description;
  std::vector<Participant> participants;
  std::vector<NodeType> nodes;
  bool enable_development = false;
  std::string enclave_root_certificate_pem;
  std::vector<EnclaveSpecification> enclave_specifications;
  std::optional<std::string> dcr_secret_id_base64;  // written as null when absent
  bool enable_serverside_wasm_validation = false;
  bool enable_test_datasets = false;
  bool enable_post_worker = false;
  bool enable_sqlite_worker = false;
  bool enable_safe_python_worker_stacktrace = false;

  bool operator==(const ConfigurationSinceV4&) const = default;
};

// v5 adds one switch.
template <class NodeType>
struct ConfigurationSinceV5 : ConfigurationSinceV4<NodeType> {
  bool enable_allow_empty_files_in_validation = false;

  bool operator==(const ConfigurationSinceV5&) const = default;
};

// v6 adds one switch.
template <class NodeType>
struct ConfigurationSinceV6 : ConfigurationSinceV5<NodeType> {
  bool enable_airlock = false;

  bool operator==(const ConfigurationSinceV6&) const = default;
};

// v8 adds a switch that is false when left out.
template <class NodeType>
struct ConfigurationSinceV8 : ConfigurationSinceV6<NodeType> {
  bool enable_force_spark_validation = false;

  bool operator==(const ConfigurationSinceV8&) const = default;
};

template <class NodeType>
constexpr auto configuration_fields(json::Type<ConfigurationSinceV4<NodeType>>) {
  using T = ConfigurationSinceV4<NodeType>;
  return std::tuple{json::field("id", &T::id),
                    json::field("title", &T::title),
                    json::field("description", &T::description),
                    json::field("participants", &T::participants),
                    json::field("nodes", &T::nodes),
                    json::field("enableDevelopment", &T::enable_development),
                    json::field("enclaveRootCertificatePem", &T::enclave_root_certificate_pem),
                    json::field("enclaveSpecifications", &T::enclave_specifications),
                    json::field("dcrSecretIdBase64", &T::dcr_secret_id_base64),
                    json::field("enableServersideWasmValidation", &T::enable_serverside_wasm_validation),
                    json::field("enableTestDatasets", &T::enable_test_datasets),
                    json::field("enablePostWorker", &T::enable_post_worker),
                    json::field("enableSqliteWorker", &T::enable_sqlite_worker),
                    json::field("enableSafePythonWorkerStacktrace", &T::enable_safe_python_worker_stacktrace)};
}

template <class NodeType>
constexpr auto configuration_fields(json::Type<ConfigurationSinceV5<NodeType>>) {
  using T = ConfigurationSinceV5<NodeType>;
  return std::tuple_cat(
      configuration_fields(json::Type<ConfigurationSinceV4<NodeType>>{}),
      std::tuple{json::field("enableAllowEmptyFilesInValidation", &T::enable_allow_empty_files_in_validation)});
}

template <class NodeType>
constexpr auto configuration_fields(json::Type<ConfigurationSinceV6<NodeType>>) {
  using T = ConfigurationSinceV6<NodeType>;
  return std::tuple_cat(configuration_fields(json::Type<ConfigurationSinceV5<NodeType>>{}),
                        std::tuple{json::field("enableAirlock", &T::enable_airlock)});
}

template <class NodeType>
constexpr auto configuration_fields(json::Type<ConfigurationSinceV8<NodeType>>) {
  using T = ConfigurationSinceV8<NodeType>;
  return std::tuple_cat(
      configuration_fields(json::Type<ConfigurationSinceV6<NodeType>>{}),
      std::tuple{json::field("enableForceSparkValidation", &T::enable_force_spark_validation, json::defaulted)});
}

// The record of each set of keys, which the configurations of every version with those keys and
// nodes read and write through under their own names (json::same_record_as), so that its code is
// compiled once for all of them (compiled_codecs.hpp).
template <class Keys>
constexpr auto configuration_record(std::string_view name) {
  return std::apply([name](auto... fields) { return json::record(name, fields...); },
                    configuration_fields(json::Type<Keys>{}));
}

template <class NodeType>
constexpr auto describe(json::Type<ConfigurationSinceV4<NodeType>>) {
  return configuration_record<ConfigurationSinceV4<NodeType>>("ConfigurationSinceV4");
}

template <class NodeType>
constexpr auto describe(json::Type<ConfigurationSinceV5<NodeType>>) {
  return configuration_record<ConfigurationSinceV5<NodeType>>("ConfigurationSinceV5");
}

template <class NodeType>
constexpr auto describe(json::Type<ConfigurationSinceV6<NodeType>>) {
  return configuration_record<ConfigurationSinceV6<NodeType>>("ConfigurationSinceV6");
}

template <class NodeType>
constexpr auto describe(json::Type<ConfigurationSinceV8<NodeType>>) {
  return configuration_record<ConfigurationSinceV8<NodeType>>("ConfigurationSinceV8");
}

// The keys of the shape `keys` names (versions.def): 14 of v4, 15 of v5, 16 of v6, 17 of v8.
template <int Keys, class NodeType>
struct ConfigurationKeys;
template <class NodeType>
struct ConfigurationKeys<4, NodeType> : std::type_identity<ConfigurationSinceV4<NodeType>> {};
template <class NodeType>
struct ConfigurationKeys<5, NodeType> : std::type_identity<ConfigurationSinceV5<NodeType>> {};
template <class NodeType>
struct ConfigurationKeys<6, NodeType> : std::type_identity<ConfigurationSinceV6<NodeType>> {};
template <class NodeType>
struct ConfigurationKeys<8, NodeType> : std::type_identity<ConfigurationSinceV8<NodeType>> {};

// The configuration of the shape (node family F, keys K): the record of every version of that shape.
template <int F, int K>
using ShapeConfiguration = typename ConfigurationKeys<K, Node<F>>::type;

// The keys of version V.
template <int V>
using ConfigurationShape = ShapeConfiguration<node_family_of<V>, configuration_keys_of<V>>;

// `DataScienceDataRoomConfigurationVN` for each row N.
template <int V>
struct RoomConfiguration : ConfigurationShape<V> {
  using Shape = ConfigurationShape<V>;

  bool operator==(const RoomConfiguration&) const = default;
};

template <int V>
inline constexpr auto configuration_name = versioned::numbered_name<V>("DataScienceDataRoomConfigurationV");

template <int V>
constexpr auto describe(json::Type<RoomConfiguration<V>>) {
  return json::same_record_as<ConfigurationShape<V>>(configuration_name<V>.view());
}

}  // namespace tessel::data_science
