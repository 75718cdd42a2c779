#pragma once

#include <string>
#include <vector>

#include "tessel/data_science/history/compile_context.hpp"
#include "tessel/messages/configuration_commit.hpp"
#include "tessel/messages/data_room.hpp"

// What the compilers of document version V produce.
namespace tessel::data_science {

template <int V>
struct CompiledConfiguration {
  messages::DataRoom data_room;
  CompileContext<V> context;
};

template <int V>
struct CompiledCommit {
  messages::ConfigurationCommit configuration_commit;
  std::string encoded;        // its length-delimited encoding, made once for both its history pin and the output
  CompileContext<V> context;  // after the commit
};

template <int V>
struct CompiledDataRoom {
  messages::DataRoom data_room;
  std::vector<messages::ConfigurationCommit> commits;  // one per commit of an interactive room, in order
  std::vector<std::string> encoded_commits;            // the length-delimited encoding of each of them
  CompileContext<V> context;                           // after the configuration and every commit
};

// What a compile that writes the DataRoom into storage of its caller's yields besides those bytes.
template <int V>
struct EncodedDataRoom {
  std::vector<std::string> encoded_commits;  // the length-delimited encoding of each commit, in order
  CompileContext<V> context;                 // after the configuration and every commit
};

}  // namespace tessel::data_science
