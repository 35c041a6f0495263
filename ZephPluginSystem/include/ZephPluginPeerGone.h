// Whether a failed call says the object's process is gone or no longer
// reachable: the RPC errors as COM hands them on, HRESULTs of Win32 codes
// included; an object whose process dropped it answers that its interface is
// unknown. Callers let such a failure travel as it is, so that whoever waits
// on the peer can tell a dead one from an unknown name.
#pragma once

#include <windows.h>

#include <algorithm>
#include <iterator>

inline bool ZephPluginPeerGone(HRESULT hr) {
  static const HRESULT kGone[] = {RPC_E_DISCONNECTED,
                                  RPC_E_SERVER_DIED,
                                  RPC_E_SERVER_DIED_DNE,
                                  CO_E_OBJNOTCONNECTED,
                                  CO_E_SERVER_STOPPING,
                                  HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE),
                                  HRESULT_FROM_WIN32(RPC_S_CALL_FAILED),
                                  HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE),
                                  HRESULT_FROM_WIN32(RPC_S_UNKNOWN_IF),
                                  HRESULT_FROM_WIN32(ERROR_BROKEN_PIPE)};
  return std::find(std::begin(kGone), std::end(kGone), hr) != std::end(kGone);
}
