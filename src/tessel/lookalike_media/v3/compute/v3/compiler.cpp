/*
 * Compiles compute v3 with the room compile written for compute v1, passing the features on and
 * ignoring the requirements; the version constant selects the package and script folders.
 */
#include "tessel/lookalike_media/compiler/compile.hpp"
#include "tessel/lookalike_media/v3/compute/v1/room_compiler.hpp"

namespace tessel::lookalike_media {

template <>
messages::DataRoom compile_lookalike_media_compute<3>(const LookalikeMediaDcrComputeV3& compute,
                                                      const std::vector<std::string>& features,
                                                      const feature::Requirements&) {
  return compile_lookalike_media_compute_room(compute, features, lookalike_media_compute_v3);
}

}  // namespace tessel::lookalike_media
