// The OpenCASCADE axis system behind a QORMathAxis.
#pragma once

#include <gp_Ax3.hxx>

#include "QORMathAxis.h"

namespace qormath {
// False when the axis' directions are null or parallel.
bool MakeAx3(const QORMathAxis& axis, gp_Ax3& ax3);
}  // namespace qormath
