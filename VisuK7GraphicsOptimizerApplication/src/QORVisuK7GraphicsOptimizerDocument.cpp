/*
 * Hands out optimizer builders: each successful CreateBuilder call allocates a fresh object of a
 * file-local class, which takes all its behaviour from QORVisuK7GraphicsOptimizerBuilder.
 */
#include "QORVisuK7GraphicsOptimizerDocument.h"

namespace {

class QORVisuK7GraphicsOptimizerBuilderImpl final : public QORVisuK7GraphicsOptimizerBuilder {
 protected:
  // Being protected, it keeps holders from using delete; they give a builder up through Release.
  ~QORVisuK7GraphicsOptimizerBuilderImpl() override = default;
};

}  // namespace

QORVisuK7GraphicsOptimizerDocument::QORVisuK7GraphicsOptimizerDocument(QORInteractiveApplication* application)
    : GraphicsOptimizerDocument_OneShot(application, QORString("QORVisuK7GraphicsOptimizerDocument")) {}

QORVisuK7GraphicsOptimizerDocument::~QORVisuK7GraphicsOptimizerDocument() = default;

const QORMetaClass* QORVisuK7GraphicsOptimizerDocument::MetaObject() {
  // Differs from the application's identifier only in the last byte, 0x02 against 0x01.
  static const IID clsid = {0x3a9d5e41, 0x7b2c, 0x4e13, {0xa4, 0x5f, 0x60, 0x1b, 0x2c, 0x7d, 0x33, 0x02}};
  static const QORMetaClass meta("QORVisuK7GraphicsOptimizerDocument", clsid,
                                 GraphicsOptimizerDocument_OneShot::MetaObject(),
                                 "VisuK7GraphicsOptimizerApplication");
  return &meta;
}

const QORMetaClass* QORVisuK7GraphicsOptimizerDocument::GetMetaObject() const { return MetaObject(); }

HRESULT QORVisuK7GraphicsOptimizerDocument::CreateBuilder(QORVisuK7GraphicsOptimizerBuilder** builder) {
  if (!builder) return E_INVALIDARG;
  *builder = new QORVisuK7GraphicsOptimizerBuilderImpl();
  return S_OK;
}
