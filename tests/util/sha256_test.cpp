/*
 * Ties the one-shot SHA-256 function to fixed hex digests, then uses that function as the
 * reference for the incremental stream. The stream test shows only that the two agree; the fixed
 * digests are what anchor both to the algorithm.
 */
#include "tessel/util/sha256.hpp"

#include "tessel/util/hex.hpp"

#include <gtest/gtest.h>

namespace {

// The 56-byte input is one whose padding spills over: 56 bytes, the marker byte and the 8-byte
// length make 65, one more than a 64-byte block holds.
TEST(Sha256, KnownDigests) {
  struct Case {
    std::string input;
    std::string digest_hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    const std::string digest = tessel::util::sha256(c.input);
    EXPECT_EQ(digest.size(), tessel::util::sha256_size);
    // Only the first 60 characters label a failure, which keeps the million-letter input out of
    // the log.
    EXPECT_EQ(tessel::util::hex_encode(digest), c.digest_hex) << c.input.substr(0, 60);
  }
}

// A stream's digest at each step is the one-shot digest of everything appended so far; a
// copy, an assigned and a moved stream each go on from the point they were taken at.
TEST(Sha256Stream, DigestsOfAGrowingInput) {
  // The total grows through 0, 3, 56 and 256 bytes, so it ends both inside a block and exactly on
  // a block boundary.
  const std::string pieces[] = {"", "abc", "dbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                std::string(200, 'x')};
  tessel::util::Sha256Stream stream;
  std::string so_far;
  std::vector<tessel::util::Sha256Stream> taken;
  for (const std::string& piece : pieces) {
    stream.append(piece);
    so_far += piece;
    EXPECT_EQ(stream.digest(), tessel::util::sha256(so_far));
    // Asking for a digest must not finish the stream: a second call gives the same bytes and later
    // pieces can still be appended.
    EXPECT_EQ(stream.digest(), stream.digest());
    taken.push_back(stream);
  }
  tessel::util::Sha256Stream assigned;
  assigned = taken[1];
  // `taken[1]` is not read after this move; the checks below use only elements 0 and 2.
  tessel::util::Sha256Stream moved = std::move(taken[1]);
  assigned.append("!");
  moved.append("?");
  EXPECT_EQ(assigned.digest(), tessel::util::sha256("abc!"));
  EXPECT_EQ(moved.digest(), tessel::util::sha256("abc?"));
  EXPECT_EQ(taken[2].digest(), tessel::util::sha256(pieces[1] + pieces[2]));
  // Appending an empty piece leaves a stream equal to a new one.
  EXPECT_EQ(taken[0], tessel::util::Sha256Stream());
  EXPECT_FALSE(taken[0] == taken[2]);
}

}  // namespace
