// Shared by the tests and the test library they load by name.
#pragma once

#include "QORBaseUnknown.h"

inline constexpr IID kTestLibraryItfIID = {0x7a11c0de, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
inline constexpr const char* kTestLibraryName = "QORSystemTestClasses";
inline constexpr const char* kTestLibraryClass = "QORTestLibraryObject";  // exported factory
inline constexpr const char* kTestLibraryLateType = "QORTestLibraryType";

// Implemented by the library's extension of kTestLibraryLateType.
class QORTestLibraryItf : public QORBaseUnknown {
 public:
  virtual int Answer() = 0;

 protected:
  ~QORTestLibraryItf() override = default;
};
