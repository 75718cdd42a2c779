/*
 * Supplies the input for warming up the compiler: which versions to compile and the JSON room text
 * for each. The versions come from comparing neighbouring rows of the version table, and one fixed
 * body is wrapped under the key of the version asked for.
 */
#include "tessel/data_science/shared/warm_up.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <string_view>

#include "tessel/data_science/shared/version_table.hpp"

namespace tessel::data_science {
namespace {

// The pieces join with no separator, so each must carry its own commas and quotes. Ids tie the
// parts together: the permissions and the query's dependency name nodes "t" and "q", and the nodes
// name the specifications "static", "python" and "sql".
constexpr std::string_view room_body =
    R"({"static":{"id":"room","title":"Room","description":"A room","participants":[{"user":"owner@x.org",)"
    R"("permissions":[{"dataOwner":{"nodeId":"t"}}]},{"user":"analyst@x.org","permissions":[{"analyst":{"nodeId":)"
    R"("q"}}]}],"nodes":[{"id":"t","name":"Table","kind":{"leaf":{"isRequired":true,"kind":{"table":{"columns":[)"
    R"({"name":"email","dataFormat":{"isNullable":false,"dataType":"string"},"validation":{"name":"email",)"
    R"("formatType":"EMAIL","allowNull":false}},{"name":"amount","dataFormat":{"isNullable":true,"dataType":"float"},)"
    R"("validation":{"name":"amount","formatType":"FLOAT","allowNull":true,"inRange":{"greaterThanEquals":0.0}}}],)"
    R"("validationNode":{"staticContentSpecificationId":"static","pythonSpecificationId":"python","validation":)"
    R"({"numRows":{"atLeast":1},"uniqueness":{"uniqueKeys":[{"columns":[0]}]}}}}}}}},{"id":"q","name":"Query",)"
    R"("kind":{"computation":{"kind":{"sql":{"specificationId":"sql","statement":"SELECT * FROM t",)"
    R"("privacyFilter":{"minimumRowsCount":5},"dependencies":[{"tableName":"t","nodeId":"t"}]}}}}}],)"
    R"("enableDevelopment":false,"enclaveRootCertificatePem":"PEM","enclaveSpecifications":[{"id":"static",)"
    R"("attestationProtoBase64":"BxIFCgNhYmM=","workerProtocol":1},{"id":"python","attestationProtoBase64":)"
    R"("BxIFCgNhYmM=","workerProtocol":2},{"id":"sql","attestationProtoBase64":"BxIFCgNhYmM=","workerProtocol":3}],)"
    R"("dcrSecretIdBase64":null,"enableServersideWasmValidation":false,"enableTestDatasets":false,)"
    R"("enablePostWorker":false,"enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false,)"
    R"("enableAllowEmptyFilesInValidation":false,"enableAirlock":false,"enableForceSparkValidation":false}})";

}  // namespace

std::vector<int> warm_up_versions() {
  std::vector<int> versions;
  for (std::size_t i = 0; i < version_count; ++i) {
    // The end test comes first so that the last row never reads past the table. Families 1, 1, 2
    // would pick the second and third rows; rows of one family must be adjacent, or it is picked
    // twice.
    const bool newest = i + 1 == version_count || version_table[i + 1].node_family != version_table[i].node_family;
    if (newest) versions.push_back(version_table[i].version);
  }
  return versions;
}

// Doubled braces print as single ones, so version 9 gives {"v9":...}; the body is an argument, so
// its own braces are not parsed.
std::string warm_up_room(int version) { return fmt::format(R"({{"v{}":{}}})", version, room_body); }

}  // namespace tessel::data_science
