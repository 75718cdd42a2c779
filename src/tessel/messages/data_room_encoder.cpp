#include "tessel/messages/data_room_encoder.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <optional>

#include "tessel/messages/element_writing.hpp"
#include "tessel/messages/field_writing.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/util/prefault.hpp"
#include "tessel/util/size_hint.hpp"

namespace tessel::messages {
namespace {

constexpr std::uint64_t elements_key =
    proto::key_of(proto::number_of<&DataRoomConfiguration::elements>, proto::WireType::LengthDelimited);
constexpr std::uint64_t configuration_key =
    proto::key_of(proto::number_of<&DataRoom::initial_configuration>, proto::WireType::LengthDelimited);
// The lengths in the header are known only at the end. Room is first kept for the size they have from 16 KiB on,
// and made larger whenever the elements pass the most that it fits, which moves only the elements written until
// then: a room of up to 2 MiB moves none of them, a larger one about 2 MiB, a smaller one all (at most 16 KiB) at the
// end.
constexpr std::size_t first_expected_size = std::size_t{16} << 10;
// The storage doubles up to 128 KiB, then takes 64 MiB at once: an allocation that large is mapped, not carved from
// the heap, so the room not yet written costs no memory, growing it further need not copy the bytes, and the smaller
// storages it replaced leave little behind.
constexpr std::size_t doubling_limit = std::size_t{128} << 10;
constexpr std::size_t mapped_capacity = std::size_t{64} << 20;

// A storage whose doubling would pass the doubling limit while its bytes fit in this grows to this instead: still
// below glibc's first mapping threshold (128 KiB), with room for what the storage's owner puts in front (a Python
// bytes object's header), so that a room a little larger than expected (a data science room of a few more tables
// than the last) grows in the heap instead of into the mapped block, whose pages are faulted in ahead.
constexpr std::size_t heap_block_limit = std::size_t{120} << 10;

// A storage larger than the doubling limit has its pages faulted in this far ahead of the writing, in one call each
// time, which costs several times less than a fault at every page's first write (each about as much as encoding 2 kB).
constexpr std::size_t populate_step = std::size_t{256} << 10;

constexpr std::uint32_t id_field = proto::number_of<&ConfigurationElement::id>;
constexpr std::uint32_t user_permission_member =
    proto::member_number_of<&ConfigurationElement::element, UserPermission>;

}  // namespace

DataRoomEncoder::DataRoomEncoder(proto::Storage& storage, const DataRoom& head, std::size_t elements_size)
    : storage_(storage), head_(proto::encode(head)) {
  assert(!head.initial_configuration);
  header_ = header_size(first_expected_size);
  size_ = header_;
  const std::size_t least = std::max<std::size_t>(4096, 2 * header_);
  // Room for the expected elements and for their header at its largest while they are written.
  const std::size_t expected = header_size(std::max(first_expected_size, elements_size)) + elements_size;
  capacity_ = std::max(least, expected);
  util::try_reserve([&] { data_ = storage_.resize(capacity_); });
  if (data_ == nullptr) {
    capacity_ = least;
    data_ = storage_.resize(capacity_);
  }
  // A room of the expected size fills it: its whole huge pages fault in at once, each for several times less than its
  // pages one by one (a 5,000-table room has some 2,300 pages, mostly in four huge ones).
  if (expected > doubling_limit && capacity_ >= expected) {
    huge_ = expected;
    util::advise_huge_pages(data_, data_ + huge_);
  }
  reserve_header(header_);
}

void DataRoomEncoder::end_huge_pages() {
  if (huge_ == 0) return;
  util::end_huge_page_advice(data_, data_ + huge_);
  huge_ = 0;
}

std::size_t DataRoomEncoder::header_size(std::size_t elements) const {
  const std::size_t configuration = proto::varint_size(configuration_key) + proto::varint_size(elements);
  const std::size_t body = head_.size() + configuration + elements;
  return proto::varint_size(body) + head_.size() + configuration;
}

void DataRoomEncoder::reserve_header(std::size_t header) {
  const std::size_t elements = size_ - header_;
  if (header != header_) {
    if (header > header_) extend(header - header_);
    std::memmove(data_ + header, data_ + header_, elements);
    header_ = header;
    size_ = header + elements;
  }
  // The header grows with the elements: the most that fit is found by halving the range.
  std::size_t fitting = elements;
  std::size_t too_many = std::size_t{1} << 62;
  while (too_many - fitting > 1) {
    const std::size_t middle = fitting + (too_many - fitting) / 2;
    (header_size(middle) <= header ? fitting : too_many) = middle;
  }
  fitting_size_ = fitting;
}

void DataRoomEncoder::grow(std::size_t count) {
  const std::size_t needed = size_ + count;
  capacity_ = std::max(2 * capacity_, needed);
  if (capacity_ > doubling_limit)
    capacity_ = needed <= heap_block_limit ? heap_block_limit : std::max(capacity_, mapped_capacity);
  end_huge_pages();
  data_ = storage_.resize(capacity_);
  // The storage may have moved: only the bytes copied are known to be in.
  populated_ = size_;
}

void DataRoomEncoder::populate_ahead(std::size_t end) {
  const std::size_t from = populated_;
  if (capacity_ <= doubling_limit) {
    populated_ = capacity_;
    return;
  }
  populated_ = std::min(capacity_, end + populate_step);
  util::prefault(data_ + from, data_ + populated_);
}

DataRoomEncoder::MeasuredElement DataRoomEncoder::measure(const ConfigurationElement& element) {
  const std::optional<DirectElementLengths> direct = direct_element_lengths(element);
  return {.direct = direct, .length = direct ? direct->element : proto::encoded_length(element)};
}

std::size_t DataRoomEncoder::added_size(std::size_t length) {
  return proto::varint_size(elements_key) + proto::varint_size(length) + length;
}

std::size_t DataRoomEncoder::user_permission_element_length(std::size_t id_size, std::size_t length) {
  return fields::string_size(id_field, id_size) + fields::delimited_size(user_permission_member, length);
}

char* DataRoomEncoder::start_element(std::size_t length) {
  const std::size_t count = added_size(length);
  const std::size_t elements = size_ - header_ + count;
  if (elements > fitting_size_) reserve_header(header_size(elements));
  return proto::write_varint(proto::write_varint(extend(count), elements_key), length);
}

void DataRoomEncoder::add(const ConfigurationElement& element, const MeasuredElement& measured) {
  char* out = start_element(measured.length);
  if (measured.direct) {
    [[maybe_unused]] const char* end = write_element_directly(out, element, *measured.direct);
    assert(end == out + measured.length);
  } else {
    proto::detail::write_body_before(out + measured.length, element);
  }
}

char* DataRoomEncoder::start_user_permission(std::string_view id, std::size_t length) {
  char* out = fields::write_string(start_element(user_permission_element_length(id.size(), length)), id_field, id);
  return fields::write_delimited_head(out, user_permission_member, length);
}

void DataRoomEncoder::add_user_permission(std::string_view id, std::string_view email,
                                          std::span<const PermissionParts> permissions,
                                          std::string_view authentication_method_id, std::size_t length) {
  char* out = start_user_permission(id, length);
  [[maybe_unused]] const char* end = write_user_permission(out, email, permissions, authentication_method_id);
  assert(end == out + length);
}

std::size_t DataRoomEncoder::finish() {
  const std::size_t elements = size_ - header_;
  reserve_header(header_size(elements));
  const std::size_t body =
      head_.size() + proto::varint_size(configuration_key) + proto::varint_size(elements) + elements;
  char* out = proto::write_varint(data_, body);
  out = std::copy(head_.begin(), head_.end(), out);
  out = proto::write_varint(proto::write_varint(out, configuration_key), elements);
  assert(out == data_ + header_);
  end_huge_pages();
  data_ = storage_.resize(size_);
  capacity_ = size_;
  return elements;
}

}  // namespace tessel::messages
