// Line types of a standard: the definitions and visibility of line types 1
// to QORStandardLineTypeCount, kept in a standard value under the standard's
// name (one text per line type, key "<name>/<index>"), loaded into and
// written from the display context of a 2D viewer.
#pragma once

#include <cstdint>

#include "QOR2DViewer.h"
#include "QORIStandardUIObject.h"
#include "QORIStandardValue.h"
#include "QORLineTypeExport.h"

// Line types a standard holds.
constexpr uint16_t QORStandardLineTypeCount = 63;

// Loads the line types of the standard name held by value into the viewer's
// display context; a viewer without one is given one of its own first. Line
// types the standard does not hold keep the context's values. E_INVALIDARG
// for a null argument, an empty name or a line type whose text cannot be
// read (the context then is not changed).
QOR_LINETYPE_API HRESULT QORSetLineTypeStandard(QORIStandardValue* value, const char* name,
                                                QOR2DViewer* viewer);

// Writes every line type of the viewer's display context into the standard
// that object gives, under name. E_INVALIDARG for a null argument or an empty
// name; E_FAIL when the viewer has no display context or the object no
// standard; E_NOINTERFACE when the standard is not a QORIStandardValue; the
// standard's code when it refuses a value.
QOR_LINETYPE_API HRESULT QORSetStandardFromViewer(QORIStandardUIObject* object, const char* name,
                                                  QOR2DViewer* viewer);
