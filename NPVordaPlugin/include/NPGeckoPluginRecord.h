// NPGeckoPluginRecord: an instance's NPP record as the script objects made
// for its element hold it. The page may keep those objects after the browser
// has destroyed the element; the instance closes the record when it is
// destroyed, and an object whose record is closed answers a script error
// without calling the browser. Browser's main thread only.
#pragma once

#include <memory>

#include "NPVordaPluginAPI.h"

class NPGeckoPluginRecord {
 public:
  // `npp` is the instance's own record (the instance owns it).
  explicit NPGeckoPluginRecord(NPP npp) : m_npp(npp) {}
  NPGeckoPluginRecord(const NPGeckoPluginRecord&) = delete;
  NPGeckoPluginRecord& operator=(const NPGeckoPluginRecord&) = delete;

  // The instance's record; null once closed.
  NPP Get() const { return m_npp; }
  void Close() { m_npp = nullptr; }

 private:
  NPP m_npp;
};

// Shared by the instance and every script object of its element.
using NPGeckoPluginRecordRef = std::shared_ptr<NPGeckoPluginRecord>;
