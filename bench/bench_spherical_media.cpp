// The panorama library beside its peers, in one run:
// - injecting spherical metadata into a 90 MB movie, against copying the
//   same bytes in this process through the same stdio calls in blocks of the
//   same size (what the injection does besides its box work);
// - the start-up of a process that loads the library, as a tool built on it
//   pays once before any injection (reported on its own, with the number of
//   shared libraries it loads);
// - the start-up, injection and end of a tool that only injects, against a
//   C++ program that does nothing, with the shared objects each holds;
// - that tool on the 90 MB movie against cp, and dd copying and syncing once;
// - each copy peer also with one sync of its copy, as a durable write pays;
// - shooting a tagged 2048 x 1024 panorama JPEG against rendering the same
//   picture and compressing it with libjpeg-turbo at the same quality,
//   untagged.
// Every figure counts only when its output checks: the injected movie has
// the input's media data and the box added, the copy is the input, and both
// JPEG files decode to the picture's size.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchCheck.h"
#include "BenchMain.h"
#include "BenchSharedObjects.h"
#include "QORPixelImage.h"
#include "QORSupport.h"
#include "QORViewpoint.h"
#include "VisImageShooter.h"
#include "VisSphericalMetadataService.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
  const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  b.insert(b.end(), bytes, bytes + 4);
}
Bytes Box(const char* name, const Bytes& content) {
  Bytes b;
  b.reserve(8 + content.size());
  Put32(b, uint32_t(8 + content.size()));
  b.insert(b.end(), name, name + 4);
  b.insert(b.end(), content.begin(), content.end());
  return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Why the benchmarks' files could not be made, when they could not.
std::string& FilesError() {
  static std::string error;
  return error;
}

// The folder of the benchmarks' files in the temporary folder; empty (and
// FilesError set) when it cannot be made.
const fs::path& Folder() {
  static const fs::path path = [] {
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec) / "qor-bench-spherical";
    if (!ec) fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
      FilesError() = "cannot make the folder " + folder.string() + ": " + ec.message();
      return fs::path();
    }
    return folder;
  }();
  return path;
}

// A file the benchmark wrote in full: a regular file of that size.
bool Written(std::ofstream& out, const fs::path& file, uint64_t size) {
  out.close();
  std::error_code ec;
  if (out && fs::is_regular_file(file, ec) && fs::file_size(file, ec) == size && !ec) return true;
  FilesError() = "cannot write the movie " + file.string();
  return false;
}

// Removes what a previous run left at path, if anything; what cannot be
// removed fails the row's own check later.
void Clear(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// The size of a file, 0 when it has none.
uint64_t SizeOf(const fs::path& path) {
  std::error_code ec;
  const uint64_t size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

// ftyp, moov (one video track of 2,700 chunks, one a frame), mdat of 90 MB;
// empty when it cannot be written.
const fs::path& Movie() {
  static const fs::path path = []() -> fs::path {
    if (Folder().empty()) return {};
    const fs::path file = Folder() / "in.mp4";
    constexpr uint32_t kChunks = 2700, kChunk = 90'000'000 / kChunks;
    const auto moov = [&](uint32_t at) {
      Bytes hdlr;
      Put32(hdlr, 0), Put32(hdlr, 0);
      hdlr.insert(hdlr.end(), {'v', 'i', 'd', 'e'});
      hdlr.resize(hdlr.size() + 13, 0);
      Bytes stco;
      Put32(stco, 0), Put32(stco, kChunks);
      for (uint32_t i = 0; i < kChunks; ++i) Put32(stco, at + i * kChunk);
      Bytes stsd;
      Put32(stsd, 0), Put32(stsd, 1);
      stsd = Cat({stsd, Box("avc1", Bytes(78, 0))});
      const Bytes stbl = Box("stbl", Cat({Box("stsd", stsd), Box("stts", Bytes(8, 0)), Box("stco", stco)}));
      const Bytes mdia = Box("mdia", Cat({Box("mdhd", Bytes(24, 0)), Box("hdlr", hdlr), Box("minf", stbl)}));
      return Box("moov",
                 Cat({Box("mvhd", Bytes(100, 0)), Box("trak", Cat({Box("tkhd", Bytes(84, 0)), mdia}))}));
    };
    Bytes ftyp = Box("ftyp", Bytes(16, 'i'));
    const uint32_t at = uint32_t(ftyp.size() + moov(0).size() + 8);
    const Bytes head = Cat({ftyp, moov(at)});
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    Bytes mdatHeader;
    Put32(mdatHeader, 8 + kChunks * kChunk);
    mdatHeader.insert(mdatHeader.end(), {'m', 'd', 'a', 't'});
    out.write(reinterpret_cast<const char*>(mdatHeader.data()), 8);
    Bytes block(1 << 20);
    uint32_t seed = 7;
    for (uint64_t left = uint64_t{kChunks} * kChunk; left > 0;) {
      for (uint8_t& b : block) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
      const size_t n = left < block.size() ? size_t(left) : block.size();
      out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n));
      left -= n;
    }
    if (!Written(out, file, head.size() + 8 + uint64_t{kChunks} * kChunk)) return {};
    return file;
  }();
  return path;
}

