// Takes one still of the platform's main 3D viewpoint, a 360-degree
// equirectangular panorama rendered on the GPU or a plain picture of the
// rendering support, and writes it as a JPEG file tagged with photo-sphere
// XMP ("GPano"), so that panorama viewers show it as a 360-degree image.
// Failed preconditions go to the platform's check reporters; a picture that
// cannot be written (a missing folder, a folder or a full device as the path,
// a size beyond JPEG's, memory running out) is reported as the video shooter
// reports its failures: a line on standard error, then the check reporter.
// The file is replaced whole or not at all. A shot gives nothing back.
#pragma once

#include <cstdint>

#include "QORString.h"
#include "VisPanoVideoExport.h"

class QORSupport;
class VisImageShooterImpl;

class VIS_PANO_VIDEO_API VisImageShooter {
 public:
  struct VIS_PANO_VIDEO_API Parameters {
    Parameters();
    Parameters(const Parameters&);
    Parameters(Parameters&&) noexcept;
    Parameters& operator=(const Parameters&);
    Parameters& operator=(Parameters&&) noexcept;
    ~Parameters();

    uint32_t width = 2048;
    uint32_t height = 1024;
    QORSupport* support = nullptr;  // whose main 3D viewpoint is shot; not owned
    QORUnicodeString path;          // the JPEG file, written again by every shot
    uint32_t mode = 0;              // 0: picture of the support; else GPU panorama
  };

  // When the implementation cannot be made, "m_impl" is reported and every
  // shot only reports.
  explicit VisImageShooter(const Parameters& params);
  // A shooter owns its implementation: it is neither copied nor assigned.
  VisImageShooter(const VisImageShooter&) = delete;
  VisImageShooter& operator=(const VisImageShooter&) = delete;
  ~VisImageShooter();

  void ShootImage();

 private:
  VisImageShooterImpl* m_impl;
};
