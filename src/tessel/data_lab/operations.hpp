#pragma once

#include <string>
#include <string_view>

#include "tessel/data_lab/documents/creation_input.hpp"
#include "tessel/data_lab/documents/document.hpp"
#include "tessel/feature/requirement_expression.hpp"
#include "tessel/feature/requirement_flag.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/proto/storage.hpp"

// The data lab operations behind the module functions: compiling a data lab (the dispatch to
// the compiler of its compute version), creating one, replacing its enclave specifications and
// the compatibility checks.
namespace tessel::data_lab {

// Refuses an `Unknown` compute part, a version this build does not compile and too many
// embeddings, then calls the version's compiler with the compute record, the feature set and
// `provides`; refuses last two enclave specifications of one id.
// Throws CompileError.
messages::DataRoom compile_data_lab_compute(const DataLabV0& data_lab);

// Reads the document (json::ReadError), compiles it and writes the DataRoom, length-delimited, into `out`.
void compile_data_lab(std::string_view json, proto::Storage& out);

// Making a data lab from a creation input: its features, its provided flags and the compute
// record of the same version.
DataLab build_data_lab(CreateCompute input);

// Reads the creation input (json::ReadError) and returns the new document as JSON text.
std::string create_data_lab(std::string_view json);

// The compute record of any version rebuilt with the given root certificate and enclave
// specifications (a data lab's update), stored unchecked; its version, the features and `provides` stay. Throws
// CompileError for an `Unknown` compute part.
DataLab replace_data_lab_enclave_specifications(DataLab data_lab, EnclaveSpecification driver,
                                                EnclaveSpecification python, std::string root_certificate_pem);

// Reads the data lab, then the driver and the Python specification (json::ReadError, the
// first failing text), replaces them and returns the document's canonical text.
std::string update_data_lab_enclave_specifications(std::string_view data_lab, std::string_view driver_spec,
                                                   std::string_view python_spec, std::string_view root_certificate_pem);

// What the compatibility checks weigh of a data lab: only its `provides`, whatever its
// compute part (also `Unknown`) and its features.
const feature::Requirements& data_lab_provides(const DataLab& data_lab);

// Against a lookalike media DCR's requirements.
bool is_data_lab_compatible_with_lookalike_requirements(const DataLab& data_lab, const feature::Requirements& consumes);

// Against what a media insights or KD media DCR consumes.
bool is_data_lab_compatible_with_consumer_requirements(const DataLab& data_lab,
                                                       const feature::ConsumerRequirements& consumes);

}  // namespace tessel::data_lab
