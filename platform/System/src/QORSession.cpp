#include "QORSession.h"

namespace {
// The current session. A plain pointer: a session left at exit is not torn
// down while the libraries of its extensions are being finalised.
QORSession* current = nullptr;
}  // namespace

QORSession::QORSession(const char* name) : name_(name) {}

QORSession::~QORSession() = default;

QORSession* QORSession::GetPtrSession() { return current; }

HRESULT QORSession::CreateSession(const char* name, QORSession*& session) {
  session = nullptr;
  if (!name || !*name) return E_INVALIDARG;
  if (current) return E_FAIL;
  try {
    current = new QORSession(name);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  session = current;
  current->ChangeComponentState(QORComponentStateInService);
  return S_OK;
}

HRESULT QORSession::DeleteSession(const char* name) {
  if (!current || !name || current->name_.str() != name) return E_FAIL;
  // No longer current before its extensions go, so that they find no session.
  QORSession* session = current;
  current = nullptr;
  session->Release();
  return S_OK;
}
