// Arbitrary bytes as validation rules: reading must fail cleanly or give rules that are
// written and read back to the same value, and whose configuration document reads back
// with every hashed column declared by its format.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "tessel/json/json.hpp"
#include "tessel/validation/node_builders.hpp"
#include "tessel/validation/validation_config.hpp"

namespace json = tessel::json;
using namespace tessel::validation;

namespace {

template <class T>
bool read_rules(std::string_view text, T& out) {
  try {
    out = json::read<T>(text);
    return true;
  } catch (const json::ReadError&) {
    return false;
  }
}

template <class T>
void check_round_trip(std::string_view text) {
  T rules;
  if (read_rules(text, rules) && !(json::read<T>(json::write(rules)) == rules)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_round_trip<ColumnValidationV0>(text);
  check_round_trip<TableValidationV0>(text);
  ValidationConfigV0 payload;
  if (!read_rules(text, payload)) return 0;
  const auto document = json::read<ValidationConfig>(validation_config_document(payload));
  const ValidationConfigV0& written = std::get<ValidationConfigV0>(document);
  if (written.columns.size() != payload.columns.size() || !(written.table == payload.table)) __builtin_trap();
  for (std::size_t i = 0; i < payload.columns.size(); ++i) {
    const ColumnValidationV0& column = written.columns[i];
    if (column.hash_with || column.name != payload.columns[i].name || column.in_range != payload.columns[i].in_range) {
      __builtin_trap();
    }
    if (payload.columns[i].hash_with && column.format_type != tessel::feature::FormatType::HashSha256Hex)
      __builtin_trap();
  }
  return 0;
}
