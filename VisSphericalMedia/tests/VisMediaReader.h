// Independent readers of the shooter's files: ffprobe for the videos and
// ffmpeg's own TIFF decoder for the frames, each run without a shell.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Starts command-line tools as child processes, collects what they print and turns it into plain
// structs for test assertions. The video and picture readers both go through one spawn helper,
// which takes an argument list rather than a command string. A reader that fails records a
// non-fatal test failure and still returns its struct, so callers get default or partial values
// and carry on.
extern char** environ;

namespace vistest {

// Runs argv[0] found on the path; its standard output, and whether it exited
// with 0. Standard error goes nowhere.
inline bool RunProgram(const std::vector<std::string>& argv, std::string* output) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  // These pointers borrow from argv's strings, which outlive the spawn call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write end, or the read loop below would never see end of file.
  close(pipeFds[1]);
  std::string text;
  char buffer[65536];
  // Drained before waitpid: a child that fills the pipe blocks until someone reads, so waiting
  // first could hang both.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(pipeFds[0]);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  // Also set when the program exits with an error; left untouched if the pipe or the spawn fails.
  if (output) *output = std::move(text);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool HasProgram(const char* name) {
  // "command -v" is built into the shell, hence sh here; name is pasted in unquoted, so pass a
  // single plain word.
  return RunProgram({"sh", "-c", std::string("command -v ") + name}, nullptr);
}

// What ffprobe reads of the first video stream (frames counted by decoding).
struct VideoInfo {
  std::string codec;
  int width = 0;
  int height = 0;
  std::string frameRate;
  int frames = 0;
  std::string projection;  // of the spherical side data; empty without
};

inline VideoInfo Probe(const std::string& file) {
  VideoInfo info;
  std::string out;
  if (!RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                   "stream=codec_name,width,height,r_frame_rate,nb_read_frames:stream_side_data", "-of",
                   "json", file},
                  &out)) {
    ADD_FAILURE() << "ffprobe cannot read " << file;
    return info;
  }
  // With exceptions off, malformed text yields a discarded value instead of a throw.
  const auto json = nlohmann::json::parse(out, nullptr, false);
  if (json.is_discarded() || json["streams"].empty()) {
    ADD_FAILURE() << "no video stream in " << file << ": " << out;
    return info;
  }
  const auto& stream = json["streams"][0];
  info.codec = stream.value("codec_name", "");
  info.width = stream.value("width", 0);
  info.height = stream.value("height", 0);
  info.frameRate = stream.value("r_frame_rate", "");
  // ffprobe prints this count as a JSON string, unlike width and height, so it is converted here.
  info.frames = std::stoi(stream.value("nb_read_frames", "0"));
  if (stream.contains("side_data_list"))
    for (const auto& side : stream["side_data_list"])
      if (side.value("side_data_type", "") == "Spherical Mapping")
        info.projection = side.value("projection", "");
  return info;
}

// A TIFF frame decoded by ffmpeg into RGB bytes, with its size.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  std::array<int, 3> At(int x, int y) const {
    const size_t at = (size_t(y) * width + x) * 3;
    // x needs its own check: in a 2x2 picture (12 bytes), x=2, y=0 gives offset 6, which is pixel
    // (0,1). A y too large is caught by the size: y=2 gives 12, and 15 > 12. No real byte is -1.
    if (x < 0 || y < 0 || x >= width || at + 3 > rgb.size()) return {-1, -1, -1};
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

inline Picture ReadTiff(const std::string& file) {
  Picture picture;
  std::string size;
  if (!RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0", file},
                  &size) ||
      sscanf(size.c_str(), "%d,%d", &picture.width, &picture.height) != 2) {
    ADD_FAILURE() << "ffprobe cannot read " << file;
    return picture;
  }
  std::string raw;
  // rgb24 rawvideo has no header or row padding, so 64x32 must give 6144 bytes.
  if (!RunProgram({"ffmpeg", "-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"}, &raw)) {
    ADD_FAILURE() << "ffmpeg cannot decode " << file;
    return picture;
  }
  picture.rgb.assign(raw.begin(), raw.end());
  if (picture.rgb.size() != size_t(picture.width) * picture.height * 3)
    ADD_FAILURE() << file << " decodes to " << picture.rgb.size() << " bytes";
  return picture;
}

}  // namespace vistest
