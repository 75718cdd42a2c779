#include <string>

#include <gtest/gtest.h>

#include "tessel/json/string_scan.hpp"

namespace tessel::test {
namespace {

// Against a byte-by-byte reading: every kind of stop at every position of runs that span the
// sixteen- and eight-byte steps and the short tail, with a byte of 0x80 or above before, at
// or after the stop.
TEST(StringScan, PlainRunMatchesBytewiseReading) {
  const char stops[] = {'"', '\\', '\x00', '\x1f', '\n'};
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t stop_at = 0; stop_at <= length; ++stop_at) {
      for (const char stop : stops) {
        for (int high_at : {-1, 0, 5, 7, 15, 16, 33}) {
          std::string text(length, 'a');
          if (high_at >= 0 && static_cast<std::size_t>(high_at) < length) text[high_at] = '\xc3';
          if (stop_at < length) text[stop_at] = stop;
          std::size_t expected = 0;
          bool expected_non_ascii = false;
          for (; expected < length; ++expected) {
            const auto byte = static_cast<unsigned char>(text[expected]);
            if (byte < 0x20 || byte == '"' || byte == '\\') break;
            expected_non_ascii = expected_non_ascii || byte >= 0x80;
          }
          SCOPED_TRACE(::testing::Message()
                       << "length " << length << ", stop at " << stop_at << ", high at " << high_at);
          bool non_ascii = false;
          EXPECT_EQ(json::plain_run(text.data(), text.data() + length, non_ascii), expected);
          EXPECT_EQ(non_ascii, expected_non_ascii);
        }
      }
    }
  }
}

#if defined(__SSE2__)
// The one-block string: taken only when a quote ends it within sixteen bytes with neither a
// high byte nor another stop before the quote, and sixteen bytes of the text follow its start.
TEST(StringScan, ShortPlainStringIsTakenOnlyWhenOneBlockShowsItWhole) {
  const char stops[] = {'"', '\\', '\x00', '\x1f'};
  for (std::size_t available = 14; available <= 20; ++available) {
    for (std::size_t stop_at = 0; stop_at < available; ++stop_at) {
      for (const char stop : stops) {
        for (int high_at : {-1, 0, 7, 15}) {
          std::string text(available, 'a');
          if (high_at >= 0 && static_cast<std::size_t>(high_at) < available) text[high_at] = '\xc3';
          text[stop_at] = stop;
          const bool high_before = high_at >= 0 && static_cast<std::size_t>(high_at) < stop_at;
          const int expected =
              available >= 16 && stop_at < 16 && stop == '"' && !high_before ? static_cast<int>(stop_at) : -1;
          SCOPED_TRACE(::testing::Message()
                       << "available " << available << ", stop at " << stop_at << ", high at " << high_at);
          EXPECT_EQ(json::scan::short_plain_string(text.data(), text.data() + available), expected);
        }
      }
    }
  }
}
#endif

}  // namespace
}  // namespace tessel::test
