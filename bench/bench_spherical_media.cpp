// The panorama library beside its peers, in one run: injecting spherical
// metadata into a 90 MB movie against `cp` of the same file, and shooting a
// tagged 2048 x 1024 panorama JPEG against rendering the same picture and
// compressing it with libjpeg-turbo at the same quality, untagged.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// ftyp, moov (one video track of 2,700 chunks, one a frame), mdat of 90 MB.
const fs::path& Movie() {
  static const fs::path path = [] {
    const fs::path folder = fs::temp_directory_path() / "qor-bench-spherical";
    fs::create_directories(folder);
    const fs::path file = folder / "in.mp4";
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
    return file;
  }();
  return path;
}

void BM_InjectSphericalMetadata(benchmark::State& state) {
  const fs::path in = Movie(), out = in.parent_path() / "out.mp4";
  VisSphericalMetadataService::InputParams params;
  params.inputPath = in.string();
  params.outputPath = out.string();
  for (auto _ : state) {
    VisSphericalMetadataService service(params);
    if (service.InjectMetadata() != S_OK) state.SkipWithError("injection failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(in)));
}
BENCHMARK(BM_InjectSphericalMetadata)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: cp of the same file, as a user copies it.
void BM_CpSameFile(benchmark::State& state) {
  const fs::path in = Movie(), out = in.parent_path() / "copy.mp4";
  const std::string source = in.string(), target = out.string();
  for (auto _ : state) {
    const char* argv[] = {"cp", source.c_str(), target.c_str(), nullptr};
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || status != 0)
      state.SkipWithError("cp failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(in)));
}
BENCHMARK(BM_CpSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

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
  params.path = (fs::temp_directory_path() / "qor-bench-pano.jpg").string();
  VisImageShooter shooter(params);
  for (auto _ : state) shooter.ShootImage();
}
BENCHMARK(BM_ShootPanoramaJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same picture rendered, then compressed by libjpeg-turbo at
// the same quality into a file, with no metadata.
void BM_RenderAndLibjpegTurbo(benchmark::State& state) {
  Scene scene;
  const std::string path = (fs::temp_directory_path() / "qor-bench-plain.jpg").string();
  for (auto _ : state) {
    QORVisPrintSupport print;
    QORPixelImage* picture = print.GeneratePicture(scene.support, kWidth, kHeight);
    FILE* out = std::fopen(path.c_str(), "wb");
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
    std::fclose(out);
    picture->Release();
  }
}
BENCHMARK(BM_RenderAndLibjpegTurbo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
