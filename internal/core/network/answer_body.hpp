#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How the body of one answer is held while it arrives: room reserved once from
// the announced length, then growth by a quarter at a time, so that the buffer
// never holds much more than the body (std::string's own growth doubles it,
// which near the bound of an export means a gigabyte of slack).
namespace vexlat::network {

// What an announced length may make us reserve up front: a lying server then
// costs address space, while memory in use grows only with what it really sends.
inline constexpr std::size_t MaxBodyReserve = std::size_t{128} << 20;

// The room to reserve before the first byte: the announced length up to
// MaxBodyReserve when the body comes as is; nothing without a length (-1), or
// when a content encoding makes it the length of the encoded bytes.
std::size_t InitialBodyReserve(std::int64_t contentLength, bool contentEncoded);

// The capacity a body of `capacity` grows to so that `needed` bytes fit: a
// quarter more (64 KiB at least, maxBody at most), or `needed` when that is more.
std::size_t GrownCapacity(std::size_t capacity, std::size_t needed, std::size_t maxBody);

// Appends `data` to `body`, growing it as GrownCapacity says. The caller has
// checked that the result stays within maxBody. Throws std::bad_alloc.
void AppendToBody(std::string& body, std::string_view data, std::size_t maxBody);

}  // namespace vexlat::network
