#include "tessel/data_science/shared/warm_up.hpp"

#include "tessel/data_science/shared/dispatch.hpp"
#include "tessel/data_science/shared/documents.hpp"

namespace tessel::data_science {

const std::string_view warm_up_room =
    R"({"v16":{"static":{"id":"room","title":"Room","description":"A room","participants":[{"user":"owner@x.org",)"
    R"("permissions":[{"dataOwner":{"nodeId":"t"}}]},{"user":"analyst@x.org","permissions":[{"analyst":{"nodeId":)"
    R"("q"}}]}],"nodes":[{"id":"t","name":"Table","kind":{"leaf":{"isRequired":true,"kind":{"table":{"columns":[)"
    R"({"name":"email","dataFormat":{"isNullable":false,"dataType":"string"},"validation":{"name":"email",)"
    R"("formatType":"EMAIL","allowNull":false}}],"validationNode":{"staticContentSpecificationId":"static",)"
    R"("pythonSpecificationId":"python","validation":{"numRows":{"atLeast":1}}}}}}}},{"id":"q","name":"Query",)"
    R"("kind":{"computation":{"kind":{"sql":{"specificationId":"sql","statement":"SELECT * FROM t",)"
    R"("privacyFilter":{"minimumRowsCount":5},"dependencies":[{"tableName":"t","nodeId":"t"}]}}}}}],)"
    R"("enableDevelopment":false,"enclaveRootCertificatePem":"PEM","enclaveSpecifications":[{"id":"static",)"
    R"("attestationProtoBase64":"BxIFCgNhYmM=","workerProtocol":1},{"id":"python","attestationProtoBase64":)"
    R"("BxIFCgNhYmM=","workerProtocol":2},{"id":"sql","attestationProtoBase64":"BxIFCgNhYmM=","workerProtocol":3}],)"
    R"("dcrSecretIdBase64":null,"enableServersideWasmValidation":false,"enableTestDatasets":false,)"
    R"("enablePostWorker":false,"enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false,)"
    R"("enableAllowEmptyFilesInValidation":false,"enableAirlock":false,"enableForceSparkValidation":false}}})";

void warm_up() noexcept {
  try {
    proto::StringStorage data_room;
    compile_data_science_data_room_versioned(deserialize_data_science_data_room(warm_up_room), data_room);
  } catch (...) {
  }
}

}  // namespace tessel::data_science
