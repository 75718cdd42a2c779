#pragma once

#include <vector>

#include "tessel/data_science/shared/compile_context.hpp"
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
  CompileContext<V> context;  // after the commit
};

template <int V>
struct CompiledDataRoom {
  messages::DataRoom data_room;
  std::vector<messages::ConfigurationCommit> commits;  // one per commit of an interactive room, in order
  CompileContext<V> context;                           // after the configuration and every commit
};

}  // namespace tessel::data_science
