#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessel/kd_media/dcr.hpp"
#include "tessel/proto/storage.hpp"

// The operations on KD media DCR texts behind the module functions. Each throws the JSON
// reader's error for a text that does not read, and CompileError for what follows.
namespace tessel::kd_media {

// The JSON text of the DCR created from the creation input `json`.
std::string create_kd_media_dcr(std::string_view json);

// Writes the compiled data room, length-delimited, into `out`.
void compile_kd_media_dcr(std::string_view json, proto::Storage& out);

// The features as stored; the compute is not looked at.
std::vector<std::string> get_kd_media_dcr_features(std::string_view json);

// The compact JSON text of the DCR's consumer requirements; the compute is not looked at.
std::string get_kd_media_dcr_requirements(std::string_view json);

}  // namespace tessel::kd_media
