/*
 * Keeps one process-wide list of event subscriptions, guarded by one mutex, and calls the methods
 * of those that match when a publisher dispatches an event.
 */
#include "QORCallback.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

struct Callback {
  int id;
  QORBaseUnknown* subscriber;
  QORBaseUnknown* publisher;
  std::string event;
  QORSubscriberMethod method;
  void* data;
};

std::mutex mutex;
std::vector<Callback> callbacks;
int lastId = 0;

}  // namespace

int AddCallback(QORBaseUnknown* subscriber, QORBaseUnknown* publisher, const char* event,
                QORSubscriberMethod method, void* data) {
  // Zero means refused. Real ids come from a counter raised before use, so the first one is 1.
  if (!subscriber || !publisher || !method || !event || !*event) return 0;
  std::lock_guard lock(mutex);
  callbacks.push_back({++lastId, subscriber, publisher, event, method, data});
  return lastId;
}

int RemoveCallbacksOn(QORBaseUnknown* subscriber, QORBaseUnknown* publisher, const char* event, void* data) {
  if (!event) return 0;
  std::lock_guard lock(mutex);
  const auto before = callbacks.size();
  std::erase_if(callbacks, [&](const Callback& c) {
    // The method is not compared, so one call removes every entry in which these four agree, and
    // the result can be more than 1.
    return c.subscriber == subscriber && c.publisher == publisher && c.event == event && c.data == data;
  });
  return static_cast<int>(before - callbacks.size());
}

int DispatchCallbacks(QORBaseUnknown* publisher, const char* event, void* info) {
  if (!publisher || !event) return 0;
  std::vector<Callback> due;
  {
    // Callbacks may subscribe or unsubscribe while they run.
    std::lock_guard lock(mutex);
    for (const Callback& c : callbacks)
      if (c.publisher == publisher && c.event == event) due.push_back(c);
  }
  // Runs from the copy and without the lock, so a subscription added by one of these methods is
  // first called at the next dispatch.
  for (const Callback& c : due) (c.subscriber->*c.method)(publisher, event, info, c.data);
  return static_cast<int>(due.size());
}
