/*
 * Connects the case tables to the generators: one helper runs the generator of a given version
 * with fixed enclave specifications, another loads the script texts that rendered nodes are
 * labelled by, and the rest turn line patterns into expected lines. Generated nodes go into the
 * caller's list, so calls for several tables can build on one another.
 */
#include "generator_cases.hpp"

#include <string>

namespace tessel::testing {

using namespace tessel::validation;

void call_generator(int version, ConfigurationElements& nodes, std::string_view name, std::string_view input,
                    const ValidationConfigV0& validation, Flags flags) {
  build_validation_nodes(version,
                         {.table_name = name,
                          .input = input,
                          .rules = validation,
                          .enclaves = {{static_spec, static_protocol}, {python_spec, python_protocol}},
                          .flags = flags},
                         nodes);
}

KnownTexts known_validation_texts() {
  // The order matters when texts coincide, since `content_text` shows the label of the first entry
  // that equals the content.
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
  // Keys are applied one after another to the whole pattern, so a placeholder inside an inserted
  // value is still replaced if its key comes later.
  for (const auto& [key, value] : values) {
    const std::string placeholder = "{" + key + "}";
    // The search goes on behind the inserted value, so a value that contains its own placeholder
    // is not expanded again and the loop ends.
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
