#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/error.hpp"
#include "tessel/json/error.hpp"
#include "tessel/messages/gcg_request.hpp"
#include "tessel/proto/codec.hpp"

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

// The first line of `input` as a request, the rest as the caller's authentication and as the
// driver's response: both operations give a result or fail with a library error, and a
// compiled request decodes again as one driver request.
template <class Compile, class Decompile>
void check_media_request(std::string_view input, Compile compile, Decompile decompile) {
  const std::size_t line_end = input.find('\n');
  const std::string_view request = input.substr(0, line_end);
  const std::string_view bytes = line_end == std::string_view::npos ? std::string_view{} : input.substr(line_end + 1);
  try {
    const std::string compiled = compile(request, bytes);
    const auto decoded = proto::decode_length_delimited<messages::GcgRequest>(compiled);
    if (proto::encode_length_delimited(decoded) != compiled) std::abort();
  } catch (const Error&) {
  }
  try {
    decompile(request, bytes);
  } catch (const Error&) {
  }
}

}  // namespace tessel::fuzz
