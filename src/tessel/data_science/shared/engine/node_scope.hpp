#pragma once

#include "tessel/data_science/shared/version_traits.hpp"

namespace tessel::data_science::engine {

// The scope in which a node of version Traits::version compiles into `elements`: the room's
// enclave specifications and nodes, the configuration's switches and the version's choices.
template <DocumentVersionTraits Traits, int F = node_family(Traits::version)>
NodeScope<F> node_scope(Elements& elements, const EnclaveSpecificationMap& protocols, const NodeMap<F>& nodes,
                        NodeCompileOptions options) {
  return {.elements = elements,
          .protocols = protocols,
          .nodes = nodes,
          .options = options,
          .validation_generator = Traits::validation_generator,
          .validation_driver_protocol = Traits::validation_driver_protocol,
          .refuse_dropping_invalid_rows = Traits::refuse_dropping_invalid_rows,
          .snowflake_import_refusal = Traits::snowflake_import_refusal,
          .s3_sink_selects_all_files = Traits::s3_sink_selects_all_files,
          .compiles_snowflake_imports = Traits::compiles_snowflake_imports,
          .dataset_sink_single_file = Traits::dataset_sink_single_file};
}

}  // namespace tessel::data_science::engine
