#include "tessel/data_lab/compiler/compile.hpp"

#include "tessel/data_lab/compiler/embeddings_limit.hpp"
#include "tessel/data_lab/compiler/version_compiler.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::data_lab {
namespace {

template <class Built>
messages::DataRoom compile_built_version(const DataLabCompute& compute, const FeatureSet& features,
                                         const feature::Requirements& provides) {
  if constexpr (Built::list.empty()) {
    versioned::refuse_unbuilt_version();
  } else {
    return versioned::visit_built<Built>(compute, [&]<int V>(const DataLabComputeV<V>& record) {
      return compile_data_lab_version<V>(record, features, provides);
    });
  }
}

}  // namespace

messages::DataRoom compile_data_lab_compute(const DataLabV0& data_lab) {
  const DataLabCompute& compute = known_compute(data_lab.compute);
  const FeatureSet features(data_lab.features.begin(), data_lab.features.end());
  const bool has_embeddings = feature::requirements_contain_flag(
      data_lab.provides, feature::new_dataset_requirement_flag(std::string(feature::embeddings_data_flag)));
  if (has_embeddings) {
    std::visit([](const auto& record) { refuse_excessive_num_embeddings(record.num_embeddings); }, compute);
  }
  return compile_built_version<BuiltVersions>(compute, features, data_lab.provides);
}

std::string compile_data_lab(std::string_view json) {
  const DataLab data_lab = parse_data_lab(json);
  return proto::encode_length_delimited(compile_data_lab_compute(std::get<DataLabV0>(data_lab)));
}

}  // namespace tessel::data_lab
