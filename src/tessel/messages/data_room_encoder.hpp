#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/user_permission_writing.hpp"
#include "tessel/proto/storage.hpp"
#include "tessel/util/size_hint.hpp"

namespace tessel::messages {

// How much room a DataRoomEncoder's storage starts with.
enum class HintedRoom {
  // The hinted bytes: a loop over one room takes each call's storage from the allocator's heap, faulting no page in.
  exact,
  // The hinted bytes and a quarter more, which past 120 KiB glibc maps afresh on every call (its threshold for
  // mapping rises only to the largest mapped block freed, the last room cut to its size): only the room's own pages
  // are faulted in again, where a room in the heap may be faulted in again with all the memory of a compile that
  // glibc gives back at its end (once the heap's free top is twice that threshold, as a data science compile's
  // document and echo make it when each result is let go at once).
  quarter_more,
};

// Writes the length-delimited encoding of a DataRoom into storage while the elements of its initial configuration
// are still being made, each as it comes, so that they need never be held all at once. The bytes are exactly
// proto::encode_length_delimited of the room with every added element in its initial configuration.
class DataRoomEncoder {
 public:
  // `head` is the room without its initial configuration (which must be empty): the fields written before it.
  // `last_size` is the length of the last room of this kind encoded on the thread, which the encoder takes as its
  // hint and sets: rooms of one kind (those of one family) mostly come out alike in size, so the storage starts
  // with room for that many bytes (`room`) and then rarely grows (a 1,000-table room compiled from Python takes 4.0
  // ms where it took 4.7). A larger room grows, past 120 KiB into the mapped block, every page of which is faulted
  // in afresh. Rooms of two families take two hints: a family's first room after another's would otherwise start
  // from the other's size.
  DataRoomEncoder(proto::Storage& storage, const DataRoom& head, util::SizeHint& last_size, HintedRoom room);
  ~DataRoomEncoder() { end_huge_pages(); }
  DataRoomEncoder(const DataRoomEncoder&) = delete;
  DataRoomEncoder& operator=(const DataRoomEncoder&) = delete;

  // Encodes `element` as the next element of the initial configuration.
  void add(const ConfigurationElement& element);
  // Encodes the element `id` holding the UserPermission of `email` with `permissions` in their order under
  // `authentication_method_id` as the next element, written straight from the parts of the permissions.
  void add_user_permission(std::string_view id, std::string_view email, std::span<const PermissionParts> permissions,
                           std::string_view authentication_method_id);
  // Puts the head in front of the elements and cuts the storage to the encoding; adds nothing after it.
  void finish();

 private:
  // Room for the next element of `length` bytes after those written: where its body goes.
  char* start_element(std::size_t length);
  // Room for the next element, `id` holding a user permission whose body is `length` bytes: where that body goes.
  char* start_user_permission(std::string_view id, std::size_t length);
  // Room for `count` more bytes after those written.
  char* extend(std::size_t count) {
    if (count > capacity_ - size_) grow(count);
    if (size_ + count > populated_) populate_ahead(size_ + count);
    char* start = data_ + size_;
    size_ += count;
    return start;
  }
  // A larger storage, with room for `count` more bytes after those written.
  void grow(std::size_t count);
  // Takes back the huge page advice given for the storage, if any (util::end_huge_page_advice).
  void end_huge_pages();
  // Has the pages of a large storage faulted in from those written to some way past `end`.
  void populate_ahead(std::size_t end);
  // What goes in front of `elements` bytes of elements: the room's length, its head, the configuration's key and
  // length.
  std::size_t header_size(std::size_t elements) const;
  // Moves the elements written so far to start after `header` bytes, and keeps that room for the header while the
  // elements stay within the sizes it fits.
  void reserve_header(std::size_t header);

  proto::Storage& storage_;
  util::SizeHint& last_size_;
  std::string head_;              // the encoded fields of the head
  std::size_t header_ = 0;        // the room kept for the header: where the first element goes
  std::size_t fitting_size_ = 0;  // the most bytes of elements whose header fits in that room
  char* data_ = nullptr;          // the storage's start
  std::size_t size_ = 0;          // the bytes written (the room for the header included)
  std::size_t capacity_ = 0;      // the storage's length
  std::size_t populated_ = 0;     // the bytes of the storage whose pages are known to be faulted in
  std::size_t huge_ = 0;          // the first bytes of the storage advised as huge pages
};

}  // namespace tessel::messages
