/*
 * Keeps copies of connection and open records while recording is on. One mutex guards the switch
 * and both lists; readers get copies, and turning recording on or off leaves the lists as they are
 * until ClearRecords empties them.
 */
#include <mutex>
#include <new>

#include "QORPLMAccessRecords.h"

namespace {

struct Records {
  std::mutex mutex;
  bool on = false;
  std::vector<QORPLMConnectionRecord> connections;
  std::vector<QORPLMOpenRecord> opens;
};

Records& State() {
  static Records records;
  return records;
}

}  // namespace

void QORPLMTestHooks::SetRecording(bool on) {
  std::lock_guard lock(State().mutex);
  State().on = on;
}

bool QORPLMTestHooks::IsRecording() {
  std::lock_guard lock(State().mutex);
  return State().on;
}

std::vector<QORPLMConnectionRecord> QORPLMTestHooks::GetConnectionRecord() {
  std::lock_guard lock(State().mutex);
  return State().connections;
}

std::vector<QORPLMOpenRecord> QORPLMTestHooks::GetOpenRecord() {
  std::lock_guard lock(State().mutex);
  return State().opens;
}

void QORPLMTestHooks::ClearRecords() {
  std::lock_guard lock(State().mutex);
  State().connections.clear();
  State().opens.clear();
}

// The switch is read under the same lock as the append, so nothing is added after
// SetRecording(false) returns. When memory runs out, the record is dropped and the caller goes on.
void QORPLMRecordConnection(const QORPLMConnectionRecord& record) {
  std::lock_guard lock(State().mutex);
  if (!State().on) return;
  try {
    State().connections.push_back(record);
  } catch (const std::bad_alloc&) {
  }
}

void QORPLMRecordOpen(const QORPLMOpenRecord& record) {
  std::lock_guard lock(State().mutex);
  if (!State().on) return;
  try {
    State().opens.push_back(record);
  } catch (const std::bad_alloc&) {
  }
}
