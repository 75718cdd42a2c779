// Arbitrary bytes as a lookalike media DCR and as a creation input: reading must fail cleanly
// or give a document that is written, read again and written again to the same text; a DCR
// lists its features and consumed datasets, and compiles or fails with a library error; a
// creation input creates a DCR that reads back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "json_round_trip.hpp"
#include "tessel/error.hpp"
#include "tessel/lookalike_media/dcr.hpp"
#include "tessel/lookalike_media/engine/compile.hpp"
#include "tessel/lookalike_media/engine/create.hpp"
#include "tessel/lookalike_media/operations.hpp"

namespace lm = tessel::lookalike_media;

namespace {

void check_dcr(std::string_view text) {
  const auto dcr =
      tessel::fuzz::read_round_trip<lm::LookalikeMediaDcr>(text, lm::deserialize_dcr_json, lm::serialize_dcr_json);
  if (!dcr) return;
  lm::get_lookalike_media_dcr_features(*dcr);
  lm::get_lookalike_media_dcr_consumed_datasets(*dcr);
  try {
    lm::compile_lookalike_media_dcr(*dcr);
  } catch (const tessel::Error&) {
  }
}

void check_creation_input(std::string_view text) {
  auto input = tessel::fuzz::read_round_trip<lm::CreateLookalikeMediaDcr>(
      text, lm::deserialize_create_dcr,
      [](const lm::CreateLookalikeMediaDcr& value) { return tessel::json::write(value); });
  if (!input) return;
  const std::size_t version = input->index();
  const lm::LookalikeMediaDcr created = lm::create_lookalike_media_dcr(std::move(*input));
  if (created.index() != version) std::abort();
  const std::string written = lm::serialize_dcr_json(created);
  if (lm::serialize_dcr_json(lm::deserialize_dcr_json(written)) != written) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_dcr(text);
  check_creation_input(text);
  return 0;
}
