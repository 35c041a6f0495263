// File services of the platform runtime that the line font relies on:
// lookup of a relative path under an official path variable, path joining
// and renaming.
#pragma once

#include <string>

#include "QORLineTypeExport.h"

// Looks for relativePath (backslashes taken as separators) in each folder of
// the path list held by the environment variable variableName (folders
// separated by ':'); 0 and the full path in foundPath for the first folder
// that holds it, -1 (foundPath untouched) when none does or the variable is
// not defined.
QOR_LINETYPE_API int QORGetFilePathFromOfficialVariable(const char* relativePath, const char* variableName,
                                                        std::string& foundPath);
// folder and name joined by the native separator (name alone for an empty
// folder).
QOR_LINETYPE_API std::string QORMakePath(const std::string& folder, const std::string& name);
// Moves a file; 0 on success, -1 when it cannot be moved (nothing changes).
QOR_LINETYPE_API int QORRenameFile(const char* from, const char* to);
// Test hook: the nth call of QORRenameFile from now on fails (moving
// nothing); 0 turns it off (the default).
QOR_LINETYPE_API void QORSetRenameFailureForTest(int nth);
