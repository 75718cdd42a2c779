#include <variant>

#include "python/operations.hpp"
#include "tessel/data_lab/compiler/compile.hpp"
#include "tessel/data_lab/compiler/create.hpp"
#include "tessel/data_lab/compiler/update.hpp"

namespace tessel::python::ops {

Value compile_data_lab(Args& args) { return data_lab::compile_data_lab(args.text(0)); }

Value create_data_lab(Args& args) { return data_lab::create_data_lab(args.text(0)); }

Value get_data_lab_features(Args& args) { return data_lab::get_data_lab_features(args.text(0)); }

Value update_data_lab_enclave_specifications(Args& args) {
  return data_lab::update_data_lab_enclave_specifications(args.text(0), args.text(1), args.text(2), args.text(3));
}

}  // namespace tessel::python::ops
