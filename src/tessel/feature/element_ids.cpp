#include "tessel/feature/element_ids.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

#include "tessel/error.hpp"
#include "tessel/feature/attestation_element.hpp"
#include "tessel/util/bounded_text.hpp"

namespace tessel::feature {
namespace {

std::string described(ElementSource source) {
  std::string text = "the ";
  text += source.what;
  if (source.name) {
    text += ' ';
    text += util::bounded_debug_quoted(*source.name);
  }
  return text;
}

[[noreturn]] void throw_duplicate(std::string_view id, const std::string& origin) {
  throw CompileError("Duplicate element id " + util::bounded_debug_quoted(id) + ": " + origin);
}

// A hash of an id's bytes, eight at a time (ids are short), the last word overlapping the one
// before it.
std::uint64_t id_hash(std::string_view id) {
  constexpr std::uint64_t multiplier = 0x9e3779b97f4a7c15ULL;
  const auto word = [&id](std::size_t at) {
    std::uint64_t value = 0;
    std::memcpy(&value, id.data() + at, std::min<std::size_t>(8, id.size() - at));
    return value;
  };
  std::uint64_t hash = id.size() * multiplier;
  const auto mix = [&hash](std::uint64_t value) { hash = std::rotl((hash ^ value) * multiplier, 29); };
  std::size_t at = 0;
  for (; at + 8 < id.size(); at += 8) mix(word(at));
  if (id.size() >= 8) {
    mix(word(id.size() - 8));
  } else if (!id.empty()) {
    mix(word(0));
  }
  // The finish of a well-known 64-bit mix, which leaves every bit depending on every bit: the low
  // bits pick the slot.
  hash = (hash ^ (hash >> 33)) * 0xff51afd7ed558ccdULL;
  hash = (hash ^ (hash >> 33)) * 0xc4ceb9fe1a85ec53ULL;
  return hash ^ (hash >> 33);
}

// Whether two sources view the very same texts (as the elements of one node do), which makes them equal.
bool same_texts(const ElementSource& a, const ElementSource& b) {
  const auto same = [](std::string_view x, std::string_view y) { return x.data() == y.data() && x.size() == y.size(); };
  return same(a.what, b.what) && a.name.has_value() == b.name.has_value() && (!a.name || same(*a.name, *b.name));
}

constexpr std::uint64_t upper_half = ~std::uint64_t{0} << 32;

// Whether `count` ids leave a table of `slots` at most three quarters full.
bool fits(std::size_t count, std::size_t slots) { return count <= slots - slots / 4; }

}  // namespace

void ElementIds::reserve(std::size_t count) {
  records_.reserve(count);
  if (!fits(count, slots_.size())) grow_to(count);
}

void ElementIds::grow_to(std::size_t count) {
  std::vector<std::uint64_t> slots(std::bit_ceil(std::max<std::size_t>(count + count / 3 + 1, 16)));
  const std::size_t mask = slots.size() - 1;
  for (std::size_t index = 0; index < records_.size(); ++index) {
    const std::uint64_t hash = id_hash({records_[index].text, records_[index].size});
    std::size_t at = hash & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = (hash & upper_half) | (index + 1);
  }
  slots_ = std::move(slots);
}

void ElementIds::add(std::string_view id, ElementSource source) { add(id, source, false); }

void ElementIds::add_shared(std::string_view id, ElementSource source) { add(id, source, true); }

void ElementIds::add(std::string_view id, ElementSource source, bool shared) {
  if (!fits(records_.size() + 1, slots_.size())) grow_to(2 * (records_.size() + 1));
  const std::uint64_t hash = id_hash(id);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  for (; slots_[at] != 0; at = (at + 1) & mask) {
    if ((slots_[at] & upper_half) != (hash & upper_half)) continue;
    const Record& record = records_[(slots_[at] & ~upper_half) - 1];
    if (record.size == id.size() && std::memcmp(record.text, id.data(), id.size()) == 0) break;
  }
  if (slots_[at] == 0) {
    char* text = static_cast<char*>(memory_.allocate(id.size(), 1));
    std::memcpy(text, id.data(), id.size());
    if (sources_.empty() || !same_texts(sources_.back(), source)) sources_.push_back(source);
    records_.push_back({text, id.size(), sources_.size() - 1});
    slots_[at] = (hash & upper_half) | records_.size();
    return;
  }
  const ElementSource first = sources_[records_[(slots_[at] & ~upper_half) - 1].source];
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
