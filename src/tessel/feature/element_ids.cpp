#include "tessel/feature/element_ids.hpp"

#include <unordered_set>

#include "tessel/error.hpp"
#include "tessel/feature/attestation_element.hpp"
#include "tessel/util/bounded_text.hpp"

namespace tessel::feature {
namespace {

std::string described(ElementSource source) {
  std::string text = "the " + std::string(source.what);
  if (source.name) {
    text += ' ';
    text += util::bounded_debug_quoted(*source.name);
  }
  return text;
}

[[noreturn]] void throw_duplicate(std::string_view id, const std::string& origin) {
  throw CompileError("Duplicate element id " + util::bounded_debug_quoted(id) + ": " + origin);
}

}  // namespace

void ElementIds::add(std::string_view id, ElementSource source) { add(id, source, false); }

void ElementIds::add_shared(std::string_view id, ElementSource source) { add(id, source, true); }

void ElementIds::add(std::string_view id, ElementSource source, bool shared) {
  const auto [found, added] = sources_.try_emplace(std::pmr::string(id, &memory_), source);
  if (added) return;
  const ElementSource first = found->second;
  if (shared && first == source) return;
  const std::string origin = first == source ? described(source) + " is listed twice"
                                             : "made from " + described(first) + " and from " + described(source);
  throw_duplicate(id, origin);
}

void check_listed_once(std::string_view element_prefix, std::string_view what, const std::vector<std::string>& names) {
  std::unordered_set<std::string_view> seen;
  seen.reserve(names.size());
  for (const std::string& name : names) {
    if (!seen.insert(name).second) {
      throw_duplicate(std::string(element_prefix) + name, described({what, name}) + " is listed twice");
    }
  }
}

void check_enclave_element_ids(const EnclaveSpecificationV0& driver, const EnclaveSpecificationV0& python) {
  ElementIds ids;
  ids.add(attestation_specification_element_id(driver.id), {"driver enclave specification", driver.id});
  ids.add(attestation_specification_element_id(python.id), {"python enclave specification", python.id});
}

}  // namespace tessel::feature
