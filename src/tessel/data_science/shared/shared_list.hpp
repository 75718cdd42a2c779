#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// A list of entries that never change once added: a new entry goes at the end or takes the
// place of one. The entries sit in a tree of 32-way nodes that copies share, so copying a
// list costs one pointer, and adding or replacing an entry copies only the nodes on its
// path (at most 32 pointers a level, four levels for a million entries). An entry lives as
// long as any copy that lists it.
namespace tessel::data_science {

template <class Entry>
class SharedList {
  static constexpr std::size_t bits = 5;
  static constexpr std::size_t width = std::size_t{1} << bits;

  // A node of the bottom level holds entries, a node above it the nodes of the level below.
  struct Node {
    std::vector<std::shared_ptr<const Node>> children;
    std::vector<std::shared_ptr<const Entry>> entries;
  };
  using NodePointer = std::shared_ptr<const Node>;

 public:
  class const_iterator {
   public:
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;

    const_iterator() = default;
    const_iterator(const SharedList* list, std::size_t index) : list_(list), index_(index) {}
    const Entry& operator*() const { return (*list_)[index_]; }
    const Entry* operator->() const { return &(*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) { return {list_, index_++}; }
    bool operator==(const const_iterator&) const = default;

   private:
    const SharedList* list_ = nullptr;
    std::size_t index_ = 0;
  };
  using value_type = Entry;

  SharedList() = default;
  SharedList(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) push_back(entry);
  }
  explicit SharedList(const std::vector<Entry>& entries) {
    for (const Entry& entry : entries) push_back(entry);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Entry& operator[](std::size_t index) const {
    const Node* node = root_.get();
    for (std::size_t level = levels_; level > 0; --level) node = node->children[slot(index, level)].get();
    return *node->entries[slot(index, 0)];
  }
  const Entry& at(std::size_t index) const {
    if (index >= size_) throw std::out_of_range("SharedList::at");
    return (*this)[index];
  }
  const Entry& back() const { return (*this)[size_ - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

  void push_back(Entry entry) {
    if (size_ == capacity()) {
      if (root_ != nullptr) {
        root_ = std::make_shared<const Node>(Node{.children = {std::move(root_)}, .entries = {}});
        ++levels_;
      }
    }
    root_ = put(root_.get(), levels_, size_, std::make_shared<const Entry>(std::move(entry)));
    ++size_;
  }
  // Puts `entry` in place of the entry at `index` (this list's own copy only).
  void replace(std::size_t index, Entry entry) {
    if (index >= size_) throw std::out_of_range("SharedList::replace");
    root_ = put(root_.get(), levels_, index, std::make_shared<const Entry>(std::move(entry)));
  }

  // Equal entries in the same order; an entry shared by both is not compared.
  bool operator==(const SharedList& other) const {
    if (size_ != other.size_) return false;
    if (root_ == other.root_) return true;
    for (std::size_t index = 0; index < size_; ++index) {
      const Entry& mine = (*this)[index];
      const Entry& theirs = other[index];
      if (&mine != &theirs && !(mine == theirs)) return false;
    }
    return true;
  }

 private:
  static std::size_t slot(std::size_t index, std::size_t level) { return (index >> (level * bits)) & (width - 1); }
  std::size_t capacity() const { return root_ == nullptr ? 0 : std::size_t{1} << ((levels_ + 1) * bits); }

  // A copy of `node` (or a new node where it is null) with `entry` at `index`, which is
  // either listed below it or the next one after its last.
  static NodePointer put(const Node* node, std::size_t level, std::size_t index, std::shared_ptr<const Entry> entry) {
    Node copy = node == nullptr ? Node{} : *node;
    const std::size_t at = slot(index, level);
    if (level == 0) {
      if (at == copy.entries.size()) {
        copy.entries.push_back(std::move(entry));
      } else {
        copy.entries[at] = std::move(entry);
      }
    } else if (at == copy.children.size()) {
      copy.children.push_back(put(nullptr, level - 1, index, std::move(entry)));
    } else {
      copy.children[at] = put(copy.children[at].get(), level - 1, index, std::move(entry));
    }
    return std::make_shared<const Node>(std::move(copy));
  }

  NodePointer root_;
  std::size_t levels_ = 0;  // levels above the bottom one
  std::size_t size_ = 0;
};

}  // namespace tessel::data_science
