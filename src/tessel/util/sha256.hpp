#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessel::util {

inline constexpr std::size_t sha256_size = 32;

// The SHA-256 digest of `bytes`: 32 raw bytes.
std::string sha256(std::string_view bytes);

// A SHA-256 digest over bytes given piece by piece. A copy goes on from the same point on
// its own, so the digests of a growing input (a, a+b, a+b+c, ...) cost each piece once.
class Sha256Stream {
 public:
  Sha256Stream();
  Sha256Stream(const Sha256Stream& other);
  Sha256Stream& operator=(const Sha256Stream& other);
  Sha256Stream(Sha256Stream&& other) noexcept;
  Sha256Stream& operator=(Sha256Stream&& other) noexcept;
  ~Sha256Stream();

  void append(std::string_view bytes);
  // The digest of everything appended so far (32 raw bytes); the stream can go on.
  std::string digest() const;

  // Streams that give the same digest.
  bool operator==(const Sha256Stream& other) const { return digest() == other.digest(); }

 private:
  struct Context;
  Context* context_;
};

}  // namespace tessel::util