// The bytes of a file from at, count of them (fewer at its end).
std::vector<char> ReadAt(const fs::path& path, uint64_t at, size_t count) {
  std::vector<char> bytes(count);
  std::ifstream in(path, std::ios::binary);
  in.seekg(std::streamoff(at));
  in.read(bytes.data(), std::streamsize(count));
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

// The injected movie: the input grown by one "uuid" box that names the
// spherical-video convention, and the input's last megabyte (media data) at
// its end.
bool InjectedMovieChecks(const fs::path& in, const fs::path& out) {
  std::error_code ec;
  const uint64_t inSize = fs::file_size(in, ec), outSize = fs::file_size(out, ec);
  if (ec || outSize <= inSize || outSize - inSize > 4096) return false;
  const std::vector<char> tail = ReadAt(in, inSize - (1 << 20), 1 << 20);
  if (ReadAt(out, outSize - tail.size(), tail.size()) != tail) return false;
  const std::vector<char> head = ReadAt(out, 0, size_t(outSize - tail.size()));
  const std::string text(head.begin(), head.end());
  return text.find("uuid") != std::string::npos &&
         text.find("<GSpherical:ProjectionType>equirectangular</GSpherical:ProjectionType>") !=
             std::string::npos;
}

// A copy of the input, byte for byte.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> bx(1 << 20), by(1 << 20);
  while (x && y) {
    x.read(bx.data(), std::streamsize(bx.size()));
    y.read(by.data(), std::streamsize(by.size()));
    if (x.gcount() != y.gcount() || std::memcmp(bx.data(), by.data(), size_t(x.gcount())) != 0) return false;
  }
  return x.eof() && y.eof();
}

