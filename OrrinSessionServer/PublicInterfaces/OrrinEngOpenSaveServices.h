// Open, lookup, save and close of the PLM objects of the modelling session,
// shared by the three command libraries. Roots opened for the session live
// in the main roots bag of the session server manager.
#pragma once

#include <vector>

#include "OrrinSessionServerExport.h"
#include "QORBaseUnknown.h"
#include "QORString.h"

class OrrinSessionErrorMgr;
class QORIAdpErrorMonitor;
class QORIAdpPLMIdentificator;
class QORIPLMComponent;
class QORListPtrQORIPLMComponent;
class QOROmbLifeCycleRootsBag;

class ORRIN_SESSION_API OrrinEngOpenSaveServices {
 public:
  // The component of physicalId loaded in the session, queried for
  // interfaceId, with a reference for the caller. E_FAIL for an empty id or a
  // null out; E_INVALIDARG for an id that is not 32 hexadecimal digits; the
  // space's code (E_FAIL when not loaded, E_NOINTERFACE). *out is null on
  // failure.
  static HRESULT SearchComponentInSession(const QORUnicodeString& physicalId, const GUID& interfaceId,
                                          void** out);

  // The 32 hexadecimal digits of the object's physical id. E_FAIL (text
  // untouched) for a null identifier or one without id.
  static HRESULT GetPhysicalId(QORIAdpPLMIdentificator* identifier, QORUnicodeString& physicalId);
  // The same for a component; the text is emptied first. E_FAIL for null.
  static HRESULT GetPhysicalId(QORIPLMComponent* component, QORUnicodeString& physicalId);

  // Appends the roots of the main bag (then, withSecondary, of the secondary
  // bag) that are PLM components, in bag order; the list holds a reference
  // on each. The manager lookup's code.
  static HRESULT GetRoots(QORListPtrQORIPLMComponent& list, bool withSecondary);
  // Appends the physical ids of the main bag's roots (the vector is not
  // emptied first). GetRoots' code.
  static HRESULT GetRootPhysicalIds(std::vector<QORUnicodeString>& physicalIds);

  // Whether the object of physicalId is a root of the main bag (the
  // secondary bag is not searched). alreadyOpen is false on failure: the
  // identification's code (E_FAIL for an object that does not exist), the
  // manager lookup's, or a root's identifier query's.
  static HRESULT IsAlreadyOpen(const QORUnicodeString& physicalId, bool& alreadyOpen);

  // Whether the session holds changes not saved yet. E_FAIL when the
  // session's PLM space cannot tell.
  static HRESULT IsSessionModified(bool& modified);

  // OpenPLMObjectWithBag into the manager's main roots bag, closing the
  // session's other objects first.
  static HRESULT OpenPLMObject(const QORUnicodeString& physicalId, const QORUnicodeString& openOptions,
                               QORBaseUnknown** root, QORUnicodeString& foundPhysicalId, bool& alreadyOpen,
                               OrrinSessionErrorMgr* errors);
  // Opens the object of physicalId into bag, for editing when openOptions
  // (a JSON object text, may be empty) holds "bEditMode": true, else for
  // visualization, and keeps it only when its root accepts through
  // OrrinISessionOpenFilter.
  // S_OK: opened; root (reference for the caller) and foundPhysicalId set.
  // S_FALSE: open already in the main bag (alreadyOpen true, nothing else
  // done), or refused with the reasons recorded in errors.
  // Failures: the identification's code (E_FAIL for an object that does not
  // exist); E_INVALIDARG for open options that are not a non-empty JSON
  // object; the close's code; the open's code; E_UNEXPECTED when the open
  // gave no root; E_FAIL when the root was refused without errors recorded.
  // The options are checked and the object identified before the others are
  // closed, so a failure there leaves the session as it was. A refused root
  // empties bag, and the representations it shares with objects open
  // already get back the load modes they had: the session's model is left
  // as it was. root is then still set, for the caller to release.
  // ClosePLMObjects' contract failure propagates.
  static HRESULT OpenPLMObjectWithBag(const QORUnicodeString& physicalId, const QORUnicodeString& openOptions,
                                      QOROmbLifeCycleRootsBag& bag, QORBaseUnknown** root,
                                      QORUnicodeString& foundPhysicalId, bool& alreadyOpen,
                                      OrrinSessionErrorMgr* errors, bool closeOthers);

  // Saves every root of both bags with their subtrees. The roots lookup's
  // code when there is nothing to save; S_FALSE when the store refused and
  // the reasons were recorded in errors (each with {"displayId", "pid"}); the
  // saver's code otherwise.
  static HRESULT SavePLMObjects(OrrinSessionErrorMgr* errors);

  // Empties the secondary and the main roots bag. The manager lookup's code;
  // E_FAIL without a session. Raises the contract failure
  // "ViewModelsMustBeDeletedFirst" while the client's scene or view model
  // exists.
  static HRESULT ClosePLMObjects();

 private:
  // The identifier of physicalId, loaded or not (reference for the caller).
  // E_FAIL for an empty id or an object that does not exist.
  static HRESULT FindPLMIdentifier(const QORUnicodeString& physicalId, QORIAdpPLMIdentificator*& identifier);
  static HRESULT IsAlreadyOpen(QORIAdpPLMIdentificator* identifier, bool& alreadyOpen);
  // E_INVALIDARG unless json is a non-empty JSON object; editMode is set only
  // when "bEditMode" is present.
  static HRESULT ReadOpenOptions(const QORUnicodeString& json, bool& editMode);
  // Opens identifier into bag and keeps it there when its open filter accepts
  // it (root then holds it for the caller); a refused root is taken out of
  // the bag again. S_FALSE when the refusal was recorded in errors.
  static HRESULT OpenAndFilter(QORIAdpPLMIdentificator* identifier, bool editMode,
                               QOROmbLifeCycleRootsBag& bag, QORBaseUnknown** root,
                               QORUnicodeString& foundPhysicalId, OrrinSessionErrorMgr* errors);
  // Records each item of the monitor that carries an error. E_FAIL for a null
  // monitor or collector, or when the monitor cannot be iterated.
  static HRESULT SaveErrors(QORIAdpErrorMonitor* monitor, OrrinSessionErrorMgr* errors);

  OrrinEngOpenSaveServices() = delete;
  ~OrrinEngOpenSaveServices() = delete;
};
