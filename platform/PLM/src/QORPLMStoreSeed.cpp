#include "QORPLMStoreSeed.h"

namespace {

QORPLMComponentRow NewRow(QORPLMComponentKind kind, std::string_view knowledgeType, const char* lateType,
                          std::string_view displayName) {
  QORPLMComponentRow row;
  row.physicalId = QORPLMPhysicalId::Generate();
  row.kind = kind;
  row.knowledgeType = std::string(knowledgeType);
  row.lateType = lateType;
  row.displayName = std::string(displayName);
  return row;
}

}  // namespace

HRESULT QORPLMStoreSeed::DefineStandardTypes(QORPLMStore& store) {
  using K = QORPLMValueKind;
  RETURN_IF_FAILED(store.DefineEnumeration({"OskDicEnum", "", {}}));
  RETURN_IF_FAILED(store.DefineEnumeration({"V_ScaleEnum",
                                            "OskDicEnum",
                                            {"NormalScale", "LargeScale", "ExtraLargeScale", "SmallScale",
                                             "ExtraSmallScale", "NanometricScale"}}));
  const QORPLMAttributeDefinition name{"V_Name", K::String, ""};
  const QORPLMAttributeDefinition scale{"V_Scale", K::Enumeration, "V_ScaleEnum"};
  const QORPLMAttributeDefinition usage{"V_usage", K::String, ""};
  const QORPLMAttributeDefinition nature{"V_nature", K::String, ""};
  RETURN_IF_FAILED(store.DefineKnowledgeType(
      {"ZorpReference", "", QORPLMComponentKind::Reference, {}, {name, scale, usage}}));
  RETURN_IF_FAILED(store.DefineKnowledgeType(
      {"3DShape", "", QORPLMComponentKind::RepReference, {}, {name, scale, usage, nature}}));
  RETURN_IF_FAILED(store.DefineKnowledgeType(
      {"3DPart", "ZorpReference", QORPLMComponentKind::Reference, {"ZorpReference", "3DShape"}, {}}));
  RETURN_IF_FAILED(store.DefineKnowledgeType({kInstanceType, "", QORPLMComponentKind::Instance, {}, {name}}));
  return store.DefineKnowledgeType({kRepInstanceType, "", QORPLMComponentKind::RepInstance, {}, {name}});
}

QORPLMComponentRow QORPLMStoreSeed::Reference(std::string_view displayName, std::string_view knowledgeType) {
  return NewRow(QORPLMComponentKind::Reference, knowledgeType, kReferenceLateType, displayName);
}

QORPLMComponentRow QORPLMStoreSeed::Instance(const QORPLMComponentRow& owner,
                                             const QORPLMComponentRow& target, int64_t order,
                                             std::string_view displayName) {
  QORPLMComponentRow row =
      NewRow(QORPLMComponentKind::Instance, kInstanceType, kInstanceLateType, displayName);
  row.owner = owner.physicalId;
  row.target = target.physicalId;
  row.order = order;
  return row;
}

QORPLMComponentRow QORPLMStoreSeed::RepReference(const QORPLMComponentRow& owner,
                                                 std::string_view displayName,
                                                 std::string_view knowledgeType) {
  QORPLMComponentRow row =
      NewRow(QORPLMComponentKind::RepReference, knowledgeType, kRepReferenceLateType, displayName);
  row.owner = owner.physicalId;
  return row;
}

QORPLMComponentRow QORPLMStoreSeed::RepInstance(const QORPLMComponentRow& owner,
                                                const QORPLMComponentRow& target, int64_t order) {
  QORPLMComponentRow row =
      NewRow(QORPLMComponentKind::RepInstance, kRepInstanceType, kRepInstanceLateType, target.displayName);
  row.owner = owner.physicalId;
  row.target = target.physicalId;
  row.order = order;
  return row;
}
