// The event controller of the process: it knows event sources by key.
//
// Test hook: the controller can record every emitted event (key, event name,
// number and argument). Recording is off unless a test turns it on; the
// record is read and cleared by tests only.
#pragma once

#include <vector>

#include "QOROmxEventSource.h"

// One emitted event as recorded by the test hook. The object argument is kept
// for identity only (no reference), so it must not be dereferenced.
struct QOREventRecordEntry {
  QORString key;
  QORString eventName;
  int number = 0;
  QOREventArgument::Kind kind = QOREventArgument::Kind::None;
  int integer = 0;
  const void* object = nullptr;
};

class QOR_SYSTEM_API QOROmxEventController {
 public:
  // Makes source known under key; the caller keeps ownership. E_INVALIDARG
  // for a null source or an empty key; E_FAIL when the key is held by another
  // source or the source already has a key (nothing changes then).
  static HRESULT AddEventSource(const char* key, QOROmxEventSource* source);
  // Forgets the source (the source's destructor does it too). E_FAIL when the
  // controller does not know it.
  static HRESULT RemoveEventSource(QOROmxEventSource* source);
  // The source known under key, or null. No ownership passes.
  static QOROmxEventSource* FindEventSource(const char* key);

  // Test hook (see above).
  static void SetTestRecording(bool on);
  static std::vector<QOREventRecordEntry> GetTestRecord();
  static void ClearTestRecord();

 private:
  friend class QOROmxEventSource;
  static void Record(const QOROmxEventSource& source, const char* eventName, int number,
                     const QOREventArgument& argument);
  QOROmxEventController() = delete;
};
