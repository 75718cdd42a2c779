#pragma once

// Calling a validation generator for one table, and filling the node tables of
// the case tables.

#include <string>
#include <string_view>
#include <vector>

#include "element_text.hpp"
#include "tessel/resources/resources.hpp"
#include "tessel/validation/generators.hpp"

namespace tessel::testing {

using ConfigurationElements = std::vector<messages::ConfigurationElement>;
using validation::ValidationConfigV0;

inline constexpr std::string_view static_spec = "static-spec";
inline constexpr std::uint32_t static_protocol = 3;
inline constexpr std::string_view python_spec = "python-spec";
inline constexpr std::uint32_t python_protocol = 7;

using Flags = validation::ValidationFlags;

// Calls generator `version` for one table with the fixed enclave specifications.
void call_generator(int version, ConfigurationElements& nodes, std::string_view name, std::string_view input,
                    const ValidationConfigV0& validation, Flags flags = {});

// The script texts of the validation nodes and of the Python environment, labelled by
// their resource paths. Requirement texts are short and shown as they are.
KnownTexts known_validation_texts();

// `pattern` with every "{key}" replaced by its value.
std::string fill(std::string pattern, const std::vector<std::pair<std::string, std::string>>& values);

// Every line of `patterns` filled with `values`, appended to `lines`.
void append_filled(std::vector<std::string>& lines, const std::vector<std::string>& patterns,
                   const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace tessel::testing
