/*
 * Turns a data lab document into an encoded data room: the JSON is parsed, its compute record is
 * dispatched by version to that version's compiler, and the resulting room is encoded with a
 * length prefix.
 */
#include "tessel/data_lab/compiler/compile.hpp"

#include "tessel/data_lab/compiler/embeddings_limit.hpp"
#include "tessel/data_lab/compiler/version_compiler.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/versioned/compile_built.hpp"

namespace tessel::data_lab {

messages::DataRoom compile_data_lab_compute(const DataLabV0& data_lab) {
  // The set drops the order and repeats of the stored list, as compilers only test membership.
  const FeatureSet features(data_lab.features.begin(), data_lab.features.end());
  const bool has_embeddings = feature::requirements_contain_flag(
      data_lab.provides, feature::new_dataset_requirement_flag(std::string(feature::embeddings_data_flag)));
  return versioned::compile_known_compute<messages::DataRoom, BuiltVersions>(
      data_lab.compute, versioned::unknown_compute_version, [&]<int V>(const DataLabComputeV<V>& record) {
        // The count is checked only when embeddings are provided; otherwise a larger one passes
        // here.
        if (has_embeddings) refuse_excessive_num_embeddings(record.num_embeddings);
        return compile_data_lab_version<V>(record, features, data_lab.provides);
      });
}

std::string compile_data_lab(std::string_view json) {
  const DataLab data_lab = parse_data_lab(json);
  return proto::encode_length_delimited(compile_data_lab_compute(std::get<DataLabV0>(data_lab)));
}

}  // namespace tessel::data_lab
