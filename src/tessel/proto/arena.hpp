#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

// Storage for many small objects that are freed together: blocks taken from the heap as they are needed, each
// larger than the one before, all given back when the arena goes. It holds only objects that need no destructor.
namespace tessel::proto {

class Arena {
 public:
  // Where an object is made. Each lane fills blocks of its own, so that what is made in one never comes after room
  // made in the other: room made in `arrays` can grow in place (grow_in_place) while its elements make things of their
  // own in `objects`.
  enum class Lane : std::uint8_t { objects, arrays };

  // `first_block`: the size of the first block, taken when the first object is made.
  explicit Arena(std::size_t first_block = 4096) : next_block_(first_block) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  Arena(Arena&& other) noexcept;
  Arena& operator=(Arena&&) = delete;
  ~Arena();

  // A value-initialized object of type T. It is made as a copy of a blank one, which compiles to plain stores:
  // value-initializing it in place would clear it with a string instruction, slow to start.
  template <class T>
  T* make() {
    const T blank{};
    return std::construct_at(make_room<T>(1), blank);
  }

  // Room for `count` objects of type T, none of them made yet: each is made (std::construct_at) when it is needed,
  // so that its memory is written when it is about to be used.
  template <class T>
  T* make_room(std::size_t count, Lane lane = Lane::objects) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "the arena holds objects that are copied as bytes and need no destructor");
    if (count > max_bytes / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocate(count * sizeof(T), alignof(T), rooms_[static_cast<std::size_t>(lane)]));
  }

  // Makes the room for `count` objects at `room` (made by make_room or make in `lane`) hold `new_count`, more,
  // where it can grow in place: when it is the last thing made in its lane and its block has the space. The room
  // added holds no objects yet. False, with nothing changed, where it cannot.
  template <class T>
  bool grow_in_place(T* room, std::size_t count, std::size_t new_count, Lane lane = Lane::objects) {
    Room& free = rooms_[static_cast<std::size_t>(lane)];
    char* end = reinterpret_cast<char*>(room + count);
    if (end != free.start || new_count - count > static_cast<std::size_t>(free.end - end) / sizeof(T)) return false;
    free.start = reinterpret_cast<char*>(room + new_count);
    return true;
  }

  // The bytes taken from the heap so far.
  std::size_t reserved() const { return reserved_; }

 private:
  static constexpr std::size_t max_bytes = std::size_t{1} << 62;

  // The free room of a lane's last block.
  struct Room {
    char* start = nullptr;
    char* end = nullptr;
  };

  void* allocate(std::size_t size, std::size_t alignment, Room& free) {
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(free.start) + alignment - 1) & ~(alignment - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(free.end);
    if (at <= end && size <= end - at) [[likely]] {
      free.start = reinterpret_cast<char*>(at + size);
      return reinterpret_cast<void*>(at);
    }
    return allocate_in_new_block(size, alignment, free);
  }
  void* allocate_in_new_block(std::size_t size, std::size_t alignment, Room& free);

  // Each block starts with the address of the block before it.
  struct Block {
    Block* previous;
  };

  Block* last_ = nullptr;
  Room rooms_[2];
  std::size_t next_block_;
  std::size_t reserved_ = 0;
};

}  // namespace tessel::proto
