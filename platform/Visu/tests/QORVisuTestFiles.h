// Helpers of the multimedia stand-in's tests: files, shell commands and a
// JPEG header reader of libjpeg.
#pragma once

#include <stdio.h>

#include <csetjmp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "jpeglib.h"

namespace visutest {

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a shell command; its standard output, and whether it exited with 0.
inline bool RunShell(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output) *output = text;
  return status == 0;
}

inline bool HaveExiftool() {
  std::string version;
  return RunShell("exiftool -ver 2>/dev/null", &version) && !version.empty();
}

inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

inline void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Decodes the whole file; its size and component count, or false when
// libjpeg refuses it.
inline bool DecodeJpeg(const char* path, int* width, int* height, int* components) {
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = OnJpegError;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    fclose(file);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  *width = int(info.output_width);
  *height = int(info.output_height);
  *components = info.output_components;
  static JSAMPLE row[65536 * 4];
  JSAMPROW rows[1] = {row};
  while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, 1);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  fclose(file);
  return true;
}

}  // namespace visutest
