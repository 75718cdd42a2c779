#include "tessel/util/sha256.hpp"

#include "tessel/util/hex.hpp"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(tessel::util::hex_encode(digest), c.digest_hex) << c.input.substr(0, 60);
  }
}

}  // namespace
