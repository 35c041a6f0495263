/*
 * Names the application to its framework base class, describes it in a static meta object whose
 * parent is GraphicsOptimizerApplication's, and answers a request for a document with a new
 * QORVisuK7GraphicsOptimizerDocument tied to the given application.
 */
#include "QORVisuK7GraphicsOptimizerApplication.h"

#include "QORVisuK7GraphicsOptimizerDocument.h"

QORVisuK7GraphicsOptimizerApplication::QORVisuK7GraphicsOptimizerApplication()
    : GraphicsOptimizerApplication(QORString("QORVisuK7GraphicsOptimizerApplication")) {}

QORVisuK7GraphicsOptimizerApplication::~QORVisuK7GraphicsOptimizerApplication() = default;

const QORMetaClass* QORVisuK7GraphicsOptimizerApplication::MetaObject() {
  static const IID clsid = {0x3a9d5e41, 0x7b2c, 0x4e13, {0xa4, 0x5f, 0x60, 0x1b, 0x2c, 0x7d, 0x33, 0x01}};
  static const QORMetaClass meta("QORVisuK7GraphicsOptimizerApplication", clsid,
                                 GraphicsOptimizerApplication::MetaObject(),
                                 "VisuK7GraphicsOptimizerApplication");
  return &meta;
}

const QORMetaClass* QORVisuK7GraphicsOptimizerApplication::GetMetaObject() const { return MetaObject(); }

HRESULT QORVisuK7GraphicsOptimizerApplication::CreateDocument(QORInteractiveApplication* application,
                                                              GraphicsOptimizerDocument_OneShot** document) {
  // Checked before the store, so a refused call leaves the caller's variable untouched.
  if (!application || !document) return E_INVALIDARG;
  *document = new QORVisuK7GraphicsOptimizerDocument(application);
  // S_OK also covers an allocation that gave null, so the caller must test the pointer as well as
  // the code.
  return S_OK;
}

void QORVisuK7GraphicsOptimizerApplication::CustomizeOptimizer() {}
