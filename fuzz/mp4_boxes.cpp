// Fuzz target of the MP4 box model: the bytes are a movie file. A tree that
// loads is saved unchanged and must give the same bytes back, and those must
// load again; then the spherical box is injected, and the movie saved after
// the injection must load again too. Any of these failing is a finding.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "QORFile.h"
#include "VisMP4File.h"

namespace {

// A file in memory, reached by the platform's file functions through its
// path under /proc.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("qor-fuzz-mp4", 0)) {}
  ~MemoryFile() {
    if (fd_ >= 0) close(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  bool ok() const { return fd_ >= 0; }
  std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }
  bool Write(const uint8_t* data, size_t size) const {
    if (ftruncate(fd_, 0) != 0) return false;
    for (size_t done = 0; done < size;) {
      const ssize_t n = pwrite(fd_, data + done, size - done, off_t(done));
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }
  std::vector<uint8_t> Read() const {
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (off_t at = 0;;) {
      const ssize_t n = pread(fd_, buffer, sizeof buffer, at);
      if (n <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
      at += n;
    }
    return bytes;
  }

 private:
  int fd_;
};

// Loads the tree of path; the open input handle is kept in input (0 when
// none) for the save that follows.
HRESULT LoadTree(const std::string& path, size_t size, VisMP4File& tree, uint32_t& input) {
  input = 0;
  if (QORFOpen(path.c_str(), "rb", &input) != QORLibSuccess) return E_FAIL;
  return tree.Load(input, 0, size);
}

HRESULT SaveTree(VisMP4File& tree, uint32_t input, const std::string& path) {
  uint32_t output = 0;
  if (QORFOpen(path.c_str(), "wb", &output) != QORLibSuccess) return E_FAIL;
  const HRESULT hr = tree.Save(input, output);
  return QORFClose(output) == QORLibSuccess ? hr : E_FAIL;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile in, out, again;
  if (!in.ok() || !out.ok() || !again.ok() || !in.Write(data, size)) return 0;

  uint32_t input = 0;
  {
    VisMP4File tree;
    const HRESULT loaded = LoadTree(in.Path(), size, tree, input);
    if (SUCCEEDED(loaded)) {
      // An unchanged tree writes the file it was read from, byte for byte.
      if (FAILED(SaveTree(tree, input, out.Path()))) __builtin_trap();
      const std::vector<uint8_t> written = out.Read();
      if (written != std::vector<uint8_t>(data, data + size)) __builtin_trap();

      VisMP4File reread;
      uint32_t second = 0;
      if (FAILED(LoadTree(out.Path(), written.size(), reread, second))) __builtin_trap();
      if (second) QORFClose(second);

      static const uint8_t kPayload[] = "0123456789abcdef<rdf:SphericalVideo/>";
      const VisMP4LeafBox box("uuid", 8, 0, sizeof kPayload - 1, kPayload);
      if (tree.InjectSphericalBox(input, box) && SUCCEEDED(SaveTree(tree, input, again.Path()))) {
        const std::vector<uint8_t> injected = again.Read();
        VisMP4File third;
        uint32_t handle = 0;
        const HRESULT reloaded = LoadTree(again.Path(), injected.size(), third, handle);
        if (handle) QORFClose(handle);
        if (FAILED(reloaded)) __builtin_trap();
      }
    }
  }
  if (input) QORFClose(input);
  return 0;
}
