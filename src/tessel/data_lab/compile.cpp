/*
 * Compiles a data lab's JSON into an encoded data room. The text is parsed, the compute version
 * selects a row of the version table, and that row selects the room compiler.
 */
#include "tessel/data_lab/operations.hpp"

#include <utility>

#include "tessel/data_lab/documents/compute.hpp"
#include "tessel/data_lab/documents/document.hpp"
#include "tessel/data_lab/room/compilers.hpp"
#include "tessel/feature/element_ids.hpp"
#include "tessel/proto/encode_into.hpp"
#include "tessel/versioned/compile_built.hpp"

namespace tessel::data_lab {
namespace {

// The room that the row of the compute's version names.
messages::DataRoom compile_room(const ComputeFields& compute, const Version& version, const FeatureSet& features,
                                const feature::Requirements& provides) {
  // Only the package statistics compiler receives the features. A new Room value needs its own
  // case, since reaching std::unreachable is undefined behaviour.
  switch (version.room) {
    case Room::inline_statistics:
      return compile_inline_statistics(compute, provides, version);
    case Room::package_statistics:
      return compile_package_statistics(compute, features, provides, version);
  }
  std::unreachable();
}

}  // namespace

messages::DataRoom compile_data_lab_compute(const DataLabV0& data_lab) {
  const FeatureSet features(data_lab.features.begin(), data_lab.features.end());
  const bool has_embeddings = feature::requirements_contain_flag(
      data_lab.provides, feature::new_dataset_requirement_flag(std::string(feature::embeddings_data_flag)));
  // The lambda is instantiated per compute version, so V is a compile-time constant that finds the
  // matching table row.
  return versioned::compile_known_compute<messages::DataRoom, BuiltVersions>(
      data_lab.compute, versioned::unknown_compute_version, [&]<int V>(const ComputeV<V>& record) {
        // The limit applies only if the lab provides the embeddings flag; otherwise num_embeddings
        // goes unchecked here.
        if (has_embeddings) refuse_excessive_num_embeddings(record.num_embeddings);
        messages::DataRoom room = compile_room(record, version_row(V), features, data_lab.provides);
        // Runs after the room is compiled, so a failure there surfaces before one about the
        // enclave ids.
        feature::check_enclave_element_ids(record.driver_enclave_specification, record.python_enclave_specification);
        return room;
      });
}

void compile_data_lab(std::string_view json, proto::Storage& out) {
  const DataLab data_lab = parse_data_lab(json);
  // The message is written with its length in front, not as bare message bytes.
  proto::encode_length_delimited(compile_data_lab_compute(std::get<DataLabV0>(data_lab)), out);
}

}  // namespace tessel::data_lab
