/*
 * Builds room definitions as JSON text by joining constant pieces with pieces formatted once per
 * table. One function chooses the versions and sizes; the other assembles a single room from its
 * version and table count. Nothing is parsed or compiled here, so the pieces must agree among
 * themselves on node ids, enclave ids, commas and braces.
 */
#include "tessel/data_science/warm_up.hpp"

#include <fmt/format.h>

#include <iterator>
#include <string_view>

#include "tessel/data_science/version_shapes.hpp"

namespace tessel::data_science {
namespace {

// Table `{0}` and the SQL computation `q{0}` that reads it.
constexpr std::string_view table_and_query =
    R"({{"id":"t{0}","name":"Table {0}","kind":{{"leaf":{{"isRequired":true,"kind":{{"table":{{"columns":[)"
    R"({{"name":"email","dataFormat":{{"isNullable":false,"dataType":"string"}},"validation":{{"name":"email",)"
    R"("formatType":"EMAIL","allowNull":false}}}},{{"name":"amount","dataFormat":{{"isNullable":true,)"
    R"("dataType":"float"}},"validation":{{"name":"amount","formatType":"FLOAT","allowNull":true,"inRange":)"
    R"({{"greaterThanEquals":0.0}}}}}}],"validationNode":{{"staticContentSpecificationId":"static",)"
    R"("pythonSpecificationId":"python","validation":{{"numRows":{{"atLeast":1}},"uniqueness":{{"uniqueKeys":)"
    R"([{{"columns":[0]}}]}}}}}}}}}}}}}}}},{{"id":"q{0}","name":"Query {0}","kind":{{"computation":{{"kind":{{"sql":)"
    R"({{"specificationId":"sql","statement":"SELECT * FROM t{0}","privacyFilter":{{"minimumRowsCount":5}},)"
    R"("dependencies":[{{"tableName":"t{0}","nodeId":"t{0}"}}]}}}}}}}}}})";

// Appended as it stands, not formatted, so its braces are single where those of `table_and_query`
// are doubled. The ids "static", "python" and "sql" are those the table and query nodes refer to.
// It has no comma at either end.
constexpr std::string_view room_settings =
    R"("enableDevelopment":false,"enclaveRootCertificatePem":"PEM","enclaveSpecifications":[{"id":"static",)"
    R"("attestationProtoBase64":"BxIFCgNhYmM=","workerProtocol":1},{"id":"python","attestationProtoBase64":)"
    R"("BxIFCgNhYmM=","workerProtocol":2},{"id":"sql","attestationProtoBase64":"BxIFCgNhYmM=","workerProtocol":3}],)"
    R"("dcrSecretIdBase64":null,"enableServersideWasmValidation":false,"enableTestDatasets":false,)"
    R"("enablePostWorker":false,"enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false,)"
    R"("enableAllowEmptyFilesInValidation":false,"enableAirlock":false,"enableForceSparkValidation":false)";

// `tables` times `element` (a format of the table's index), separated by commas.
void append_each_table(std::string& out, int tables, std::string_view element) {
  // Zero tables append nothing, which leaves the surrounding JSON array empty but well formed.
  for (int i = 0; i < tables; ++i) {
    if (i > 0) out += ',';
    // `element` is a parameter, so fmt can't check it at compile time: a malformed format throws
    // when it runs.
    fmt::format_to(std::back_inserter(out), fmt::runtime(element), i);
  }
}

}  // namespace

std::vector<std::string> warm_up_rooms() {
  constexpr int small_room_tables = 1;
  constexpr int large_room_tables = 16;
  std::vector<std::string> rooms;
  for (const VersionShape& row : version_shapes) rooms.push_back(warm_up_room(row.version, small_room_tables));
  // The latest version thus occurs twice, with one table and, last, with 16.
  rooms.push_back(warm_up_room(latest_version, large_room_tables));
  return rooms;
}

std::string warm_up_room(int version, int tables) {
  std::string out = fmt::format(R"({{"v{}":)", version);
  out += R"({"static":{"id":"room","title":"Room","description":"A room","participants":[)";
  out += R"({"user":"owner@x.org","permissions":[)";
  append_each_table(out, tables, R"({{"dataOwner":{{"nodeId":"t{}"}}}})");
  out += R"(]},{"user":"analyst@x.org","permissions":[)";
  append_each_table(out, tables, R"({{"analyst":{{"nodeId":"q{}"}}}})");
  out += R"(]}],"nodes":[)";
  // Two tables give the nodes t0, q0, t1, q1: each query follows the table it reads, and the ids
  // match those in the permissions above.
  append_each_table(out, tables, table_and_query);
  out += "],";
  out += room_settings;
  // Closes the "static" object, the version object and the outermost one.
  out += "}}}";
  return out;
}

}  // namespace tessel::data_science
