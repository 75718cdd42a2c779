#include "tessel/feature/element_ids.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

#include "tessel/error.hpp"
#include "tessel/feature/attestation_element.hpp"
#include "tessel/util/bounded_text.hpp"
#include "tessel/util/keyed_hash.hpp"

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

// Whether two sources view the very same texts (as the elements of one node do), which makes them equal.
bool same_texts(const ElementSource& a, const ElementSource& b) {
  const auto same = [](std::string_view x, std::string_view y) { return x.data() == y.data() && x.size() == y.size(); };
  return same(a.what, b.what) && a.name.has_value() == b.name.has_value() && (!a.name || same(*a.name, *b.name));
}

constexpr std::uint64_t upper_half = ~std::uint64_t{0} << 32;

// memcpy's work, without a call for the short texts that most ids are.
void copy_text(char* to, std::string_view text) {
  const char* from = text.data();
  const std::size_t size = text.size();
  if (size >= 8 && size <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size > 16 && size <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size != 0) {
    std::memcpy(to, from, size);
  }
}

}  // namespace

void ElementIds::reserve(std::size_t count) {
  if (count > limit_) grow_to(count);
}

void ElementIds::grow_to(std::size_t count) {
  const std::size_t size = std::bit_ceil(std::max<std::size_t>(count + count / 3 + 1, 16));
  auto slots = std::make_unique_for_overwrite<std::uint64_t[]>(size);
  std::memset(slots.get(), 0, size * sizeof(std::uint64_t));
  const std::size_t mask = size - 1;
  for (std::size_t index = 0; index < count_; ++index) {
    const std::uint64_t hash = util::keyed_hash({records_[index].text, records_[index].size});
    std::size_t at = hash & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = (hash & upper_half) | (index + 1);
  }
  const std::size_t limit = size - size / 4;
  auto records = std::make_unique_for_overwrite<Record[]>(limit);
  std::copy_n(records_.get(), count_, records.get());
  records_ = std::move(records);
  slots_ = std::move(slots);
  mask_ = mask;
  limit_ = limit;
}

void ElementIds::grow_texts(std::size_t more) {
  const std::size_t size = std::max({2 * text_block_, more, std::size_t{4096}});
  text_blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
  text_end_ = text_blocks_.back().get();
  text_left_ = size;
  text_block_ = size;
}

void ElementIds::add(std::string_view id, const ElementSource& source, bool shared) {
  if (count_ >= limit_) grow_to(2 * (count_ + 1));
  const std::uint64_t hash = util::keyed_hash(id);
  const std::uint64_t tag = hash & upper_half;
  std::size_t at = hash & mask_;
  for (std::uint64_t slot; (slot = slots_[at]) != 0; at = (at + 1) & mask_) {
    if ((slot & upper_half) != tag) continue;
    const Record& record = records_[(slot & ~upper_half) - 1];
    if (std::string_view(record.text, record.size) == id) {
      made_again(id, record, source, shared);
      return;
    }
  }
  if (sources_.empty() || !same_texts(sources_.back(), source)) sources_.push_back(source);
  if (text_left_ < id.size()) grow_texts(id.size());
  copy_text(text_end_, id);
  records_[count_] = {text_end_, id.size(), sources_.size() - 1};
  text_end_ += id.size();
  text_left_ -= id.size();
  slots_[at] = tag | ++count_;
}

void ElementIds::made_again(std::string_view id, const Record& first_record, const ElementSource& source,
                            bool shared) const {
  const ElementSource& first = sources_[first_record.source];
  if (shared && first == source) return;
  const std::string origin = first == source ? described(source) + " is listed twice"
                                             : "made from " + described(first) + " and from " + described(source);
  throw_duplicate(id, origin);
}

void check_listed_once(std::string_view element_prefix, std::string_view what, const std::vector<std::string>& names) {
  std::unordered_set<std::string_view, util::KeyedHash> seen;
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
