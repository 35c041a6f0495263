#include "LumoCSGenUXSemanticsProcessorManager.h"

#include "LumoCSGenUXComputableSemanticsProcessor.h"
#include "LumoCSGenUXSemanticsObjectsTypes.h"
#include "QORDictionary.h"

LumoCSGenUXSemanticsProcessorManager::LumoCSGenUXSemanticsProcessorManager(const QORISpecObject_var& feature)
    : feature_(feature) {}

LumoCSGenUXSemanticsProcessorManager::~LumoCSGenUXSemanticsProcessorManager() {
  feature_ = nullptr;
  for (auto& [object, processor] : processors_) processor->Release();
  processors_.clear();
}

bool LumoCSGenUXSemanticsProcessorManager::NoteBody(const void* body) {
  return body && bodies_.insert(body).second;
}

HRESULT LumoCSGenUXSemanticsProcessorManager::GetProcessor(
    LumoCSGenUXComputableSemanticsObject* object, LumoCSGenUXComputableSemanticsProcessor*& processor) {
  if (!object) return E_FAIL;
  if (const auto it = processors_.find(object); it != processors_.end()) {
    processor = it->second;
    return S_OK;
  }
  QORUnicodeString type;
  if (FAILED(object->GetType(type)) || type.IsEmpty()) return E_FAIL;
  const QORUnicodeString className = LumoCSGenUXSemanticsObjectsTypes::ClassName(type, "SemanticsProcessor");
  QORBaseUnknown* created = QORCreateExternalObject(className.ConvertToChar());
  auto* made = dynamic_cast<LumoCSGenUXComputableSemanticsProcessor*>(created);
  if (!made) {
    if (created) created->Release();
    return E_FAIL;
  }
  made->SetFeature(feature_);
  made->SetSemanticsObject(object);
  processors_.emplace(object, made);
  processor = made;
  return S_OK;
}
