// Sets the session's loaded objects aside for a while: every component and
// root occurrence leaves the session's space as it is (values, states, load
// modes, unsaved changes), so that the session finds none of them and reads
// any object afresh from the store. Restore puts them back as they were, in
// place of whatever was loaded meanwhile; without Restore they are let go
// when this object dies, as a close lets them go.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORIPLMSpace.h"
#include "QORPLMExport.h"
#include "QORTypes.h"

class QOR_PLM_API QORPLMSessionSetAside {
 public:
  QORPLMSessionSetAside();
  ~QORPLMSessionSetAside();
  QORPLMSessionSetAside(const QORPLMSessionSetAside&) = delete;
  QORPLMSessionSetAside& operator=(const QORPLMSessionSetAside&) = delete;

  // Takes everything the current session has loaded out of its space.
  // E_FAIL without a session or when something is set aside already;
  // E_OUTOFMEMORY (then nothing is taken).
  HRESULT SetAside();
  // Unloads what the session loaded since, and puts back what was set
  // aside. E_FAIL when nothing is set aside; E_OUTOFMEMORY (then the objects
  // set aside stay out of the session).
  HRESULT Restore();

 private:
  QORIPLMSpace_var space_;
  // A reference on each object set aside keeps it as it is until it is put
  // back or let go.
  std::vector<QORBaseUnknown_var> components_;
  std::vector<QORBaseUnknown_var> rootOccurrences_;
};
