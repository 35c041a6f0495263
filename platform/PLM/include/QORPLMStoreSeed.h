// Seeding helpers of the PLM store, for tests, examples and the main job:
// the standard knowledge types and enumerations, and builders of new rows.
#pragma once

#include <string>
#include <string_view>

#include "QORPLMExport.h"
#include "QORPLMStore.h"
#include "QORPLMStoreRows.h"

class QOR_PLM_API QORPLMStoreSeed {
 public:
  // Late types of the in-memory objects the rows stand for.
  static constexpr const char* kReferenceLateType = "PCCMemZorpReference";
  static constexpr const char* kInstanceLateType = "PCCMemZorpInstance";
  static constexpr const char* kRepReferenceLateType = "PCCMemZorpRepReference";
  static constexpr const char* kRepInstanceLateType = "PCCMemZorpRepInstance";
  // Knowledge types of instances and representation instances.
  static constexpr const char* kInstanceType = "ZorpInstance";
  static constexpr const char* kRepInstanceType = "ZorpRepInstance";

  // Defines the enumerations "OskDicEnum" and "V_ScaleEnum" (its six scales)
  // and the knowledge types "ZorpReference", "3DShape", "3DPart" (aggregating
  // "ZorpReference" then "3DShape"), kInstanceType and kRepInstanceType, with
  // the attributes the engineering services read and write ("V_Name",
  // "V_Scale", "V_usage", "V_nature"). Returns the first failure.
  static HRESULT DefineStandardTypes(QORPLMStore& store);

  // New rows with new physical ids (revision 0: the store sets 1).
  static QORPLMComponentRow Reference(std::string_view displayName,
                                      std::string_view knowledgeType = "ZorpReference");
  static QORPLMComponentRow Instance(const QORPLMComponentRow& owner, const QORPLMComponentRow& target,
                                     int64_t order, std::string_view displayName);
  static QORPLMComponentRow RepReference(const QORPLMComponentRow& owner, std::string_view displayName,
                                         std::string_view knowledgeType = "3DShape");
  static QORPLMComponentRow RepInstance(const QORPLMComponentRow& owner, const QORPLMComponentRow& target,
                                        int64_t order);

 private:
  QORPLMStoreSeed() = delete;
};