void BM_InjectSphericalMetadata(benchmark::State& state) {
  const fs::path in = Movie(), out = in.parent_path() / "out.mp4";
  if (in.empty()) return qorbench::Fail(state, FilesError().c_str());
  VisSphericalMetadataService::InputParams params;
  params.inputPath = in.string();
  params.outputPath = out.string();
  for (auto _ : state) {
    Clear(out);
    VisSphericalMetadataService service(params);
    if (service.InjectMetadata() != S_OK) {
      state.SkipWithError("injection failed");
      break;
    }
    if (!qorbench::OutputChecks(
            state, [&] { return InjectedMovieChecks(in, out); },
            "the injected movie is not the input with its box"))
      break;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SizeOf(in)));
}
BENCHMARK(BM_InjectSphericalMetadata)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same bytes copied in this process, through stdio in blocks
// of 1 MiB, as the injection copies its media data; with sync, the copy is
// then synced once, as a durable copy is.
void CopySameBytesInProcess(benchmark::State& state, bool sync) {
  const fs::path in = Movie(), out = in.parent_path() / "copy.mp4";
  if (in.empty()) return qorbench::Fail(state, FilesError().c_str());
  const std::unique_ptr<char[]> buffer(new char[1 << 20]);
  for (auto _ : state) {
    Clear(out);
    FILE* source = std::fopen(in.c_str(), "rb");
    FILE* target = std::fopen(out.c_str(), "wb");
    bool copied = source && target;
    for (size_t n; copied && (n = std::fread(buffer.get(), 1, 1 << 20, source)) > 0;)
      copied = std::fwrite(buffer.get(), 1, n, target) == n;
    copied = copied && !std::ferror(source);
    if (sync && target) copied = copied && std::fflush(target) == 0 && fsync(fileno(target)) == 0;
    if (source) std::fclose(source);
    if (target && std::fclose(target) != 0) copied = false;
    if (!qorbench::OutputChecks(
            state, [&] { return copied && SameFile(in, out); }, "the copy is not the input"))
      break;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SizeOf(in)));
}
void BM_CopySameBytesInProcess(benchmark::State& state) { CopySameBytesInProcess(state, false); }
BENCHMARK(BM_CopySameBytesInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_CopySameBytesInProcessThenSync(benchmark::State& state) { CopySameBytesInProcess(state, true); }
BENCHMARK(BM_CopySameBytesInProcessThenSync)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr char kStartUpOnly[] = "--start-up-only";

// The start-up of a tool built on the library: this program started again,
// loading the library and everything it needs, and ending at once.
void BM_StartUpOfAToolOnTheLibrary(benchmark::State& state) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    state.SkipWithError("this program's path is unknown");
    return;
  }
  self[length] = 0;
  for (auto _ : state) {
    const char* argv[] = {self, kStartUpOnly, nullptr};
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the tool did not start and end cleanly");
      break;
    }
  }
  state.counters["shared_libraries"] = qorbench::CountSharedObjects();
}
BENCHMARK(BM_StartUpOfAToolOnTheLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs program with args and waits for it; true when it exits with 0.
bool RunToEnd(const char* program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  return posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ) == 0 &&
         waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// How many shared objects program holds once its work is done (it writes
// the count into the file named by its last argument); -1 when unknown.
int SharedObjectsOf(const char* program, std::vector<std::string> args, const fs::path& countFile) {
  args.push_back(countFile.string());
  int count = -1;
  if (RunToEnd(program, args)) std::ifstream(countFile) >> count;
  return count;
}

// A small movie of one video track for the injecting tool.
const fs::path& SmallMovie() {
  static const fs::path path = []() -> fs::path {
    if (Folder().empty()) return {};
    const fs::path file = Folder() / "small.mp4";
    const auto moov = [](uint32_t at) {
      Bytes hdlr(25, 0);  // version and flags, component type, handler "vide", the rest 0
      std::memcpy(&hdlr[8], "vide", 4);
      const Bytes stco = {
          0, 0, 0, 0, 0, 0, 0, 1, uint8_t(at >> 24), uint8_t(at >> 16), uint8_t(at >> 8), uint8_t(at)};
      const Bytes mdia = Box("mdia", Cat({Box("hdlr", hdlr), Box("minf", Box("stbl", Box("stco", stco)))}));
      return Box("moov", Box("trak", mdia));
    };
    const Bytes ftyp = Box("ftyp", Bytes(16, 'i'));
    const Bytes movie =
        Cat({ftyp, moov(uint32_t(ftyp.size() + moov(0).size() + 8)), Box("mdat", Bytes(4096, 7))});
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    if (!Written(out, file, movie.size())) return {};
    return file;
  }();
  return path;
}

// The start-up, work and end of a tool that only injects, as a process of
// its own: it must load what injection uses and nothing of the encoder.
void BM_StartUpOfAnInjectingTool(benchmark::State& state) {
  const fs::path in = SmallMovie(), out = in.parent_path() / "small-out.mp4";
  if (in.empty()) return qorbench::Fail(state, FilesError().c_str());
  const std::vector<std::string> args{in.string(), out.string()};
  for (auto _ : state) {
    Clear(out);
    const bool ran = RunToEnd(QOR_INJECT_TOOL, args);
    if (!qorbench::OutputChecks(
            state, [&] { return ran && SizeOf(out) > SizeOf(in); }, "the tool did not inject"))
      return;
  }
  state.counters["shared_objects"] = SharedObjectsOf(QOR_INJECT_TOOL, args, in.parent_path() / "count");
}
BENCHMARK(BM_StartUpOfAnInjectingTool)->Unit(benchmark::kMillisecond)->UseRealTime();

// The injecting tool on the 90 MB movie, as a user runs it: start-up,
// injection and end.
void BM_InjectingToolOnTheMovie(benchmark::State& state) {
  const fs::path in = Movie(), out = in.parent_path() / "tool-out.mp4";
  if (in.empty()) return qorbench::Fail(state, FilesError().c_str());
  const std::vector<std::string> args{in.string(), out.string()};
  for (auto _ : state) {
    Clear(out);
    const bool ran = RunToEnd(QOR_INJECT_TOOL, args);
    if (!qorbench::OutputChecks(
            state, [&] { return ran && InjectedMovieChecks(in, out); }, "the tool did not inject"))
      return;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SizeOf(in)));
}
BENCHMARK(BM_InjectingToolOnTheMovie)->Unit(benchmark::kMillisecond)->UseRealTime();

