#include "LumoCSGenUXRootSemanticsObject.h"

#include <algorithm>

#include "JSONStreams.h"
#include "LumoCSGenUXBaseManipulator.h"
#include "LumoCSGenUXLabeledSemanticsObject.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "LumoCSGenUXSemanticsParser.h"

const LumoCSGenUXRootSemanticsObject::Keys LumoCSGenUXRootSemanticsObject::Vocabulary = {"outputs",
                                                                                         "variables"};

LumoCSGenUXRootSemanticsObject::LumoCSGenUXRootSemanticsObject(const QORUnicodeString& operatorName)
    : LumoCSGenUXBaseSemanticsObject(LumoCSGenUXSemanticsObjectsTypes::ROOT, 0),
      operatorName_(operatorName) {}

LumoCSGenUXRootSemanticsObject::~LumoCSGenUXRootSemanticsObject() {
  for (LumoCSGenUXLabeledSemanticsObject* output : outputs_)
    if (output) output->Release();
  for (LumoCSGenUXLabeledSemanticsObject* variable : variables_)
    if (variable) variable->Release();
}

HRESULT LumoCSGenUXRootSemanticsObject::Parse(const JSON::JIStream& stream,
                                              LumoCSGenUXSemanticsParser& parser) {
  const char* variablesKey = Vocabulary.VARIABLES.ConvertToChar();
  if (stream.Exist(variablesKey)) {
    std::vector<QORUnicodeString> parsed;
    for (const JSON::JIStream& element : stream.ReadObjects(variablesKey)) {
      auto* variable = new LumoCSGenUXLabeledSemanticsObject(LumoCSGenUXLabeledSemanticsObject::kVariable);
      QORUnicodeString name;
      if (SUCCEEDED(variable->ReadName(element, name)) && SUCCEEDED(parser.AddExistingVariableKey(name)) &&
          SUCCEEDED(variable->ReadValue(element, parser))) {
        parsed.push_back(name);
        variables_.push_back(variable);
      } else {
        variable->Release();
      }
    }
    if (FAILED(parser.CheckExistingVariablesAreParsed(parsed))) return E_FAIL;
  }

  const char* outputsKey = Vocabulary.OUTPUTS.ConvertToChar();
  if (stream.Exist(outputsKey)) {
    std::vector<QORUnicodeString> names;
    for (const JSON::JIStream& element : stream.ReadObjects(outputsKey)) {
      auto* output = new LumoCSGenUXLabeledSemanticsObject(LumoCSGenUXLabeledSemanticsObject::kOutput);
      QORUnicodeString name;
      bool kept = false;
      if (SUCCEEDED(output->ReadName(element, name)) &&
          std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
        kept = SUCCEEDED(output->ReadValue(element, parser));
      }
      if (kept)
        outputs_.push_back(output);
      else
        output->Release();
    }
  }
  return SetMode(1);
}

HRESULT LumoCSGenUXRootSemanticsObject::BuildManipulators(
    LumoCSGenUXSemanticsProcessorManager& manager, std::vector<QORUnicodeString> names,
    std::vector<LumoCSGenUXBaseManipulator*>& out) const {
  // What the caller placed in out before this build is the caller's: only
  // the places added here are filtered.
  const size_t first = out.size();
  for (LumoCSGenUXLabeledSemanticsObject* output : outputs_) {
    if (!output) return E_FAIL;
    output->BuildManipulators(manager, names, out);
  }
  for (size_t i = first; i < out.size(); ++i) {
    LumoCSGenUXBaseManipulator*& manipulator = out[i];
    if (!manipulator) continue;
    std::vector<QORUnicodeString> manipulated;
    manipulator->GetManipulatedInputNames(manipulated);
    const bool kept = std::all_of(manipulated.begin(), manipulated.end(), [&](const QORUnicodeString& name) {
      return std::find(names.begin(), names.end(), name) != names.end();
    });
    if (kept) {
      manipulator->SetOperatorName(operatorName_);
    } else {
      delete manipulator;
      manipulator = nullptr;
    }
  }
  return S_OK;
}

HRESULT LumoCSGenUXRootSemanticsObject::GetOperatorName(QORUnicodeString& name) const {
  if (operatorName_.IsEmpty()) return E_FAIL;
  name = operatorName_;
  return S_OK;
}

HRESULT LumoCSGenUXRootSemanticsObject::GetVariable(const QORUnicodeString& name,
                                                    LumoCSGenUXStructureSemanticsObject*& value) const {
  for (const LumoCSGenUXLabeledSemanticsObject* variable : variables_) {
    QORUnicodeString own;
    if (!variable || FAILED(variable->GetName(own)) || own != name) continue;
    if (SUCCEEDED(variable->GetValue(value))) return S_OK;
  }
  return E_FAIL;
}

HRESULT LumoCSGenUXRootSemanticsObject::GetOutputs(
    std::vector<LumoCSGenUXLabeledSemanticsObject*>& entries) const {
  entries = outputs_;
  return outputs_.empty() ? E_FAIL : S_OK;
}

HRESULT LumoCSGenUXRootSemanticsObject::GetVariables(
    std::vector<LumoCSGenUXLabeledSemanticsObject*>& entries) const {
  entries = variables_;
  return variables_.empty() ? E_FAIL : S_OK;
}
