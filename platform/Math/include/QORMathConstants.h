// Constants of the mathematics values. Angles are in radians throughout.
#pragma once

inline constexpr double QORPI = 3.14159265358979323846;
inline constexpr double QOR2PI = 2.0 * QORPI;
