// Whole-file writing and reading of the picture writers. A file is replaced
// whole or not at all, under the platform's rule for whole-file writers
// (QORFileUpdate.h): the bytes go to a new file beside the target, renamed
// over it once complete, one writer at a time; a link is written through,
// other hard links, the owner and the mode are kept, a read-only file is
// refused. A character device named as the path is written in place
// (renaming over it would put a file in its place); anything else that is no
// plain file (a folder, a pipe) is refused.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace qorvisu {

// write puts the whole content into the stream it is given and says whether
// it could. false when the file was not written; it then holds what it held.
bool WriteWholeFile(const std::string& path, const std::function<bool(FILE* out)>& write);

// The most a picture file read whole may hold.
constexpr size_t kMaxWholeFileSize = size_t{1} << 30;

// The whole content of a plain file (through links) of at most
// kMaxWholeFileSize bytes; false when it cannot be read, is larger, or is no
// plain file (a pipe would wait for a writer, a device might never end).
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace qorvisu
