// Encoding and decoding a large DataRoom (into views and into the message structs), next to a memcpy of the same
// number of bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/codec_rates.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/proto/codec.hpp"

namespace {

using namespace tessel::messages;

// 4000 elements: branches with 4 KiB of config and a few dependencies, leaves, user
// permissions and one attestation specification.
DataRoom large_room() {
  DataRoom room{.id = "room", .name = "Large room", .description = "benchmark"};
  // The protocol has to hold a value before the next line reaches through it.
  room.governance_protocol = GovernanceProtocol{};
  room.governance_protocol->policy = StaticDataRoomPolicy{};
  // Refers into the configuration just emplaced; emplacing or resetting it again would leave the
  // reference dangling.
  auto& elements = room.initial_configuration.emplace().elements;
  ConfigurationElement enclave{.id = "enclave"};
  AttestationSpecification spec;
  spec.attestation_specification =
      AttestationSpecificationIntelDcap{.mrenclave = std::string(32, 'm'), .dcap_root_ca_der = std::string(600, 'c')};
  enclave.element = spec;
  // This element comes on top of the 4000 of the loop. The branches name it by its id, "enclave".
  elements.push_back(enclave);
  for (int i = 0; i < 4000; ++i) {
    const std::string name = "node_" + std::to_string(i);
    ConfigurationElement element{.id = name};
    // Of every four elements one is a leaf, two are branches and one is a user: 1000, 2000 and
    // 1000 in all.
    if (i % 4 == 0) {
      ComputeNode leaf{.node_name = name};
      leaf.node = ComputeNodeLeaf{true};
      element.element = leaf;
    } else if (i % 4 == 3) {
      UserPermission user{.email = "user" + std::to_string(i) + "@example.org",
                          .authentication_method_id = "authentication_method"};
      for (int k = 0; k < 6; ++k) {
        Permission p;
        p.permission = ExecuteComputePermission{"node_" + std::to_string(k)};
        user.permissions.push_back(p);
      }
      element.element = user;
    } else {
      ComputeNode branch{.node_name = name};
      // The cast keeps the low byte of i, so element 257 is filled with byte 1. The 2000 configs
      // take 8,192,000 bytes, the bulk of the encoding. The dependencies are multiples of 4 and
      // therefore leaves.
      branch.node = ComputeNodeBranch{.config = std::string(4096, static_cast<char>(i)),
                                      .dependencies = {"node_0", "node_4", "node_8"},
                                      .protocol = ComputeNodeProtocol{1},
                                      .attestation_specification_id = "enclave"};
      element.element = branch;
    }
    elements.push_back(element);
  }
  return room;
}

const DataRoom& room() {
  // Built on first use and then shared by Encode and encoded_room().
  static const DataRoom value = large_room();
  return value;
}

const std::string& encoded_room() {
  static const std::string bytes = tessel::proto::encode_length_delimited(room());
  return bytes;
}

// The room is built while the arguments are evaluated, before the timed loop begins.
void Encode(benchmark::State& state) { bench::encode_rate(state, room()); }
BENCHMARK(Encode)->Unit(benchmark::kMillisecond);

// Likewise, the first call of encoded_room() builds and encodes the room outside the timing.
void Decode(benchmark::State& state) { bench::decode_rate<DataRoom>(state, encoded_room()); }
BENCHMARK(Decode)->Unit(benchmark::kMillisecond);

void OwningDecode(benchmark::State& state) { bench::owning_decode_rate<DataRoom>(state, encoded_room()); }
BENCHMARK(OwningDecode)->Unit(benchmark::kMillisecond);

// Copies the same bytes that the decodes read, so the rates compare directly.
void Memcpy(benchmark::State& state) { bench::memcpy_rate(state, encoded_room()); }
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace
