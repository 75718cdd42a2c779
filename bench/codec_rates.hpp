// The three timings a message benchmark compares, each in bytes per second of the encoding:
// encoding a message, decoding its encoding and copying the same bytes into a fresh buffer.
// Decoding also reports its allocations per decode. Include this header in one translation
// unit of a benchmark binary (allocation_count.hpp replaces operator new).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bench/allocation_count.hpp"
#include "tessel/proto/codec.hpp"

namespace bench {

inline void set_rate(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

template <class M>
void encode_rate(benchmark::State& state, const M& message) {
  std::size_t size = 0;
  for (auto _ : state) {
    std::string bytes = tessel::proto::encode_length_delimited(message);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  set_rate(state, size);
}

template <class M>
void decode_rate(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    M decoded = tessel::proto::decode_length_delimited<M>(bytes);
    benchmark::DoNotOptimize(&decoded);
  }
  set_rate(state, bytes.size());
  state.counters["allocations"] = static_cast<double>(allocations_of([&] {
    M decoded = tessel::proto::decode_length_delimited<M>(bytes);
    benchmark::DoNotOptimize(&decoded);
  }));
}

// The physical limit.
inline void memcpy_rate(benchmark::State& state, const std::string& source) {
  for (auto _ : state) {
    std::string copy;
    copy.resize_and_overwrite(source.size(), [&](char* data, std::size_t size) {
      std::memcpy(data, source.data(), size);
      return size;
    });
    benchmark::DoNotOptimize(copy.data());
  }
  set_rate(state, source.size());
}

}  // namespace bench
