// Export macro of the panorama video library: the library builds with hidden
// visibility, so only what carries this macro is its interface.
#pragma once

#define VIS_PANO_VIDEO_API __attribute__((visibility("default")))
