#include "ExampleProductStore.h"

#include <memory>
#include <utility>
#include <vector>

#include "QORPLMStore.h"
#include "QORPLMStoreSeed.h"

namespace {

QORPLMPhysicalId Id(const char* text) {
  QORPLMPhysicalId id;
  QORPLMPhysicalId::Parse(text, id);
  return id;
}

QORPLMComponentRow WithId(QORPLMComponentRow row, const char* id) {
  row.physicalId = Id(id);
  return row;
}

QORPLMComponentRow Placed(QORPLMComponentRow row, double x, double y, double z) {
  row.position[9] = x;
  row.position[10] = y;
  row.position[11] = z;
  return row;
}

HRESULT Fail(HRESULT hr, const char* what, const QORPLMStore* store, std::string& error) {
  error = what;
  if (store && !store->GetLastError().message.empty()) error += ": " + store->GetLastError().message;
  return hr;
}

}  // namespace

HRESULT ExampleProductStore::Seed(const std::filesystem::path& folder, std::string& error) {
  std::unique_ptr<QORPLMStore> store;
  QORPLMStoreError openError;
  if (const HRESULT hr = QORPLMStore::Open(folder, store, &openError); FAILED(hr)) {
    error = "cannot open the store: " + openError.message;
    return hr;
  }
  if (const HRESULT hr = QORPLMStoreSeed::DefineStandardTypes(*store); FAILED(hr))
    return Fail(hr, "cannot define the knowledge types", store.get(), error);

  using Seed = QORPLMStoreSeed;
  const QORPLMComponentRow root = WithId(Seed::Reference("Bicycle"), kRootId);
  const QORPLMComponentRow frame = WithId(Seed::Reference("Frame assembly"), kFrameId);
  const QORPLMComponentRow wheel = WithId(Seed::Reference("Wheel assembly"), kWheelId);
  const QORPLMComponentRow tube = WithId(Seed::Reference("Tube", "3DPart"), kTubeId);
  const QORPLMComponentRow rim = WithId(Seed::Reference("Rim", "3DPart"), kRimId);
  const QORPLMComponentRow spoke = WithId(Seed::Reference("Spoke", "3DPart"), kSpokeId);

  QORPLMSaveBatch batch;
  batch.created = {root, frame, wheel, tube, rim, spoke};
  batch.created.push_back(WithId(Seed::Instance(root, frame, 1, "Frame.1"), kFrameInstanceId));
  batch.created.push_back(Placed(Seed::Instance(root, wheel, 2, "Front wheel"), 600, 0, 0));
  batch.created.push_back(Placed(Seed::Instance(root, wheel, 3, "Rear wheel"), -450, 0, 0));
  batch.created.push_back(Seed::Instance(frame, tube, 1, "Top tube"));
  batch.created.push_back(Placed(Seed::Instance(frame, tube, 2, "Down tube"), 0, -120, 0));
  batch.created.push_back(Seed::Instance(wheel, rim, 1, "Rim.1"));
  batch.created.push_back(Seed::Instance(wheel, spoke, 2, "Spoke.1"));
  const std::pair<const QORPLMComponentRow*, const char*> shapes[] = {
      {&tube, kTubeShapeId}, {&rim, kRimShapeId}, {&spoke, kSpokeShapeId}};
  for (const auto& [part, shapeId] : shapes) {
    const QORPLMComponentRow shape = WithId(Seed::RepReference(*part, part->displayName + " shape"), shapeId);
    batch.created.push_back(shape);
    batch.created.push_back(Seed::RepInstance(*part, shape, 1));
    batch.attributes.push_back({shape.physicalId, "V_nature", QORPLMValue::String("Definition")});
  }
  // A 3D part is known by its usage, as the parts the engineering commands create.
  for (const QORPLMComponentRow* part : {&tube, &rim, &spoke})
    batch.attributes.push_back({part->physicalId, "V_usage", QORPLMValue::String("3DPart")});
  batch.attributes.push_back({root.physicalId, "V_Name", QORPLMValue::String("Bicycle")});
  batch.attributes.push_back(
      {root.physicalId, "V_Scale", QORPLMValue::Enumeration("V_ScaleEnum", "NormalScale")});
  batch.attributes.push_back({frame.physicalId, "V_usage", QORPLMValue::String("Welded")});
  batch.attributes.push_back({tube.physicalId, "V_Name", QORPLMValue::String("Tube 28mm")});
  batch.attributes.push_back(
      {rim.physicalId, "V_Scale", QORPLMValue::Enumeration("V_ScaleEnum", "LargeScale")});

  std::vector<QORPLMRefusal> refused;
  if (const HRESULT hr = store->SaveBatch(batch, kUser, refused); FAILED(hr))
    return Fail(hr, refused.empty() ? "cannot write the product" : "the store holds the product already",
                store.get(), error);
  if (const HRESULT hr = store->AddAccount(kUser, kPassword); FAILED(hr))
    return Fail(hr, "cannot add the account", store.get(), error);
  if (const HRESULT hr = store->AddLoginTicket(kUser, kLoginTicket); FAILED(hr))
    return Fail(hr, "cannot add the login ticket", store.get(), error);
  return S_OK;
}
