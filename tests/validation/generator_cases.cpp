#include "generator_cases.hpp"

#include <stdexcept>

namespace tessel::testing {

using namespace tessel::validation;

void call_generator(int version, ConfigurationElements& nodes, std::string_view name, std::string_view input,
                    const ValidationConfigV0& validation, Flags flags) {
  const auto s = static_spec;
  const auto sp = static_protocol;
  const auto p = python_spec;
  const auto pp = python_protocol;
  switch (version) {
    case 2:
      return build_validation_nodes_v2(nodes, name, input, validation, s, sp, p, pp);
    case 3:
      return build_validation_nodes_v3(nodes, name, input, validation, s, sp, p, pp);
    case 4:
      return build_validation_nodes_v4(nodes, name, input, validation, s, sp, p, pp, flags.parquet);
    case 5:
      return build_validation_nodes_v5(nodes, name, input, validation, s, sp, p, pp, flags.parquet, flags.force_spark);
    case 6:
      return build_validation_nodes_v6(nodes, name, input, validation, s, sp, p, pp, flags.parquet, flags.force_spark);
    case 7:
      return build_validation_nodes_v7(nodes, name, input, validation, s, sp, p, pp, flags.parquet, flags.force_spark);
  }
  const bool w = flags.parquet;
  const bool f = flags.force_spark;
  const bool d = flags.drop_invalid_rows;
  switch (version) {
    case 8:
      return build_validation_nodes_v8(nodes, name, input, validation, s, sp, p, pp, w, f, d);
    case 9:
      return build_validation_nodes_v9(nodes, input, name, validation, s, sp, p, pp, w, f, d);
    case 10:
      return build_validation_nodes_v10(nodes, input, name, validation, s, sp, p, pp, w, f, d);
    case 11:
      return build_validation_nodes_v11(nodes, input, name, validation, s, sp, p, pp, w, f, d);
    case 12:
      return build_validation_nodes_v12(nodes, input, name, validation, s, sp, p, pp, w, f, d);
    case 13:
      return build_validation_nodes_v13(nodes, input, name, validation, s, sp, p, pp, w, f, d);
    case 14:
      return build_validation_nodes_v14(nodes, input, name, validation, s, sp, p, pp, w, f, d);
    case 15:
      return build_validation_nodes_v15(nodes, input, name, validation, s, sp, p, pp, w, f, d);
  }
  throw std::invalid_argument("no generator v" + std::to_string(version));
}

KnownTexts known_validation_texts() {
  KnownTexts known;
  for (int version = 2; version <= 6; ++version) {
    const std::string path = "validation/v" + std::to_string(version) + "/run_validation.py";
    known.emplace_back(path, resources::get(path));
  }
  for (const char* path : {"validation/v2/check_validation.py", "validation/v8/run_validation.py",
                           "feature/env/env_creation.py", "feature/env/env_activation.sh"}) {
    known.emplace_back(path, resources::get(path));
  }
  return known;
}

std::string fill(std::string pattern, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [key, value] : values) {
    const std::string placeholder = "{" + key + "}";
    for (std::size_t at = pattern.find(placeholder); at != std::string::npos;
         at = pattern.find(placeholder, at + value.size())) {
      pattern.replace(at, placeholder.size(), value);
    }
  }
  return pattern;
}

void append_filled(std::vector<std::string>& lines, const std::vector<std::string>& patterns,
                   const std::vector<std::pair<std::string, std::string>>& values) {
  for (const std::string& pattern : patterns) lines.push_back(fill(pattern, values));
}

}  // namespace tessel::testing
