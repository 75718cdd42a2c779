#pragma once

#include <cstddef>
#include <vector>

#include "tessel/proto/storage.hpp"

// Storage in a string that records the sizes it is made, in order: how an encoder sized and grew it.
namespace tessel::test {

struct RecordedStorage final : proto::Storage {
  char* resize(std::size_t size) override {
    sizes.push_back(size);
    return inner.resize(size);
  }

  proto::StringStorage inner;
  std::vector<std::size_t> sizes;
};

}  // namespace tessel::test
