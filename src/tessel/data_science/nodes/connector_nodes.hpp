#pragma once

#include <array>
#include <concepts>
#include <optional>
#include <string>
#include <variant>

#include "tessel/data_science/nodes/export_dependency.hpp"
#include "tessel/data_science/nodes/variant_list.hpp"
#include "tessel/json/describe.hpp"

// The import and export connectors of node families V6 (Amazon S3 only) and V9 (also
// Azure, Google Cloud Storage and, for imports, Snowflake).
namespace tessel::data_science {

struct AwsConfig {
  std::optional<std::string> object_key;  // written as null when absent
  std::string bucket;
  std::string region;

  bool operator==(const AwsConfig&) const = default;
};

constexpr auto describe(json::Type<AwsConfig>) {
  using T = AwsConfig;
  return json::record("AwsConfig", json::field("objectKey", &T::object_key), json::field("bucket", &T::bucket),
                      json::field("region", &T::region));
}

struct GcsConfig {
  std::optional<std::string> object_key;  // written as null when absent
  std::string bucket;

  bool operator==(const GcsConfig&) const = default;
};

constexpr auto describe(json::Type<GcsConfig>) {
  using T = GcsConfig;
  return json::record("GcsConfig", json::field("objectKey", &T::object_key), json::field("bucket", &T::bucket));
}

struct SnowflakeConfig {
  std::string warehouse_name;
  std::string database_name;
  std::string schema_name;
  std::string table_name;
  std::string stage_name;

  bool operator==(const SnowflakeConfig&) const = default;
};

constexpr auto describe(json::Type<SnowflakeConfig>) {
  using T = SnowflakeConfig;
  return json::record("SnowflakeConfig", json::field("warehouseName", &T::warehouse_name),
                      json::field("databaseName", &T::database_name), json::field("schemaName", &T::schema_name),
                      json::field("tableName", &T::table_name), json::field("stageName", &T::stage_name));
}

// Azure storage: the variant carries no settings and is written as an empty array.
struct AzureConnector {
  bool operator==(const AzureConnector&) const = default;
};

// The stores of node family V6: two distinct types of the same shape.
struct ImportConnectorKindV6 : std::variant<AwsConfig> {
  using variant::variant;
};

struct ExportConnectorKindV6 : std::variant<AwsConfig> {
  using variant::variant;
};

inline constexpr std::array connector_kinds_v6 = {json::newtype_variant("aws")};

constexpr auto describe(json::Type<ImportConnectorKindV6>) {
  return externally_tagged("ImportConnectorKindV6", connector_kinds_v6);
}

constexpr auto describe(json::Type<ExportConnectorKindV6>) {
  return externally_tagged("ExportConnectorKindV6", connector_kinds_v6);
}

// The stores of node family V9: exports know the first three.
struct ExportConnectorKind : std::variant<AwsConfig, AzureConnector, GcsConfig> {
  using variant::variant;
};

struct ImportConnectorKind : std::variant<AwsConfig, AzureConnector, GcsConfig, SnowflakeConfig> {
  using variant::variant;
};

inline constexpr std::array export_connector_kinds = {
    json::newtype_variant("aws"), json::tuple_variant("azure", "Azure"), json::newtype_variant("gcs")};
inline constexpr auto import_connector_kinds =
    join(export_connector_kinds, std::array{json::newtype_variant("snowflake")});

constexpr auto describe(json::Type<ExportConnectorKind>) {
  return externally_tagged("ExportConnectorKind", export_connector_kinds);
}

constexpr auto describe(json::Type<ImportConnectorKind>) {
  return externally_tagged("ImportConnectorKind", import_connector_kinds);
}

// No node of the room supplies the credentials; an outside DSP service does.
struct ZirudidOraCredentials {
  bool operator==(const ZirudidOraCredentials&) const = default;
};

// Where an export's credentials come from in node family V9: the variant `user` holds the
// id of the node whose result holds them.
struct ExportCredentialsDependency : std::variant<std::string, ZirudidOraCredentials> {
  using variant::variant;
};

constexpr auto describe(json::Type<ExportCredentialsDependency>) {
  return json::externally_tagged("ExportCredentialsDependency", json::newtype_variant("user"),
                                 json::unit_variant("zirudidOra", "ZirudidOra"));
}

template <class Kind>
struct ImportConnectorNodeOf {
  Kind kind;
  std::string credentials_dependency;  // the id of the node whose result holds the credentials
  std::string specification_id;

  bool operator==(const ImportConnectorNodeOf&) const = default;
};

using ImportConnectorNode = ImportConnectorNodeOf<ImportConnectorKindV6>;
using ImportConnectorNodeV9 = ImportConnectorNodeOf<ImportConnectorKind>;

template <class Kind>
constexpr auto describe(json::Type<ImportConnectorNodeOf<Kind>>) {
  using T = ImportConnectorNodeOf<Kind>;
  constexpr bool v9 = std::same_as<Kind, ImportConnectorKind>;
  return json::record(v9 ? "ImportConnectorNodeV9" : "ImportConnectorNode", json::field("kind", &T::kind),
                      json::field("credentialsDependency", &T::credentials_dependency),
                      json::field("specificationId", &T::specification_id));
}

template <class Kind, class Credentials>
struct ExportConnectorNodeOf {
  Kind kind;
  Credentials credentials_dependency;
  std::string specification_id;
  ExportNodeDependency dependency;

  bool operator==(const ExportConnectorNodeOf&) const = default;
};

using ExportConnectorNode = ExportConnectorNodeOf<ExportConnectorKindV6, std::string>;
using ExportConnectorNodeV9 = ExportConnectorNodeOf<ExportConnectorKind, ExportCredentialsDependency>;

template <class Kind, class Credentials>
constexpr auto describe(json::Type<ExportConnectorNodeOf<Kind, Credentials>>) {
  using T = ExportConnectorNodeOf<Kind, Credentials>;
  constexpr bool v9 = std::same_as<Kind, ExportConnectorKind>;
  return json::record(v9 ? "ExportConnectorNodeV9" : "ExportConnectorNode", json::field("kind", &T::kind),
                      json::field("credentialsDependency", &T::credentials_dependency),
                      json::field("specificationId", &T::specification_id), json::field("dependency", &T::dependency));
}

}  // namespace tessel::data_science
