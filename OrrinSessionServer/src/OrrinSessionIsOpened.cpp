/*
 * Takes a physical id from the JSON input, asks the open and save services whether that object is
 * open, and writes the answer as one JSON boolean.
 */
#include "OrrinSessionIsOpened.h"

#include <iostream>

#include "OrrinEngOpenSaveServices.h"
#include "OrrinSessionCommandInput.h"

OrrinSessionIsOpened::OrrinSessionIsOpened(Ovn::Node& node) : OrrinReadOnlyOperation(kName, node) {}

HRESULT OrrinSessionIsOpened::ProcessInput(const Ovn::Parameters& in) {
  JSON::JIStream json;
  bool read = false;
  const HRESULT hr = OrrinReadParamInput(*this, in, json, read);
  if (FAILED(hr)) return hr;
  // A missing key is refused here, before the work; an id that is present but empty passes.
  if (!json.Exist("_physicalId")) {
    std::cerr << "input JSON does not contain neither key:  "
              << "_physicalId" << std::endl;
    return E_FAIL;
  }
  physicalId_ = json.ReadString("_physicalId");
  return S_OK;
}

HRESULT OrrinSessionIsOpened::DoExecute() {
  _status = OrrinEngOpenSaveServices::IsAlreadyOpen(physicalId_, opened_);
  return _status;
}

HRESULT OrrinSessionIsOpened::ProcessOutput(Ovn::Parameters& out) {
  JSON::JOStream result;
  // Any code but S_OK gives false, whatever opened_ holds.
  result.Add("status_isopened", _status == S_OK && opened_);
  return Serialize(result.Stringify(), out);
}
