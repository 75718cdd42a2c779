/*
 * Takes a heap block when a lane's room runs out, places the object after the block's header and
 * leaves the rest as that lane's room. Blocks of both lanes form one chain, newest first, which
 * the destructor frees.
 */
#include "tessel/proto/arena.hpp"

#include <algorithm>
#include <new>
#include <utility>

namespace tessel::proto {

Arena::Arena(Arena&& other) noexcept
    : last_(std::exchange(other.last_, nullptr)),
      rooms_{std::exchange(other.rooms_[0], {}), std::exchange(other.rooms_[1], {})},
      next_block_(other.next_block_),
      reserved_(std::exchange(other.reserved_, 0)) {}

Arena::~Arena() {
  while (last_ != nullptr) ::operator delete(std::exchange(last_, last_->previous));
}

void* Arena::allocate_in_new_block(std::size_t size, std::size_t alignment, Room& free) {
  // Each block is at least twice the one before, and large enough for the object with its alignment.
  const std::size_t header = (sizeof(Block) + alignment - 1) & ~(alignment - 1);
  // Checked before adding, so that header + size cannot overflow.
  if (size > max_bytes - header) throw std::bad_alloc();
  const std::size_t block_size = std::max(next_block_, header + size);
  auto* block = static_cast<Block*>(::operator new(block_size));
  block->previous = last_;
  last_ = block;
  reserved_ += block_size;
  // With an 8-byte header, 10000 bytes after a 4096 minimum take 10008, and the next block at
  // least 20016.
  next_block_ = std::min(block_size, max_bytes / 2) * 2;
  char* start = reinterpret_cast<char*>(block);
  free.start = start + header + size;
  free.end = start + block_size;
  return start + header;
}

}  // namespace tessel::proto
