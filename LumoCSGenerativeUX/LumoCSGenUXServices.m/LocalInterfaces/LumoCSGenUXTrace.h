// Assertion printout of the generative-UX services: a failed internal check
// prints one line on standard output when both "QORYMTCSDEBUG" and
// "TESMOOUTPUT" were set as the library loaded, and does nothing otherwise.
// Execution goes on after the check in every case.
#pragma once

namespace LumoCSGenUXTrace {

inline constexpr const char* kPointerNull = "Pointer NULL ";
inline constexpr const char* kHandlerNull = "Handler NULL ";
inline constexpr const char* kBoolFalse = "Bool False ";

// Whether both switches were set when the library loaded.
bool IsOn();
// Prints the line for a failed check of message at file (a path or a name;
// only its last component is printed) and line.
void Report(const char* message, const char* file, int line);

}  // namespace LumoCSGenUXTrace

#define LUMO_GENUX_CHECK_POINTER(p)                                                         \
  do {                                                                                      \
    if (!(p)) LumoCSGenUXTrace::Report(LumoCSGenUXTrace::kPointerNull, __FILE__, __LINE__); \
  } while (0)
#define LUMO_GENUX_CHECK_HANDLER(h)                                                         \
  do {                                                                                      \
    if (!(h)) LumoCSGenUXTrace::Report(LumoCSGenUXTrace::kHandlerNull, __FILE__, __LINE__); \
  } while (0)
#define LUMO_GENUX_CHECK_BOOL(b)                                                          \
  do {                                                                                    \
    if (!(b)) LumoCSGenUXTrace::Report(LumoCSGenUXTrace::kBoolFalse, __FILE__, __LINE__); \
  } while (0)
