// Builders of small movie files byte by byte, and a walker that reads a box
// tree back without the library's own reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace vistest {

using Bytes = std::vector<uint8_t>;

inline Bytes U16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
inline Bytes U32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
inline Bytes U64(uint64_t v) {
  Bytes b;
  for (int i = 7; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
  return b;
}
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline Bytes Zeros(size_t n) { return Bytes(n, 0); }
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A box with a 32-bit size field.
inline Bytes Box(const char* name, const Bytes& content) {
  return Cat({U32(uint32_t(8 + content.size())), Bytes(name, name + 4), content});
}
// A box with the size field 1 and a 64-bit size.
inline Bytes Box64(const char* name, const Bytes& content) {
  return Cat({U32(1), Bytes(name, name + 4), U64(16 + content.size()), content});
}
inline Bytes Hdlr(const char* type) {
  return Box("hdlr", Cat({U32(0), U32(0), Bytes(type, type + 4), Zeros(12), Text("handler"), Zeros(1)}));
}
inline Bytes Stco(const std::vector<uint32_t>& offsets) {
  Bytes b = Cat({U32(0), U32(uint32_t(offsets.size()))});
  for (uint32_t o : offsets) b = Cat({b, U32(o)});
  return Box("stco", b);
}
inline Bytes Co64(const std::vector<uint64_t>& offsets) {
  Bytes b = Cat({U32(0), U32(uint32_t(offsets.size()))});
  for (uint64_t o : offsets) b = Cat({b, U64(o)});
  return Box("co64", b);
}
// A sound sample description of a version, whose prefix is the fixed fields
// of that version, followed by child boxes.
inline Bytes SoundDescription(const char* name, uint16_t version, const Bytes& children) {
  const size_t prefix = version == 0 ? 28 : version == 1 ? 44 : 64;
  Bytes fields = Cat({Zeros(6), U16(1), U16(version), Zeros(prefix - 10)});
  return Box(name, Cat({fields, children}));
}
// A track: handler type, sample descriptions, chunk offset table, and any
// further boxes of the track.
inline Bytes Trak(const char* handler, const Bytes& descriptions, const Bytes& offsets,
                  const Bytes& extra = Bytes()) {
  const Bytes stsd = Box("stsd", Cat({U32(0), U32(1), descriptions}));
  const Bytes stbl = Box("stbl", Cat({stsd, Box("stts", Zeros(8)), offsets}));
  const Bytes minf = Box("minf", Cat({Box("vmhd", Zeros(12)), stbl}));
  const Bytes mdia = Box("mdia", Cat({Box("mdhd", Zeros(24)), Hdlr(handler), minf}));
  return Box("trak", Cat({Box("tkhd", Zeros(84)), mdia, extra}));
}
// depth "moov" boxes, each the only content of the one around it, with
// inner as the content of the deepest.
inline Bytes NestedMoov(size_t depth, const Bytes& inner = Bytes()) {
  Bytes b;
  b.reserve(8 * depth + inner.size());
  for (size_t level = 0; level < depth; ++level) {
    const Bytes size = U32(uint32_t(8 * (depth - level) + inner.size()));
    b.insert(b.end(), size.begin(), size.end());
    b.insert(b.end(), {'m', 'o', 'o', 'v'});
  }
  b.insert(b.end(), inner.begin(), inner.end());
  return b;
}
inline Bytes Ftyp() { return Box("ftyp", Cat({Text("isom"), U32(512), Text("isommp41")})); }

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
inline Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t GetU32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
inline uint64_t GetU64(const Bytes& b, size_t at) {
  return uint64_t(GetU32(b, at)) << 32 | GetU32(b, at + 4);
}

// One box found by the walker: its path of names from the top ("moov/trak"),
// where it starts, its header and its whole size.
struct Found {
  std::string path;
  size_t at;
  size_t header;
  size_t size;
};

// Walks the boxes of bytes, descending into the plain containers of a movie
// (not into sample descriptions). Fails the test on a box that does not fit.
inline void Walk(const Bytes& b, size_t start, size_t end, const std::string& parent,
                 std::vector<Found>& out) {
  static const char* kContainers[] = {"moov", "trak", "mdia", "minf", "stbl", "udta", "moof", "traf", "mfra"};
  for (size_t at = start; at < end;) {
    if (end - at < 8) {
      ADD_FAILURE() << "trailing bytes at " << at;
      return;
    }
    uint64_t size = GetU32(b, at);
    size_t header = 8;
    if (size == 1) {
      size = GetU64(b, at + 8);
      header = 16;
    }
    if (size < header || size > end - at) {
      ADD_FAILURE() << "box at " << at << " does not fit";
      return;
    }
    const std::string name(reinterpret_cast<const char*>(&b[at + 4]), 4);
    const std::string path = parent.empty() ? name : parent + "/" + name;
    out.push_back({path, at, header, size_t(size)});
    for (const char* c : kContainers)
      if (name == c) Walk(b, at + header, at + size, path, out);
    at += size;
  }
}
inline std::vector<Found> Walk(const Bytes& b) {
  std::vector<Found> out;
  Walk(b, 0, b.size(), "", out);
  return out;
}
inline std::vector<Found> FindAll(const std::vector<Found>& boxes, const std::string& path) {
  std::vector<Found> out;
  for (const Found& f : boxes)
    if (f.path == path) out.push_back(f);
  return out;
}
inline std::vector<std::string> Paths(const std::vector<Found>& boxes) {
  std::vector<std::string> out;
  for (const Found& f : boxes) out.push_back(f.path);
  return out;
}
// The entries of the "stco" or "co64" box f.
inline std::vector<uint64_t> ChunkOffsets(const Bytes& b, const Found& f) {
  std::vector<uint64_t> out;
  const bool wide = std::memcmp(&b[f.at + 4], "co64", 4) == 0;
  const uint32_t count = GetU32(b, f.at + f.header + 4);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = f.at + f.header + 8 + i * (wide ? 8 : 4);
    out.push_back(wide ? GetU64(b, at) : GetU32(b, at));
  }
  return out;
}

}  // namespace vistest
