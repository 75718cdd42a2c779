/*
 * Holds two kinds of query node as plain data, each a statement plus the list of tables it reads
 * from other nodes. Both share TableMapping, which links a name to a node id, so the graph's edges
 * are stored as strings and not as pointers. Only the SQL node can carry a privacy filter; only
 * the SQLite node has log switches and a second specification id. Nothing here checks that an id
 * exists or that the statement uses the mapped names.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tessel/json/describe.hpp"

// The SQL and SQLite computations, the same in every node family.
namespace tessel::data_science {

// A table name bound to the id of the node whose result is that table.
struct TableMapping {
  std::string table_name;
  std::string node_id;

  bool operator==(const TableMapping&) const = default;
};

constexpr auto describe(json::Type<TableMapping>) {
  using T = TableMapping;
  return json::record("TableMapping", json::field("tableName", &T::table_name), json::field("nodeId", &T::node_id));
}

struct SqlNodePrivacyFilter {
  std::int64_t minimum_rows_count = 0;

  bool operator==(const SqlNodePrivacyFilter&) const = default;
};

constexpr auto describe(json::Type<SqlNodePrivacyFilter>) {
  return json::record("SqlNodePrivacyFilter",
                      json::field("minimumRowsCount", &SqlNodePrivacyFilter::minimum_rows_count));
}

struct SqlComputationNode {
  std::string specification_id;
  std::string statement;
  // Absent and zero are different values: no filter is null, while a filter with the default count
  // is {"minimumRowsCount": 0}, and the two nodes compare unequal.
  std::optional<SqlNodePrivacyFilter> privacy_filter;  // written as null when absent
  // Order and duplicates are kept, so the same mappings listed in another order make the nodes
  // unequal.
  std::vector<TableMapping> dependencies;

  bool operator==(const SqlComputationNode&) const = default;
};

constexpr auto describe(json::Type<SqlComputationNode>) {
  using T = SqlComputationNode;
  return json::record("SqlComputationNode", json::field("specificationId", &T::specification_id),
                      json::field("statement", &T::statement), json::field("privacyFilter", &T::privacy_filter),
                      json::field("dependencies", &T::dependencies));
}

struct SqliteComputationNode {
  std::string static_content_specification_id;
  std::string sqlite_specification_id;
  std::string statement;
  std::vector<TableMapping> dependencies;
  bool enable_logs_on_error = false;
  bool enable_logs_on_success = false;

  bool operator==(const SqliteComputationNode&) const = default;
};

constexpr auto describe(json::Type<SqliteComputationNode>) {
  using T = SqliteComputationNode;
  return json::record(
      "SqliteComputationNode", json::field("staticContentSpecificationId", &T::static_content_specification_id),
      json::field("sqliteSpecificationId", &T::sqlite_specification_id), json::field("statement", &T::statement),
      json::field("dependencies", &T::dependencies), json::field("enableLogsOnError", &T::enable_logs_on_error),
      json::field("enableLogsOnSuccess", &T::enable_logs_on_success));
}

}  // namespace tessel::data_science
