#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tessel/json/describe.hpp"

// The scripting computations: Python or R scripts run in a container over other nodes'
// results. The node record of v4 to v8 and that of v9 on differ only in their language.
namespace tessel::data_science {

struct Script {
  std::string name;
  std::string content;

  bool operator==(const Script&) const = default;
};

constexpr auto describe(json::Type<Script>) {
  return json::record("Script", json::field("name", &Script::name), json::field("content", &Script::content));
}

// The language of node families V2 and V6.
enum class ScriptingLanguage { Python, R };

constexpr auto describe(json::Type<ScriptingLanguage>) { return json::unit_enum("ScriptingLanguage", "python", "r"); }

struct PythonOptions {
  // The id of an environment node of the room whose environment the scripts run in.
  std::optional<std::string> custom_virtual_environment_id;  // written as null when absent

  bool operator==(const PythonOptions&) const = default;
};

constexpr auto describe(json::Type<PythonOptions>) {
  return json::record("PythonOptions",
                      json::field("customVirtualEnvironmentId", &PythonOptions::custom_virtual_environment_id));
}

struct RLanguage {
  bool operator==(const RLanguage&) const = default;
};

// The language of node family V9: Python always carries its options, R nothing.
struct ScriptingLanguageV9 : std::variant<PythonOptions, RLanguage> {
  using variant::variant;
};

constexpr auto describe(json::Type<ScriptingLanguageV9>) {
  return json::externally_tagged("ScriptingLanguageV9", json::newtype_variant("python"), json::unit_variant("r", "R"));
}

template <class Language>
struct ScriptingComputationNodeOf {
  std::string static_content_specification_id;
  std::string scripting_specification_id;
  Language scripting_language{};
  std::string output;
  Script main_script;
  std::vector<Script> additional_scripts;
  std::vector<std::string> dependencies;
  bool enable_logs_on_error = false;
  bool enable_logs_on_success = false;
  // Both left out when absent, never written as null.
  std::optional<std::uint64_t> minimum_container_memory_size;
  std::optional<float> extra_chunk_cache_size_to_available_memory_ratio;

  bool operator==(const ScriptingComputationNodeOf&) const = default;
};

using ScriptingComputationNode = ScriptingComputationNodeOf<ScriptingLanguage>;
using ScriptingComputationNodeV9 = ScriptingComputationNodeOf<ScriptingLanguageV9>;

template <class Language>
constexpr auto describe(json::Type<ScriptingComputationNodeOf<Language>>) {
  using T = ScriptingComputationNodeOf<Language>;
  constexpr bool v9 = std::same_as<Language, ScriptingLanguageV9>;
  return json::record(
      v9 ? "ScriptingComputationNodeV9" : "ScriptingComputationNode",
      json::field("staticContentSpecificationId", &T::static_content_specification_id),
      json::field("scriptingSpecificationId", &T::scripting_specification_id),
      json::field("scriptingLanguage", &T::scripting_language), json::field("output", &T::output),
      json::field("mainScript", &T::main_script), json::field("additionalScripts", &T::additional_scripts),
      json::field("dependencies", &T::dependencies), json::field("enableLogsOnError", &T::enable_logs_on_error),
      json::field("enableLogsOnSuccess", &T::enable_logs_on_success),
      json::field("minimumContainerMemorySize", &T::minimum_container_memory_size, json::omit_if_absent),
      json::field("extraChunkCacheSizeToAvailableMemoryRatio", &T::extra_chunk_cache_size_to_available_memory_ratio,
                  json::omit_if_absent));
}

}  // namespace tessel::data_science
