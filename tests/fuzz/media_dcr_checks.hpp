#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/error.hpp"
#include "tessel/json/error.hpp"

// The checks that the fuzz targets of the media DCR families make alike. A family is a
// traits type with its documents (`Dcr`, `Create`), `latest` compute version and the
// operations `read`, `write`, `upgrade`, `read_create`, `create` and `create_built(version)`.
namespace tessel::fuzz {

// A DCR that reads is written, read again and written again to the same text; one with a known
// compute upgrades to the latest version, and the upgraded DCR is its own upgrade.
template <class Family>
void check_media_dcr(std::string_view text) {
  typename Family::Dcr dcr;
  try {
    dcr = Family::read(text);
  } catch (const json::ReadError&) {
    return;
  }
  const std::string written = Family::write(dcr);
  if (Family::write(Family::read(written)) != written) std::abort();
  const bool known = dcr.inner().compute.known.has_value();
  typename Family::Dcr latest;
  try {
    latest = Family::upgrade(std::move(dcr));
  } catch (const CompileError&) {
    if (known) std::abort();
    return;
  }
  if (!known || latest.inner().compute.known->version() != Family::latest) std::abort();
  const std::string upgraded = Family::write(latest);
  if (Family::write(Family::upgrade(Family::read(upgraded))) != upgraded) std::abort();
}

// A creation input that reads creates a DCR of its version that reads back, unless the
// version's create step is not built.
template <class Family>
void check_media_creation_input(std::string_view text) {
  typename Family::Create input;
  try {
    input = Family::read_create(text);
  } catch (const json::ReadError&) {
    return;
  }
  const int version = input.version();
  typename Family::Dcr created;
  try {
    created = Family::create(std::move(input));
  } catch (const CompileError&) {
    if (Family::create_built(version)) std::abort();
    return;
  }
  if (created.inner().compute.known->version() != version) std::abort();
  const std::string written = Family::write(created);
  if (Family::write(Family::read(written)) != written) std::abort();
}

}  // namespace tessel::fuzz
