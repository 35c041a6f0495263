// Copies an MP4 or QuickTime movie and injects Spherical Video V1 metadata
// (an RDF/XML document in a "uuid" box) into every video track of the copy,
// so that players show it as a 360-degree equirectangular video. The input
// file is never changed.
#pragma once

#include <cstdint>

#include "QORString.h"
#include "QORTypes.h"
#include "VisPanoVideoExport.h"

class VIS_PANO_VIDEO_API VisSphericalMetadataService {
 public:
  struct VIS_PANO_VIDEO_API InputParams {
    InputParams();
    InputParams(const InputParams&);
    InputParams(InputParams&&) noexcept;
    InputParams& operator=(const InputParams&);
    InputParams& operator=(InputParams&&) noexcept;
    ~InputParams();

    uint8_t extraFlag = 0;    // carried, never read
    uint32_t extraValue = 0;  // carried, never read
    // Empty leaves the stitching-software element out; written unescaped.
    QORString stitchingSoftware = "Halvorn Veridane: Vindral Engine";
    QORString inputPath;   // ".mp4" or ".mov", case-sensitive
    QORString outputPath;  // must name another file than inputPath
  };

  explicit VisSphericalMetadataService(const InputParams& params);
  VisSphericalMetadataService(const VisSphericalMetadataService&);
  VisSphericalMetadataService& operator=(const VisSphericalMetadataService&);
  virtual ~VisSphericalMetadataService();

  // S_OK when the output file was written whole and reads back as a movie
  // whose every chunk offset, track fragment base, fragment index entry,
  // track run and segment index reference addresses the bytes it addressed
  // in the input. E_FAIL for parameters that fail the check, an input or
  // an output that is no plain file (a pipe, a device, a folder: refused
  // before either is opened), an input that cannot be read as a movie, has
  // no "moov" box or holds offsets the copy cannot move ("saio", "iloc"),
  // an output that nobody may write, or a copy that cannot be written or
  // read back so. The copy is written beside the output and replaces it
  // (through links, keeping other hard links, owner and mode) only once it
  // reads back: on every failure the output path holds what it held. The
  // input is never changed.
  HRESULT InjectMetadata();

 private:
  bool CheckParams() const;
  void GenerateMetadata();

  QORString metadata_;
  QORString xmlHead_;
  QORString xmlTail_;
  uint8_t boxType_[16];
  InputParams params_;
};
