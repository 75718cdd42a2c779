#pragma once

#include <cstddef>
#include <string>

#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/proto/storage.hpp"

namespace tessel::messages {

// Writes the length-delimited encoding of a DataRoom into storage while the elements of its initial configuration
// are still being made, each as it comes, so that they need never be held all at once. The bytes are exactly
// proto::encode_length_delimited of the room with every added element in its initial configuration.
class DataRoomEncoder {
 public:
  // `head` is the room without its initial configuration (which must be empty): the fields written before it.
  DataRoomEncoder(proto::Storage& storage, const DataRoom& head);
  DataRoomEncoder(const DataRoomEncoder&) = delete;
  DataRoomEncoder& operator=(const DataRoomEncoder&) = delete;

  // Encodes `element` as the next element of the initial configuration.
  void add(const ConfigurationElement& element);
  // Puts the head in front of the elements and cuts the storage to the encoding; adds nothing after it.
  void finish();

 private:
  // Room for `count` more bytes after those written.
  char* extend(std::size_t count);

  proto::Storage& storage_;
  std::string head_;            // the encoded fields of the head
  std::size_t elements_start_;  // where the first element goes: after room for the head
  char* data_ = nullptr;        // the storage's start
  std::size_t size_ = 0;        // the bytes written (room for the head included)
  std::size_t capacity_ = 0;    // the storage's length
};

}  // namespace tessel::messages
