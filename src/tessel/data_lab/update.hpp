#pragma once

#include <string>
#include <string_view>

#include "tessel/data_lab/documents/document.hpp"

// Replacing a data lab's enclave specifications and root certificate.
namespace tessel::data_lab {

// The compute record of any version rebuilt with the given root certificate and enclave
// specifications, stored unchecked; its version, the features and `provides` stay. Throws
// CompileError for an `Unknown` compute part.
DataLab replace_data_lab_enclave_specifications(DataLab data_lab, EnclaveSpecification driver,
                                                EnclaveSpecification python, std::string root_certificate_pem);

// Reads the data lab, then the driver and the Python specification (json::ReadError, the
// first failing text), replaces them and returns the document's canonical text.
std::string update_data_lab_enclave_specifications(std::string_view data_lab, std::string_view driver_spec,
                                                   std::string_view python_spec, std::string_view root_certificate_pem);

}  // namespace tessel::data_lab
