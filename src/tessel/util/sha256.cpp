#include "tessel/util/sha256.hpp"

#include "tessel/error.hpp"

#include <openssl/evp.h>

#include <utility>

namespace tessel::util {

std::string sha256(std::string_view bytes) {
  std::string digest(sha256_size, '\0');
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(digest.data()), &length, EVP_sha256(),
                 nullptr) != 1 ||
      length != sha256_size) {
    throw Error("SHA-256 digest failed");
  }
  return digest;
}

struct Sha256Stream::Context {
  EVP_MD_CTX* evp = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(evp); }
};

namespace {

void check(int result) {
  if (result != 1) throw Error("SHA-256 digest failed");
}

}  // namespace

Sha256Stream::Sha256Stream() : context_(new Context) {
  if (context_->evp == nullptr || EVP_DigestInit_ex(context_->evp, EVP_sha256(), nullptr) != 1) {
    delete context_;
    throw Error("SHA-256 digest failed");
  }
}

Sha256Stream::Sha256Stream(const Sha256Stream& other) : context_(new Context) {
  if (context_->evp == nullptr || EVP_MD_CTX_copy_ex(context_->evp, other.context_->evp) != 1) {
    delete context_;
    throw Error("SHA-256 digest failed");
  }
}

Sha256Stream& Sha256Stream::operator=(const Sha256Stream& other) {
  if (this != &other) check(EVP_MD_CTX_copy_ex(context_->evp, other.context_->evp));
  return *this;
}

Sha256Stream::Sha256Stream(Sha256Stream&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

Sha256Stream& Sha256Stream::operator=(Sha256Stream&& other) noexcept {
  std::swap(context_, other.context_);
  return *this;
}

Sha256Stream::~Sha256Stream() { delete context_; }

void Sha256Stream::append(std::string_view bytes) {
  check(EVP_DigestUpdate(context_->evp, bytes.data(), bytes.size()));
}

std::string Sha256Stream::digest() const {
  Sha256Stream rest(*this);
  std::string digest(sha256_size, '\0');
  unsigned int length = 0;
  check(EVP_DigestFinal_ex(rest.context_->evp, reinterpret_cast<unsigned char*>(digest.data()), &length));
  if (length != sha256_size) throw Error("SHA-256 digest failed");
  return digest;
}

}  // namespace tessel::util
