#include "QORVisFaceChartGenerator.h"

#include <cmath>
#include <new>

#include "QOR3DFaceGPEditHelper.h"
#include "QORCheck.h"
#include "QORVisFaceChart.h"
#include "QORVisUnwrapTrace.h"

QORVisFaceChartGenerator::~QORVisFaceChartGenerator() = default;

namespace {

HRESULT GenerateForRep(QOR3DCustomRep& rep, QORVisChartCollection& collection) {
  const int count = rep.GetGPCount();
  QOR_VIS_UNWRAP_TRACE(qorunwrap::GeneratorTrace(), "Retrieved %d GPs.\nCreating Charts...", count);
  for (int i = 0; i < count; ++i) {
    QORGraphicPrimitive* primitive = rep.GetGP(i);
    if (!primitive) continue;
    // The editor keeps the face it hands out alive until the chart holds it.
    QOR3DFaceGPEditHelper editor;
    if (auto* face = dynamic_cast<QOR3DFaceGP*>(primitive)) {
      const int edition = QOR3DFaceGPEditHelper::IsEditionPossible(face, &rep);
      if (edition == 1 &&
          SUCCEEDED(editor.ResetExtended(face, &rep, QOR3DFaceGPEditHelper::EnsureVBEditionPossible)))
        primitive = editor.GetFace();
      else if (edition == 4 && SUCCEEDED(editor.ResetExtended(
                                   face, &rep, QOR3DFaceGPEditHelper::ReplaceByDuplicateIfMultiAggreg)))
        primitive = editor.GetFace();
    }
    // A face with a vertex at infinity or NaN has no chart to give: every
    // size made from it is infinite or NaN, and no square would hold it.
    if (auto* face = dynamic_cast<QOR3DFaceGP*>(primitive)) {
      for (float c : face->GetVertices())
        if (!std::isfinite(c)) {
          Check_TRUE_Failed__("face vertices finite", __FILE__, __LINE__);
          return E_INVALIDARG;
        }
    }
    QORVisFaceChart* chart = new (std::nothrow) QORVisFaceChart(primitive, &rep);
    if (!chart) return E_OUTOFMEMORY;
    // Finite vertices far apart can still flatten beyond what a float holds.
    if (!std::isfinite(chart->GetWidth()) || !std::isfinite(chart->GetHeight()) ||
        !std::isfinite(chart->GetArea())) {
      delete chart;
      Check_TRUE_Failed__("chart size finite", __FILE__, __LINE__);
      return E_INVALIDARG;
    }
    if (collection.Append(chart) != 1) {
      delete chart;
      return E_OUTOFMEMORY;
    }
  }
  QOR_VIS_UNWRAP_TRACE(qorunwrap::GeneratorTrace(), "OK!\n");
  return S_OK;
}

}  // namespace

HRESULT QORVisFaceChartGenerator::Generate(const QORListPtrQOR3DRep& reps,
                                           QORVisChartCollection& collection) {
  HRESULT hr = S_OK;
  for (QOR3DRep* rep : reps) {
    if (!rep) break;
    if (auto* surfacic = dynamic_cast<QORSurfacicRep*>(rep); surfacic && !surfacic->EditMode()) {
      hr = E_INVALIDARG;
      break;
    }
    auto* custom = dynamic_cast<QOR3DCustomRep*>(rep);
    if (!custom) {
      hr = E_INVALIDARG;
      break;
    }
    hr = GenerateForRep(*custom, collection);
    if (FAILED(hr)) break;
  }
  if (FAILED(hr)) collection.Empty();
  return hr;
}
