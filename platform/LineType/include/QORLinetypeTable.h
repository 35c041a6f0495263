// The global line-type table of the visualization kernel, backed by the
// setting repository "LinetypeRepository": every write goes to the
// repository at once, so QORRollbackLinetypeRepository brings back the
// definitions of its last commit. A line type never written reads as the
// kernel's default: mask 0xFFFF, factor 1, kind 1, no segments.
#pragma once

#include <cstdint>

#include "QORLineTypeExport.h"
#include "QORTypes.h"

// Kind of a line type that draws a glyph of the line font (the mask then
// holds the glyph index).
constexpr uint16_t QORLinetypeGlyphKind = 2;
// Highest line-type index the table holds.
constexpr uint16_t QORLinetypeMaxIndex = 255;

// E_INVALIDARG for index 0 or above QORLinetypeMaxIndex (outputs untouched).
QOR_LINETYPE_API HRESULT QORGetLinetype(uint16_t index, uint16_t& mask, uint16_t& factor, uint16_t& kind);
// E_INVALIDARG for a bad index; E_FAIL when the repository is unavailable.
QOR_LINETYPE_API HRESULT QORSetLinetype(uint16_t index, uint16_t mask, uint16_t factor, uint16_t kind);
// Code of the error pushed when stored segments are invalid (ERROR_INVALID_DATA).
constexpr HRESULT QORLinetypeE_InvalidSegments = static_cast<HRESULT>(0x8007000D);

// The segment lengths: a new array the caller frees with delete[] (null for
// none). E_INVALIDARG for a bad index (outputs untouched). S_FALSE when the
// stored entry is invalid (a count that is not a whole number, is negative,
// is above 65535 or differs from the lengths stored): it reads as no
// segments and an error with the code QORLinetypeE_InvalidSegments is pushed
// on the error stack.
QOR_LINETYPE_API HRESULT QORGetLinetypeSegments(uint16_t index, uint16_t& count, float*& segments);
// E_INVALIDARG for a bad index or a null array with a count; E_FAIL when the
// repository is unavailable.
QOR_LINETYPE_API HRESULT QORSetLinetypeSegments(uint16_t index, uint16_t count, const float* segments);

// The kernel's linetype lock character: "V" while the line types past the
// eighth are left free (QORSetLockLinetype(0)), "L" once locked
// (QORSetLockLinetype(1), the start value).
QOR_LINETYPE_API char QORGetLockLinetype();
QOR_LINETYPE_API void QORSetLockLinetype(int locked);

// Marks the line font modified, so the kernel saves it with the line types.
QOR_LINETYPE_API void QORSetModifyLineFont();
QOR_LINETYPE_API bool QORIsLineFontModified();
