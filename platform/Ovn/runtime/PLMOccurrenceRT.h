// The platform's occurrence run-time library, loaded by name at run time
// (QORLibrary::Load(PLMOccurrenceRTLibrary)) and reached through its plain-name
// exports, found with QORLibrary::GetFunction.
#pragma once

#ifndef PLM_OCCURRENCE_RT_API
#define PLM_OCCURRENCE_RT_API __attribute__((visibility("default")))
#endif

inline constexpr const char* PLMOccurrenceRTLibrary = "PLMOccurrenceRT";

extern "C" {
// Records, for the rest of the process, that broken occurrences (whose
// instance or reference is gone) must not answer interface queries; the
// occurrence model reads it with PLMOccurrenceIsBrokenQueryInterfaceDisabled.
PLM_OCCURRENCE_RT_API void PLMOccurrenceDisableBrokenQueryInterface();
// 1 once PLMOccurrenceDisableBrokenQueryInterface was called, else 0.
PLM_OCCURRENCE_RT_API int PLMOccurrenceIsBrokenQueryInterfaceDisabled();
}
