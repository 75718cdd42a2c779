#include "tessel/data_lab/operations.hpp"

#include <utility>
#include <variant>

namespace tessel::data_lab {

DataLab replace_data_lab_enclave_specifications(DataLab data_lab, EnclaveSpecification driver,
                                                EnclaveSpecification python, std::string root_certificate_pem) {
  DataLabV0& lab = std::get<DataLabV0>(data_lab);
  known_compute(lab.compute);  // refuses `Unknown`
  std::visit(
      [&](auto& record) {
        record.authentication_root_certificate_pem = std::move(root_certificate_pem);
        record.driver_enclave_specification = std::move(driver);
        record.python_enclave_specification = std::move(python);
      },
      *lab.compute.known);
  return data_lab;
}

std::string update_data_lab_enclave_specifications(std::string_view data_lab, std::string_view driver_spec,
                                                   std::string_view python_spec,
                                                   std::string_view root_certificate_pem) {
  DataLab lab = parse_data_lab(data_lab);
  EnclaveSpecification driver = parse_data_lab_enclave_specification(driver_spec);
  EnclaveSpecification python = parse_data_lab_enclave_specification(python_spec);
  return serialize_data_lab(replace_data_lab_enclave_specifications(
      std::move(lab), std::move(driver), std::move(python), std::string(root_certificate_pem)));
}

}  // namespace tessel::data_lab
