// Local-save editors and the process's editor registry.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "QOROmyClientEditorRegistry.h"
#include "QOROmyEditorStreamAdaptor.h"
#include "QOROmyEditorUnstreamAdaptor.h"
#include "QORPLMLocalSaveState.h"

// Its own interface is answered here and every other id goes to the base class.
void* QOROmyEditorStreamAdaptor::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIOmyEditorStream) return static_cast<QORIOmyEditorStream*>(this);
  return QORIOmyEditorStream::QueryOwnInterface(iid);
}

void* QOROmyEditorUnstreamAdaptor::QueryOwnInterface(const IID& iid) {
  if (iid == IID_QORIOmyEditorUnstream) return static_cast<QORIOmyEditorUnstream*>(this);
  return QORIOmyEditorUnstream::QueryOwnInterface(iid);
}

QOROmyEditor::QOROmyEditor(QORString name, int id, QORIOmyEditorStream* stream)
    : name_(std::move(name)), id_(id), stream_(stream) {}

QOROmyEditor::~QOROmyEditor() = default;

// A failure code set in the shared state is returned before the arguments are looked at. Ids come
// from a counter in that state that grows with each editor made; registering is a separate step.
HRESULT QOROmyClientEditorRegistry::CreateEditor(const char* name, QORIOmyEditorStream* stream, int mode,
                                                 QOROmyEditor*& editor) {
  editor = nullptr;
  QORPLMLocalSaveState& state = QORPLMLocalSaveState::Get();
  if (FAILED(state.failEditorCreation)) return state.failEditorCreation;
  if (!name || !*name || !stream || mode != kEveryLocalSave) return E_INVALIDARG;
  try {
    editor = new QOROmyEditor(QORString(name), ++state.lastEditorId, stream);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT QOROmyClientEditorRegistry::Register(const QOROmyEditor*& editor) {
  QORPLMLocalSaveState& state = QORPLMLocalSaveState::Get();
  if (FAILED(state.failEditorRegistration)) return state.failEditorRegistration;
  if (!editor || !editor->GetStream()) return E_INVALIDARG;
  // Names are unique in the registry: a second editor with a registered name is refused, even if
  // it is a different object.
  if (IsRegistered(editor->GetName().ConvertToChar())) return E_FAIL;
  // The registry holds the editor for the rest of the process; counting does
  // not change what an editor is.
  auto* held = const_cast<QOROmyEditor*>(editor);
  try {
    // Room is made before AddRef, so the push_back below cannot throw and leave a reference
    // counted for an editor that is not in the list.
    state.editors.reserve(state.editors.size() + 1);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  held->AddRef();
  state.editors.push_back(held);
  return S_OK;
}

// Looks through the list for an exact match of the name; a null name is never registered.
bool QOROmyClientEditorRegistry::IsRegistered(const char* name) {
  if (!name) return false;
  const std::vector<QOROmyEditor*>& editors = QORPLMLocalSaveState::Get().editors;
  return std::any_of(editors.begin(), editors.end(),
                     [name](const QOROmyEditor* e) { return e->GetName().str() == name; });
}
