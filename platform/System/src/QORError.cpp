/*
 * Implements an error object and a process-wide stack of such errors, each pushed with a code and
 * an optional component. Pushing appends at the back, and lookups by code and component or by
 * index return an error with a reference added for the caller. The stack is bounded and can be
 * emptied as a whole.
 */
#include "QORError.h"

#include <deque>

const IID IID_QORError = {0x5f0c1a20, 0x3b7e, 0x4c61, {0x9d, 0x2a, 0x11, 0x4e, 0x7b, 0x90, 0x0c, 0x02}};

namespace {

struct StackEntry {
  HRESULT code;
  QORError_var error;
  QORBaseUnknown_var component;
};

// The stack keeps the latest errors only: a caller that never cleans it does
// not make it grow without bound.
constexpr size_t kMaxErrors = 256;

std::deque<StackEntry>& Stack() {
  // Never deleted, so errors can still be pushed or read while static objects are destroyed.
  static auto* stack = new std::deque<StackEntry>;
  return *stack;
}

}  // namespace

QORError::QORError(int level, const QORString& msgCatalog, const QORString& msgId,
                   const QORUnicodeString& nlsMessage)
    : level_(level), msgCatalog_(msgCatalog), msgId_(msgId), nlsMessage_(nlsMessage) {}

QORError::~QORError() = default;

void* QORError::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORError) return this;
  return QORBaseUnknown::QueryOwnInterface(iid);
}

HRESULT QORError::PushError(HRESULT code, QORError* error, QORBaseUnknown* component) {
  if (!error) return E_POINTER;
  StackEntry e{code, QORError_var(error), QORBaseUnknown_var(component)};
  auto& stack = Stack();
  // The oldest error makes room for the new one, so from then on every index shifts down by one
  // with each push.
  if (stack.size() == kMaxErrors) stack.pop_front();
  stack.push_back(std::move(e));
  return S_OK;
}

QORError* QORError::QORGetLastError(HRESULT code, QORBaseUnknown* component) {
  // Both sides are compared through GetImpl rather than by the pointers passed in. A null
  // component finds errors pushed without one.
  const QORBaseUnknown* wanted = component ? component->GetImpl() : nullptr;
  const auto& stack = Stack();
  // Searched from the back, so the latest matching error wins.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    const QORBaseUnknown* c = it->component ? it->component->GetImpl() : nullptr;
    if (it->code == code && c == wanted) {
      it->error->AddRef();
      return it->error.get();
    }
  }
  return nullptr;
}

int QORError::GetErrorCount() { return static_cast<int>(Stack().size()); }

QORError* QORError::GetError(int index) {
  const auto& stack = Stack();
  if (index < 0 || static_cast<size_t>(index) >= stack.size()) return nullptr;
  QORError* e = stack[static_cast<size_t>(index)].error.get();
  e->AddRef();
  return e;
}

void QORError::CleanErrors() {
  // Moved out first: releasing may run code that pushes new errors.
  std::deque<StackEntry> old;
  old.swap(Stack());
}
