#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// A list that only grows at its end and whose entries never change once added. Copies of it
// share the entries, so copying a room's state costs one pointer per entry and never copies
// what an entry holds; an entry lives as long as any copy that lists it.
namespace tessel::data_science {

template <class Entry>
class SharedHistory {
  using Pointers = std::vector<std::shared_ptr<const Entry>>;

 public:
  class const_iterator {
   public:
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;

    const_iterator() = default;
    explicit const_iterator(typename Pointers::const_iterator at) : at_(at) {}
    const Entry& operator*() const { return **at_; }
    const Entry* operator->() const { return at_->get(); }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(at_++); }
    bool operator==(const const_iterator&) const = default;

   private:
    typename Pointers::const_iterator at_;
  };

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const Entry& operator[](std::size_t index) const { return *entries_[index]; }
  const Entry& at(std::size_t index) const { return *entries_.at(index); }
  const Entry& back() const { return *entries_.back(); }
  const_iterator begin() const { return const_iterator(entries_.begin()); }
  const_iterator end() const { return const_iterator(entries_.end()); }

  void push_back(Entry entry) { entries_.push_back(std::make_shared<const Entry>(std::move(entry))); }

  // Equal entries in the same order; an entry shared by both is not compared.
  bool operator==(const SharedHistory& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < size(); ++i) {
      if (entries_[i] != other.entries_[i] && !(*entries_[i] == *other.entries_[i])) return false;
    }
    return true;
  }

 private:
  Pointers entries_;
};

}  // namespace tessel::data_science
