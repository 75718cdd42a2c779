#include "tessel/messages/data_room_encoder.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "tessel/proto/codec.hpp"

namespace tessel::messages {
namespace {

constexpr std::uint64_t elements_key = proto::key_of(1, proto::WireType::LengthDelimited);       // in the configuration
constexpr std::uint64_t configuration_key = proto::key_of(5, proto::WireType::LengthDelimited);  // in the room
// The head ends in two lengths known only at the end: room is left for the size they have from 2 MiB to 256 MiB,
// where moving the elements to fit them would cost the most. Other sizes move them once, in finish().
constexpr std::size_t guessed_length_size = 4;
// The storage doubles up to 128 KiB, then takes 64 MiB at once: an allocation that large is mapped, not carved from
// the heap, so the room not yet written costs no memory, growing it further need not copy the bytes, and the smaller
// storages it replaced leave little behind.
constexpr std::size_t doubling_limit = std::size_t{128} << 10;
constexpr std::size_t mapped_capacity = std::size_t{64} << 20;

}  // namespace

DataRoomEncoder::DataRoomEncoder(proto::Storage& storage, const DataRoom& head)
    : storage_(storage),
      head_(proto::encode(head)),
      elements_start_(guessed_length_size + head_.size() + proto::varint_size(configuration_key) +
                      guessed_length_size) {
  assert(!head.initial_configuration);
  size_ = elements_start_;
  capacity_ = std::max<std::size_t>(4096, 2 * elements_start_);
  data_ = storage_.resize(capacity_);
}

char* DataRoomEncoder::extend(std::size_t count) {
  if (count > capacity_ - size_) {
    capacity_ = std::max(2 * capacity_, size_ + count);
    if (capacity_ > doubling_limit) capacity_ = std::max(capacity_, mapped_capacity);
    data_ = storage_.resize(capacity_);
  }
  char* start = data_ + size_;
  size_ += count;
  return start;
}

void DataRoomEncoder::add(const ConfigurationElement& element) {
  const std::size_t length = proto::encoded_length(element);
  char* out = extend(proto::varint_size(elements_key) + proto::varint_size(length) + length);
  out = proto::write_varint(proto::write_varint(out, elements_key), length);
  proto::detail::write_body_before(out + length, element);
}

void DataRoomEncoder::finish() {
  const std::size_t elements = size_ - elements_start_;
  const std::size_t configuration_size = elements;  // the configuration holds the elements alone
  const std::size_t body = head_.size() + proto::varint_size(configuration_key) +
                           proto::varint_size(configuration_size) + configuration_size;
  const std::size_t header = proto::varint_size(body) + body - elements;
  if (header != elements_start_) {
    if (header > elements_start_) extend(header - elements_start_);
    std::memmove(data_ + header, data_ + elements_start_, elements);
  }
  char* out = proto::write_varint(data_, body);
  out = std::copy(head_.begin(), head_.end(), out);
  proto::write_varint(proto::write_varint(out, configuration_key), configuration_size);
  size_ = header + elements;
  data_ = storage_.resize(size_);
  capacity_ = size_;
}

}  // namespace tessel::messages
