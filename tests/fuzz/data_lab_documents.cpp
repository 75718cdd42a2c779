// Arbitrary bytes as a data lab document, an enclave specification and a creation input:
// reading must fail cleanly or give a value that is written, read again and written again to
// the same text, and that compiles or fails with an error; a creation input that reads must
// create a document that reads back to the same text, and whose enclave update keeps it
// canonical.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tessel/data_lab/documents/document.hpp"
#include "tessel/data_lab/operations.hpp"
#include "tessel/error.hpp"
#include "tessel/json/json.hpp"

namespace dl = tessel::data_lab;

namespace {

void check_canonical(const std::string& written) {
  if (dl::serialize_data_lab(dl::parse_data_lab(written)) != written) std::abort();
}

void check_document(std::string_view text) {
  dl::DataLab lab;
  try {
    lab = dl::parse_data_lab(text);
  } catch (const tessel::json::ReadError&) {
    return;
  }
  const std::string written = dl::serialize_data_lab(lab);
  if (!(dl::parse_data_lab(written) == lab)) std::abort();
  check_canonical(written);
  try {
    dl::compile_data_lab_compute(std::get<dl::DataLabV0>(lab));
  } catch (const tessel::Error&) {
  }
}

void check_enclave_specification(std::string_view text) {
  dl::EnclaveSpecification spec;
  try {
    spec = dl::parse_data_lab_enclave_specification(text);
  } catch (const tessel::json::ReadError&) {
    return;
  }
  const std::string written = tessel::json::write(spec);
  if (!(dl::parse_data_lab_enclave_specification(written) == spec)) std::abort();
}

void check_creation_input(std::string_view text) {
  std::string created;
  try {
    created = dl::create_data_lab(text);
  } catch (const tessel::json::ReadError& error) {
    if (error.reason().empty()) std::abort();
    return;
  }
  check_canonical(created);
  const std::string spec = R"({"id":"s","attestationProtoBase64":"","workerProtocol":0})";
  check_canonical(dl::update_data_lab_enclave_specifications(created, spec, spec, std::string(text.substr(0, 8))));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_document(text);
  check_enclave_specification(text);
  check_creation_input(text);
  return 0;
}
