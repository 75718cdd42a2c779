#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tessel/proto/schema.hpp"

// The configuration of the SQL worker (the compute_sql message set, whose field names are
// in camel case): the validation of a table against its schema, or an SQL computation.
namespace tessel::messages {

enum class PrimitiveType : std::int32_t { INT64 = 0, STRING = 1, FLOAT64 = 2 };

constexpr auto describe(proto::Of<PrimitiveType>) {
  using enum PrimitiveType;
  return proto::enumeration<PrimitiveType>({{INT64, "INT64"}, {STRING, "STRING"}, {FLOAT64, "FLOAT64"}});
}

struct ColumnType {
  PrimitiveType primitiveType = PrimitiveType::INT64;
  bool nullable = false;
  bool operator==(const ColumnType&) const = default;
};

constexpr auto describe(proto::Of<ColumnType>) {
  using M = ColumnType;
  return proto::message("ColumnType", proto::field(1, "primitiveType", &M::primitiveType),
                        proto::field(2, "nullable", &M::nullable));
}

struct NamedColumn {
  std::optional<std::string> name{};
  std::optional<ColumnType> columnType{};
  bool operator==(const NamedColumn&) const = default;
};

constexpr auto describe(proto::Of<NamedColumn>) {
  using M = NamedColumn;
  return proto::message("NamedColumn", proto::string(1, "name", &M::name),
                        proto::field(2, "columnType", &M::columnType));
}

struct TableSchema {
  std::vector<NamedColumn> namedColumns{};
  bool operator==(const TableSchema&) const = default;
};

constexpr auto describe(proto::Of<TableSchema>) {
  using M = TableSchema;
  return proto::message("TableSchema", proto::field(1, "namedColumns", &M::namedColumns));
}

struct ValidationConfiguration {
  std::optional<TableSchema> tableSchema{};
  bool operator==(const ValidationConfiguration&) const = default;
};

constexpr auto describe(proto::Of<ValidationConfiguration>) {
  using M = ValidationConfiguration;
  return proto::message("ValidationConfiguration", proto::field(1, "tableSchema", &M::tableSchema));
}

struct PrivacySettings {
  std::int64_t minAggregationGroupSize = 0;
  bool operator==(const PrivacySettings&) const = default;
};

constexpr auto describe(proto::Of<PrivacySettings>) {
  using M = PrivacySettings;
  return proto::message("PrivacySettings", proto::field(1, "minAggregationGroupSize", &M::minAggregationGroupSize));
}

struct Constraint {
  std::string description{};
  bool operator==(const Constraint&) const = default;
};

constexpr auto describe(proto::Of<Constraint>) {
  using M = Constraint;
  return proto::message("Constraint", proto::string(1, "description", &M::description));
}

struct TableDependencyMapping {
  std::string table{};       // the name the statement uses
  std::string dependency{};  // the compute node that provides the table
  bool operator==(const TableDependencyMapping&) const = default;
};

constexpr auto describe(proto::Of<TableDependencyMapping>) {
  using M = TableDependencyMapping;
  return proto::message("TableDependencyMapping", proto::string(1, "table", &M::table),
                        proto::string(2, "dependency", &M::dependency));
}

struct ComputationConfiguration {
  std::string sqlStatement{};
  std::optional<PrivacySettings> privacySettings{};
  std::vector<Constraint> constraints{};
  std::vector<TableDependencyMapping> tableDependencyMappings{};
  bool operator==(const ComputationConfiguration&) const = default;
};

constexpr auto describe(proto::Of<ComputationConfiguration>) {
  using M = ComputationConfiguration;
  return proto::message("ComputationConfiguration", proto::string(1, "sqlStatement", &M::sqlStatement),
                        proto::field(2, "privacySettings", &M::privacySettings),
                        proto::field(3, "constraints", &M::constraints),
                        proto::field(4, "tableDependencyMappings", &M::tableDependencyMappings));
}

struct SqlWorkerConfiguration {
  proto::Oneof<ValidationConfiguration, ComputationConfiguration> configuration{};
  bool operator==(const SqlWorkerConfiguration&) const = default;
};

constexpr auto describe(proto::Of<SqlWorkerConfiguration>) {
  using M = SqlWorkerConfiguration;
  return proto::message("SqlWorkerConfiguration",
                        proto::oneof("configuration", &M::configuration, proto::member(1, "Validation"),
                                     proto::member(2, "Computation")));
}

}  // namespace tessel::messages
