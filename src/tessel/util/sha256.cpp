#include "tessel/util/sha256.hpp"

#include "tessel/error.hpp"

#include <openssl/evp.h>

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

}  // namespace tessel::util
