/*
 * Picks how a table is validated from one constant table with an entry per generator version. A
 * call finds its entry, clears the request's flags that this version does not read, and hands the
 * request with the entry's text to either the program or the package builder. The resource texts
 * are looked up together at the first use and then shared by later calls.
 */
#include "tessel/validation/generators.hpp"

#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/error.hpp"
#include "tessel/resources/resources.hpp"
#include "tessel/validation/package_generator.hpp"
#include "tessel/validation/program_generator.hpp"

namespace tessel::validation {

namespace {

enum class Procedure { program, package };

// What one generator version is made of.
struct GeneratorVersion {
  int version;
  Procedure procedure;
  // The resource of the run script (program) or of the environment's requirements (package).
  std::string_view text;
  bool with_log_node = true;  // a log node follows the validation node (the package procedure always has one)
  // Left out of an entry, this is all false, so v2 and v3 ignore every flag.
  ValidationFlags takes{};    // the flags the version reads; the others are ignored
  // Read only for the package procedure; v8 alone sets it to per_table.
  EnvironmentScope environment = EnvironmentScope::shared;  // package
};

constexpr ValidationFlags every_flag{.write_parquet = true, .force_spark = true, .drop_invalid_rows = true};
constexpr ValidationFlags program_flags{.write_parquet = true, .force_spark = true};

// Entries are initialised by position, so a field added to GeneratorVersion anywhere but at its
// end shifts the values here.
constexpr GeneratorVersion generator_versions[] = {
    {2, Procedure::program, "validation/v2/run_validation.py", false},
    {3, Procedure::program, "validation/v3/run_validation.py", false},
    {4, Procedure::program, "validation/v4/run_validation.py", true, {.write_parquet = true}},
    {5, Procedure::program, "validation/v5/run_validation.py", true, program_flags},
    {6, Procedure::program, "validation/v6/run_validation.py", true, program_flags},
    // v7 runs v6's script.
    {7, Procedure::program, "validation/v6/run_validation.py", true, program_flags},
    {8, Procedure::package, "validation/v8/requirements.txt", true, every_flag, EnvironmentScope::per_table},
    {9, Procedure::package, "validation/v9/requirements.txt", true, every_flag},
    {10, Procedure::package, "validation/v10/requirements.txt", true, every_flag},
    {11, Procedure::package, "validation/v11/requirements.txt", true, every_flag},
    {12, Procedure::package, "validation/v12/requirements.txt", true, every_flag},
    {13, Procedure::package, "validation/v13/requirements.txt", true, every_flag},
    {14, Procedure::package, "validation/v14/requirements.txt", true, every_flag},
    {15, Procedure::package, "validation/v15/requirements.txt", true, every_flag},
};

const GeneratorVersion& generator_version(int version) {
  for (const GeneratorVersion& entry : generator_versions) {
    if (entry.version == version) return entry;
  }
  throw CompileError("No validation generator v" + std::to_string(version));
}

// The text of the resource `generator` names, looked up once for every table a compile validates.
std::string_view generator_text(const GeneratorVersion& generator) {
  // A function-local static is initialised once even when threads race to it; found[i] belongs to
  // generator_versions[i].
  static const auto texts = [] {
    std::array<std::string_view, std::size(generator_versions)> found;
    for (std::size_t index = 0; index < found.size(); ++index)
      found[index] = resources::get(generator_versions[index].text);
    return found;
  }();
  // The index is the entry's offset in the table (v2 gives 0, v7 gives 5), so `generator` must
  // refer to an element of generator_versions itself, never to a copy.
  return texts[static_cast<std::size_t>(&generator - generator_versions)];
}

}  // namespace

void build_validation_nodes(int version, ValidationRequest&& request, ConfigurationElements& elements) {
  // Looked up first, so that an unknown version throws before the request or `elements` is
  // touched.
  const GeneratorVersion& generator = generator_version(version);
  // A flag stays set only where the request asks for it and the version reads it: force_spark
  // asked of v4 becomes false, of v5 it stays true.
  request.flags = {.write_parquet = request.flags.write_parquet && generator.takes.write_parquet,
                   .force_spark = request.flags.force_spark && generator.takes.force_spark,
                   .drop_invalid_rows = request.flags.drop_invalid_rows && generator.takes.drop_invalid_rows};
  if (generator.procedure == Procedure::program) {
    build_program_validation_nodes(elements, std::move(request),
                                   {.run_script = generator_text(generator), .with_log_node = generator.with_log_node});
  } else {
    // with_log_node is not passed on here, so its value in a package entry has no effect.
    build_package_validation_nodes(elements, std::move(request),
                                   {.environment = generator.environment, .requirements = generator_text(generator)});
  }
}

}  // namespace tessel::validation
