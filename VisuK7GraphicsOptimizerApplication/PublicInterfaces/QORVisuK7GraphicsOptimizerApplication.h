// The graphics optimizer program's application: it gives the framework the
// program's one-shot document.
#pragma once

#include "GraphicsOptimizerApplication.h"
#include "VisuK7GraphicsOptimizerExport.h"

class VISUK7_OPTIMIZER_API QORVisuK7GraphicsOptimizerApplication : public GraphicsOptimizerApplication {
  QOR_DECLARE_ALLOCATION
 public:
  QORVisuK7GraphicsOptimizerApplication();
  // Public: the process's one application is a global object.
  ~QORVisuK7GraphicsOptimizerApplication() override;

  static const QORMetaClass* MetaObject();
  const QORMetaClass* GetMetaObject() const override;

  // E_INVALIDARG (nothing stored) when either pointer is null; otherwise
  // S_OK and a new document for application, owned by the caller, or null
  // when memory runs out.
  HRESULT CreateDocument(QORInteractiveApplication* application,
                         GraphicsOptimizerDocument_OneShot** document) override;
  // The program adds nothing to the optimizer.
  void CustomizeOptimizer() override;
};
