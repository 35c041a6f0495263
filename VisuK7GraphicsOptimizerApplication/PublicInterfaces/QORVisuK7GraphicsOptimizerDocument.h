// The graphics optimizer program's one-shot document: it gives the framework
// the visualization's optimizer builder.
#pragma once

#include "GraphicsOptimizerApplication.h"
#include "VisuK7GraphicsOptimizerExport.h"

class VISUK7_OPTIMIZER_API QORVisuK7GraphicsOptimizerDocument : public GraphicsOptimizerDocument_OneShot {
  QOR_DECLARE_ALLOCATION
 public:
  explicit QORVisuK7GraphicsOptimizerDocument(QORInteractiveApplication* application);

  static const QORMetaClass* MetaObject();
  const QORMetaClass* GetMetaObject() const override;

  // E_INVALIDARG when builder is null; otherwise S_OK and a new builder,
  // owned by the caller, or null when memory runs out.
  HRESULT CreateBuilder(QORVisuK7GraphicsOptimizerBuilder** builder) override;

 protected:
  ~QORVisuK7GraphicsOptimizerDocument() override;
};
