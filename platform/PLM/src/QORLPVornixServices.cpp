/*
 * Answers two questions from a component's loaded row: its CAD identifier and whether it is
 * embedded.
 */
#include "QORLPVornixServices.h"

#include "QORPLMComponentImpl.h"
#include "QORPLMEngHooksState.h"

// Every outcome, failures included, reaches the one recording call at the end. On failure
// identifier is left untouched.
HRESULT QORLPVornixServices::GetCADIdentifier(QORBaseUnknown* object, QORUnicodeString& identifier) {
  HRESULT hr = E_INVALIDARG;
  if (object) {
    const QORPLMComponentCore* core = QORPLMCoreOf(object);
    if (!core) {
      hr = E_FAIL;
    } else if (core->Row().cadIdentifier.empty()) {
      identifier = QORUnicodeString();
      hr = S_FALSE;
    } else {
      identifier = QORUnicodeString(core->Row().cadIdentifier);
      hr = S_OK;
    }
  }
  QORPLMEngRecordCall(QORPLMEngCallKind::CADIdentifierQuery, object, hr);
  return hr;
}

// S_FALSE means not embedded and is a success code, so callers must compare with S_OK.
HRESULT QORLPVornixServices::IsEmbeddedComponent(QORBaseUnknown* reference) {
  if (!reference) return E_INVALIDARG;
  const QORPLMComponentCore* core = QORPLMCoreOf(reference);
  if (!core) return E_FAIL;
  return core->Row().embedded ? S_OK : S_FALSE;
}
