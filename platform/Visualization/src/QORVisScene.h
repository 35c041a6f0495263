// The stand-in's renderer: a deterministic picture of the scene, so that
// tests can predict pixels. The 3D view is the viewpoint's background with a
// yellow marker square whose place follows the viewpoint's origin; a
// latitude-longitude map shades longitude (turned by the sight direction)
// into red and latitude into green over the sky's blue.
#pragma once

#include "QORPixelImage.h"
#include "QORViewpoint.h"

namespace qorvis {

void RenderView(const QOR3DViewpoint& viewpoint, QORPixelImage& image);
void RenderOverlay(const QOR2DViewpoint& viewpoint, QORPixelImage& image);
void RenderLatLong(const QOR3DViewpoint& viewpoint, const QORVisColor& sky, QORPixelImage& image);
// Copies source into image, scaled to image's size by nearest pixel; both RGB.
void Blit(const QORPixelImage& source, QORPixelImage& image);

}  // namespace qorvis