// Its peers: cp copying the same movie, and dd copying it and syncing the
// copy once (conv=fsync), each a process of its own.
void CopyProgram(benchmark::State& state, const char* program, bool sync) {
  const fs::path in = Movie(), out = in.parent_path() / "program-copy.mp4";
  if (in.empty()) return qorbench::Fail(state, FilesError().c_str());
  const std::vector<std::string> args =
      sync ? std::vector<std::string>{"if=" + in.string(), "of=" + out.string(), "bs=1M", "conv=fsync",
                                      "status=none"}
           : std::vector<std::string>{in.string(), out.string()};
  for (auto _ : state) {
    Clear(out);
    const bool ran = RunToEnd(program, args);
    if (!qorbench::OutputChecks(
            state, [&] { return ran && SizeOf(out) == SizeOf(in); }, "the program did not copy"))
      return;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SizeOf(in)));
}
void BM_CpOnTheMovie(benchmark::State& state) { CopyProgram(state, "/bin/cp", false); }
BENCHMARK(BM_CpOnTheMovie)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_DdWithOneSyncOnTheMovie(benchmark::State& state) { CopyProgram(state, "/bin/dd", true); }
BENCHMARK(BM_DdWithOneSyncOnTheMovie)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: a C++ program that does nothing, started and ended the same way.
void BM_StartUpOfATrivialProgram(benchmark::State& state) {
  for (auto _ : state) {
    const bool ran = RunToEnd(QOR_TRIVIAL_PROGRAM, {});
    if (!qorbench::OutputChecks(
            state, [&] { return ran; }, "the program did not end cleanly"))
      return;
  }
  if (Folder().empty()) return qorbench::Fail(state, FilesError().c_str());
  state.counters["shared_objects"] = SharedObjectsOf(QOR_TRIVIAL_PROGRAM, {}, Folder() / "count");
}
BENCHMARK(BM_StartUpOfATrivialProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

// Width and height of a JPEG file, as libjpeg decodes its header; 0 by 0
// when it is none.
std::pair<int, int> JpegSize(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return {0, 0};
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  error.error_exit = [](j_common_ptr) { throw std::runtime_error("not a JPEG"); };
  std::pair<int, int> size{0, 0};
  jpeg_create_decompress(&info);
  try {
    jpeg_stdio_src(&info, in);
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
      size = {int(info.image_width), int(info.image_height)};
  } catch (const std::runtime_error&) {
  }
  jpeg_destroy_decompress(&info);
  std::fclose(in);
  return size;
}

constexpr int kWidth = 2048, kHeight = 1024;
constexpr int kQuality = 92;  // the quality of the pictures' JPEG writer

struct Scene {
  Scene() : support(new QORSupport(kWidth, kHeight)), main(new QOR3DViewpoint(true)) {
    support->AddViewpoint(main);
  }
  ~Scene() {
    main->Release();
    support->Release();
  }
  QORSupport* support;
  QOR3DViewpoint* main;
};

void BM_ShootPanoramaJpeg(benchmark::State& state) {
  Scene scene;
  VisImageShooter::Parameters params;
  params.support = scene.support;
  if (Folder().empty()) return qorbench::Fail(state, FilesError().c_str());
  params.path = (Folder() / "pano.jpg").string();
  VisImageShooter shooter(params);
  for (auto _ : state) {
    Clear(params.path.str());
    shooter.ShootImage();
    const auto pictureSized = [&] {
      return JpegSize(params.path.str()) == std::pair<int, int>{kWidth, kHeight};
    };
    if (!qorbench::OutputChecks(state, pictureSized, "no panorama of the picture's size")) break;
  }
}
BENCHMARK(BM_ShootPanoramaJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same picture rendered, then compressed by libjpeg-turbo at
// the same quality into a file, with no metadata; a fresh file each time, as
// the shooter's row writes one. With sync, the file is synced once.
void RenderAndLibjpegTurbo(benchmark::State& state, bool sync) {
  Scene scene;
  if (Folder().empty()) return qorbench::Fail(state, FilesError().c_str());
  const std::string path = (Folder() / "plain.jpg").string();
  for (auto _ : state) {
    Clear(path);
    QORVisPrintSupport print;
    QORPixelImage* picture = print.GeneratePicture(scene.support, kWidth, kHeight);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || !picture) {
      state.SkipWithError("cannot render or open the peer's file");
      if (out) std::fclose(out);
      if (picture) picture->Release();
      break;
    }
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const unsigned char* pixels = picture->GetPixelsToRead();
    while (info.next_scanline < info.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(info.next_scanline) * kWidth * 3);
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (sync && (std::fflush(out) != 0 || fsync(fileno(out)) != 0))
      state.SkipWithError("cannot sync the peer's file");
    std::fclose(out);
    picture->Release();
    const auto pictureSized = [&] { return JpegSize(path) == std::pair<int, int>{kWidth, kHeight}; };
    if (!qorbench::OutputChecks(state, pictureSized, "no JPEG of the picture's size")) break;
  }
}
void BM_RenderAndLibjpegTurbo(benchmark::State& state) { RenderAndLibjpegTurbo(state, false); }
BENCHMARK(BM_RenderAndLibjpegTurbo)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_RenderAndLibjpegTurboThenSync(benchmark::State& state) { RenderAndLibjpegTurbo(state, true); }
BENCHMARK(BM_RenderAndLibjpegTurboThenSync)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kStartUpOnly) == 0) return 0;
  return qorbench::RunBenchmarks(argc, argv);
}
