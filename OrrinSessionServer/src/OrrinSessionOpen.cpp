/*
 * Opens the object named in the JSON input through the open and save services and reports the
 * outcome. The input step keeps the id and options, the work step keeps the code, the id found and
 * the already-open flag, and the output step builds its answer from these, in richer form above
 * version 1.
 */
#include "OrrinSessionOpen.h"

#include <iostream>

#include "OrrinEngOpenSaveServices.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionCommandInput.h"
#include "OrrinSessionHelper.h"
#include "OvnViewModelSharableObject.h"

OrrinSessionOpen::OrrinSessionOpen(Ovn::Node& node, int version)
    : OrrinBasicOperation(kName, node), version_(version) {}

HRESULT OrrinSessionOpen::ProcessInput(const Ovn::Parameters& in) {
  JSON::JIStream json;
  bool read = false;
  const HRESULT hr = OrrinReadParamInput(*this, in, json, read);
  if (FAILED(hr)) return hr;
  if (!json.Exist("_physicalId") && !json.Exist("_externalId")) {
    std::cerr << "input JSON does not contain neither key:  "
              << "_physicalId"
              << " nor "
              << "_externalId" << std::endl;
    return E_FAIL;
  }
  // Only the physical id names an object; an external id alone opens nothing.
  physicalId_ = json.ReadString("_physicalId");
  if (json.Exist("_openOptions")) openOptions_ = JSON::JOStream(json.ReadObject("_openOptions")).Stringify();
  return S_OK;
}

HRESULT OrrinSessionOpen::DoExecute() {
  _status = E_FAIL;
  // Version 1 creates no collector here.
  if (version_ > 1) _errorMgr = std::make_unique<OrrinSessionErrorMgr>();
  QORBaseUnknown_var root;
  QORUnicodeString found;
  _status = OrrinEngOpenSaveServices::OpenPLMObject(physicalId_, openOptions_, root.put(), found,
                                                    alreadyOpen_, _errorMgr.get());
  // An id given by the client is kept as it was; only an empty one is replaced by the id the
  // service found.
  if (SUCCEEDED(_status) && physicalId_.IsEmpty()) physicalId_ = found;
  return _status;
}

HRESULT OrrinSessionOpen::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  // S_FALSE is no failure code but still answers false: at version 2, S_FALSE with alreadyOpen_
  // set gives status_open false and status_isOpened true.
  if (_status == S_OK) {
    result.Add("status_open", true);
    result.Add("physical_id", physicalId_);
  } else {
    result.Add("status_open", false);
    if (version_ > 1) {
      result.Add("status_isOpened", alreadyOpen_);
      if (alreadyOpen_) {
        bool sceneCreated = false;
        OrrinISessionServerManager_var manager;
        if (SUCCEEDED(OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put()))) {
          OvnViewModelSharableObject* scene = nullptr;
          if (SUCCEEDED(manager->GetScene(scene)) && scene) {
            sceneCreated = true;
            // Only the scene's existence matters, so the reference GetScene handed out is given
            // back at once.
            scene->Release();
          }
        }
        result.Add("status_bSceneCreated", sceneCreated);
      }
    }
  }
  return Serialize(result.Stringify(), out);
}
