#include "tessel/messages/field_writing.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessel::messages::fields {
namespace {

// Every length a copy takes its own way for (none, up to 3, 4 to 7, 8 to 15, 16 to 32, more) and the lengths where
// one way gives over to the next: exactly the bytes, and nothing around them touched.
TEST(FieldWriting, WritesRawBytesOfEveryLength) {
  for (std::size_t size = 0; size <= 40; ++size) {
    SCOPED_TRACE(size);
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
    std::string out(size + 2, '#');
    EXPECT_EQ(write_raw(out.data() + 1, bytes), out.data() + 1 + size);
    EXPECT_EQ(out, "#" + bytes + "#");
  }
}

}  // namespace
}  // namespace tessel::messages::fields
