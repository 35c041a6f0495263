#include "OrrinSessionLocalSaveUnstream.h"

#include <string>
#include <vector>

#include "JSONStreams.h"
#include "OrrinEngOpenSaveServices.h"
#include "OrrinISessionServerManager.h"
#include "OrrinSessionHelper.h"
#include "QORIPLMComponent.h"
#include "QOROmbLifeCycleRootsBag.h"

HRESULT OrrinSessionLocalSaveUnstream::UnstreamBlock(QOROmyEditor* editor, const char* buffer,
                                                     uint32_t length) {
  if (!editor || (!buffer && length > 0)) return E_FAIL;
  HRESULT result = E_FAIL;
  JSON::JIStream block;
  if (!block.Parse(QORUnicodeString(std::string(buffer ? buffer : "", length)), true)) return E_FAIL;
  std::vector<QORUnicodeString> ids;
  if (block.Exist("rootPhysicalIdList")) ids = block.ReadStrings("rootPhysicalIdList");
  // The session holds one model: a block naming several roots is not ours to choose from.
  if (ids.size() != 1 || ids.front().IsEmpty()) return result;
  QORIPLMComponent_var root;
  OrrinEngOpenSaveServices::SearchComponentInSession(ids.front(), IID_QORIPLMComponent, root.put_void());
  OrrinISessionServerManager_var manager;
  OrrinSessionHelper::GetOrrinISessionServerManager(*manager.put());
  if (root && manager && manager->GetRootsBag()->IsEmpty())
    result = manager->GetRootsBag()->Insert(root.get());
  return result;
}
