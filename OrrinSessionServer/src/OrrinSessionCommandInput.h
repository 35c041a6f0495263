// Reading of "param_input", shared by the session commands: the text is read
// with the command's Deserialize and parsed when it is not empty; missing
// required keys are reported on the standard error stream.
#pragma once

#include <iostream>

#include "JSONStreams.h"
#include "OvnParameters.h"
#include "QORString.h"

// Reads "param_input" into json. Returns Deserialize's code (S_FALSE when the
// set has none), or E_FAIL when a non-empty text is not a JSON object. read
// tells whether a non-empty text was read; json stays empty otherwise.
template <class Command>
HRESULT OrrinReadParamInput(Command& command, const Ovn::Parameters& in, JSON::JIStream& json, bool& read) {
  QORUnicodeString text;
  const HRESULT hr = command.Deserialize(in, text);
  read = !text.IsEmpty();
  if (read && !json.Parse(text, true)) return E_FAIL;
  return hr;
}

// Prints the console line of a missing input key (the two spaces are the
// text clients know) and returns E_FAIL.
inline HRESULT OrrinReportMissingKey(const char* key) {
  std::cerr << "input JSON does not contain key:  " << key << std::endl;
  return E_FAIL;
}
