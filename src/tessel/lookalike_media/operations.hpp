#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessel/feature/requirement_flag.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/lookalike_media/dcr.hpp"
#include "tessel/proto/storage.hpp"

// The operations on lookalike media DCR texts behind the module functions. Each throws the
// JSON reader's error for a text that does not read, and CompileError for what follows.
namespace tessel::lookalike_media {

// The JSON text of the DCR created from the creation input `json`.
std::string create_lookalike_media_data_room(std::string_view json);

// Writes the compiled data room, length-delimited, into `out`.
void compile_lookalike_media_data_room(std::string_view json, proto::Storage& out);

// The wrapper's features as stored; a whole room has the one feature of the legacy rooms.
std::vector<std::string> get_lookalike_media_dcr_features(const LookalikeMediaDcr& dcr);
std::vector<std::string> get_lookalike_media_data_room_features(std::string_view json);

// What the DCR requires of a data lab: the wrapper's "consumes", or for a whole room the
// legacy requirements of its matching id format and hashing. The compute is not looked at.
feature::Requirements get_lookalike_media_dcr_requirements(const LookalikeMediaDcr& dcr);

// The names of the dataset flags of each list, in list order.
struct ConsumedDatasets {
  std::vector<std::string> optional;
  std::vector<std::string> required;
};

constexpr auto describe(json::Type<ConsumedDatasets>) {
  return json::record("ConsumedDatasets", json::field("optional", &ConsumedDatasets::optional),
                      json::field("required", &ConsumedDatasets::required));
}

ConsumedDatasets get_lookalike_media_dcr_consumed_datasets(const LookalikeMediaDcr& dcr);

// {"optional":[...],"required":[...]}.
std::string get_lookalike_media_data_room_consumed_datasets(std::string_view json);

}  // namespace tessel::lookalike_media
