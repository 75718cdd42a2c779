#include "tessel/util/sha256.hpp"

#include "tessel/error.hpp"

// SHA-256's own functions rather than EVP's: EVP reaches libcrypto's library initialisation,
// whose clean-up pulls in the compression methods, and with them the zlib and zstd that the
// module would then need at run time. Deprecated in OpenSSL 3.0, they are declared without the
// warning for the 1.1.1 API.
#define OPENSSL_API_COMPAT 10101
#include <openssl/sha.h>

#include <utility>

namespace tessel::util {

namespace {

void check(int result) {
  if (result != 1) throw Error("SHA-256 digest failed");
}

}  // namespace

std::string sha256(std::string_view bytes) {
  std::string digest(sha256_size, '\0');
  SHA256_CTX context;
  check(SHA256_Init(&context));
  check(SHA256_Update(&context, bytes.data(), bytes.size()));
  check(SHA256_Final(reinterpret_cast<unsigned char*>(digest.data()), &context));
  return digest;
}

struct Sha256Stream::Context {
  SHA256_CTX sha;
};

Sha256Stream::Sha256Stream() : context_(new Context) {
  if (SHA256_Init(&context_->sha) != 1) {
    delete context_;
    throw Error("SHA-256 digest failed");
  }
}

Sha256Stream::Sha256Stream(const Sha256Stream& other) : context_(new Context(*other.context_)) {}

Sha256Stream& Sha256Stream::operator=(const Sha256Stream& other) {
  *context_ = *other.context_;
  return *this;
}

Sha256Stream::Sha256Stream(Sha256Stream&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

Sha256Stream& Sha256Stream::operator=(Sha256Stream&& other) noexcept {
  std::swap(context_, other.context_);
  return *this;
}

Sha256Stream::~Sha256Stream() { delete context_; }

void Sha256Stream::append(std::string_view bytes) { check(SHA256_Update(&context_->sha, bytes.data(), bytes.size())); }

std::string Sha256Stream::digest() const {
  SHA256_CTX rest = context_->sha;
  std::string digest(sha256_size, '\0');
  check(SHA256_Final(reinterpret_cast<unsigned char*>(digest.data()), &rest));
  return digest;
}

}  // namespace tessel::util
