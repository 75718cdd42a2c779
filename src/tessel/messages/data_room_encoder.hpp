#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/element_writing.hpp"
#include "tessel/messages/user_permission_writing.hpp"
#include "tessel/proto/storage.hpp"

namespace tessel::messages {

// Writes the length-delimited encoding of a DataRoom into storage while the elements of its initial configuration
// are still being made, each as it comes, so that they need never be held all at once. The bytes are exactly
// proto::encode_length_delimited of the room with every added element in its initial configuration.
class DataRoomEncoder {
 public:
  // An element's lengths as `add` writes it: found once (measure) where the room's size is summed before it is
  // written, and given to `add` again.
  struct MeasuredElement {
    std::optional<DirectElementLengths> direct;  // the lengths of an element written directly, else none
    std::size_t length = 0;                      // the element's length
  };

  // `head` is the room without its initial configuration (which must be empty): the fields written before it.
  // `elements_size` is what the elements to be added are expected to come to (their added_size, summed): the storage
  // starts with room for a room of exactly that size, which then needs neither growing nor a cut at the end, and
  // comes from the allocator's heap when a result of that size was let go before (glibc maps a block larger than any
  // mapped one freed before afresh). A room that outgrows it grows, past 120 KiB into the mapped block, every page of
  // which is faulted in afresh.
  DataRoomEncoder(proto::Storage& storage, const DataRoom& head, std::size_t elements_size);
  ~DataRoomEncoder() { end_huge_pages(); }
  DataRoomEncoder(const DataRoomEncoder&) = delete;
  DataRoomEncoder& operator=(const DataRoomEncoder&) = delete;

  // Encodes `element` as the next element of the initial configuration, of the lengths `measured` (measure(element)).
  void add(const ConfigurationElement& element, const MeasuredElement& measured);
  void add(const ConfigurationElement& element) { add(element, measure(element)); }
  // Encodes the element `id` holding the UserPermission of `email` with `permissions` in their order under
  // `authentication_method_id` as the next element, written straight from the parts of the permissions; `length` is
  // the UserPermission's (user_permission_length).
  void add_user_permission(std::string_view id, std::string_view email, std::span<const PermissionParts> permissions,
                           std::string_view authentication_method_id, std::size_t length);
  void add_user_permission(std::string_view id, std::string_view email, std::span<const PermissionParts> permissions,
                           std::string_view authentication_method_id) {
    add_user_permission(id, email, permissions, authentication_method_id,
                        user_permission_length(email, permissions, authentication_method_id));
  }
  // Puts the head in front of the elements and cuts the storage to the encoding; adds nothing after it. Returns the
  // size of the elements written, the `elements_size` to expect of a room like it.
  std::size_t finish();

  // The lengths of `element` as `add` writes it.
  static MeasuredElement measure(const ConfigurationElement& element);
  // What an element of `length` bytes adds to the elements' size: its key, its length and itself.
  static std::size_t added_size(std::size_t length);
  // The length of the element whose id is `id_size` bytes long holding a UserPermission of `length` bytes.
  static std::size_t user_permission_element_length(std::size_t id_size, std::size_t length);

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
