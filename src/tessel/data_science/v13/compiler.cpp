/*
 * Explicitly instantiates the engine's compiler for version 13 over its traits.
 */
#include "tessel/data_science/shared/engine/version_compiler.hpp"
#include "tessel/data_science/v13/traits.hpp"

template struct tessel::data_science::VersionCompiler<13>;
