#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// A list whose entries change only through it: a new entry goes at the end, takes the
// place of one, or one is changed in place. The entries sit in a tree of 32-way nodes
// that copies share, so copying a list costs one pointer; a change copies the nodes on its
// path (at most 32 pointers a level, four levels for a million entries) and the entry it
// changes where another copy shares them, and changes them in place where none does (an
// entry of a list made from a vector counts as shared: it sits in one block with the others).
// An entry lives as long as any copy that lists it.
namespace tessel::data_science {

template <class Entry>
class SharedList {
  static constexpr std::size_t bits = 5;
  static constexpr std::size_t width = std::size_t{1} << bits;

  // A node of the bottom level holds entries, a node above it the nodes of the level below.
  struct Node;
  using NodePointer = std::shared_ptr<Node>;
  using EntryPointer = std::shared_ptr<Entry>;
  struct Node {
    std::vector<NodePointer> children;
    std::vector<EntryPointer> entries;
  };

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
  // The entries of a list made from a vector share one block (the vector, moved or copied), which lives as long as
  // any of them.
  explicit SharedList(const std::vector<Entry>& entries) { push_block(std::make_shared<std::vector<Entry>>(entries)); }
  explicit SharedList(std::vector<Entry>&& entries) {
    push_block(std::make_shared<std::vector<Entry>>(std::move(entries)));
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

  void push_back(Entry entry) { push_entry(std::make_shared<Entry>(std::move(entry))); }
  // Puts `entry` in place of the entry at `index`.
  void replace(std::size_t index, Entry entry) {
    if (index >= size_) throw std::out_of_range("SharedList::replace");
    slot_of(index)[slot(index, 0)] = std::make_shared<Entry>(std::move(entry));
  }
  // Calls `change` on the entry at `index` (this list's own copy of it).
  template <class Change>
  void update(std::size_t index, Change&& change) {
    if (index >= size_) throw std::out_of_range("SharedList::update");
    EntryPointer& entry = slot_of(index)[slot(index, 0)];
    if (shared(entry)) entry = std::make_shared<Entry>(std::as_const(*entry));
    std::forward<Change>(change)(*entry);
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
  // The entries of the bottom node where the next entry goes, with a level added above the root when it is full.
  std::vector<EntryPointer>& next_slot() {
    if (size_ == capacity() && root_ != nullptr) {
      root_ = std::make_shared<Node>(Node{.children = {std::move(root_)}, .entries = {}});
      ++levels_;
    }
    return slot_of(size_);
  }
  void push_entry(EntryPointer entry) {
    next_slot().push_back(std::move(entry));
    ++size_;
  }
  // Each bottom node that the block starts is given room at once for the entries it takes.
  void push_block(const std::shared_ptr<std::vector<Entry>>& block) {
    const std::size_t count = block->size();
    for (std::size_t index = 0; index < count; ++index) {
      std::vector<EntryPointer>& entries = next_slot();
      if (entries.empty()) entries.reserve(std::min(width, count - index));
      entries.emplace_back(block, &(*block)[index]);
      ++size_;
    }
  }

  static std::size_t slot(std::size_t index, std::size_t level) { return (index >> (level * bits)) & (width - 1); }
  std::size_t capacity() const { return root_ == nullptr ? 0 : std::size_t{1} << ((levels_ + 1) * bits); }

  // Whether another list holds `pointer` too. When none does, the fence orders the changes
  // this list makes after what the last other holder did before letting it go.
  template <class Pointer>
  static bool shared(const Pointer& pointer) {
    if (pointer.use_count() > 1) return true;
    std::atomic_thread_fence(std::memory_order_acquire);
    return false;
  }
  // Makes `node` this list's own: a new node where it is null, a copy where another list
  // shares it.
  static Node& own(NodePointer& node) {
    if (node == nullptr) {
      node = std::make_shared<Node>();
    } else if (shared(node)) {
      node = std::make_shared<Node>(std::as_const(*node));
    }
    return *node;
  }
  // The entries of the bottom node that holds `index` (listed, or the next one after the
  // last), with every node on its path made this list's own.
  std::vector<EntryPointer>& slot_of(std::size_t index) {
    Node* node = &own(root_);
    for (std::size_t level = levels_; level > 0; --level) {
      const std::size_t at = slot(index, level);
      if (at == node->children.size()) node->children.emplace_back();
      node = &own(node->children[at]);
    }
    return node->entries;
  }

  NodePointer root_;
  std::size_t levels_ = 0;  // levels above the bottom one
  std::size_t size_ = 0;
};

}  // namespace tessel::data_science
