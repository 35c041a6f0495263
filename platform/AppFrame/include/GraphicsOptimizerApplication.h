// The graphics optimizer's application base and one-shot document base: the
// application asks its leaf for the document, the document asks its leaf for
// the builder, and one run optimizes the parameters file named by "-input"
// into the file named by "-output".
#pragma once

#include "GraphicsOptimizerBuilder.h"
#include "QORInteractiveApplication.h"

class GraphicsOptimizerDocument_OneShot;

class QOR_APPFRAME_API GraphicsOptimizerApplication : public QORInteractiveApplication {
 public:
  explicit GraphicsOptimizerApplication(const QORString& name);

  static const QORMetaClass* MetaObject();
  const QORMetaClass* GetMetaObject() const override;

  // Makes the document and its interface; E_FAIL when either is missing.
  HRESULT BeginApplication() override;
  // 0 when the optimization ran, 3 when it failed.
  int Run() override;
  void EndApplication() override;

  GraphicsOptimizerDocument_OneShot* GetDocument() const { return document_; }

  // A new document for application in *document, owned by the caller.
  virtual HRESULT CreateDocument(QORInteractiveApplication* application,
                                 GraphicsOptimizerDocument_OneShot** document) = 0;
  // Lets the leaf add to the optimizer once the document is built.
  virtual void CustomizeOptimizer() = 0;

 protected:
  ~GraphicsOptimizerApplication() override;

 private:
  GraphicsOptimizerDocument_OneShot* document_ = nullptr;
};

class QOR_APPFRAME_API GraphicsOptimizerDocument_OneShot : public QORDialogDocument {
 public:
  GraphicsOptimizerDocument_OneShot(QORInteractiveApplication* application, const QORString& name);

  static const QORMetaClass* MetaObject();
  const QORMetaClass* GetMetaObject() const override;

  // A new builder in *builder, owned by the caller.
  virtual HRESULT CreateBuilder(QORVisuK7GraphicsOptimizerBuilder** builder) = 0;
  // Asks for the builder; E_FAIL when none comes.
  virtual HRESULT BuildDocumentInterface();
  virtual HRESULT UpdateDocumentInterface();
  // Lets the builder go.
  virtual void CleanDocumentInterface();

  QORVisuK7GraphicsOptimizerBuilder* GetBuilder() const { return builder_; }
  // Reads "tier=N" and "name=value" lines from input (blank lines and lines
  // starting with '#' skipped), builds, and writes "name=value" lines to
  // output, replaced whole or not at all (links written through, other hard
  // links kept, concurrent runs one after the other). E_INVALIDARG for a
  // path that is empty or not a regular file, or a malformed line;
  // QOR_E_READONLY_FILE for an output nobody may write; E_FAIL when the
  // output cannot be written or there is no builder. On failure the output
  // is as it was.
  HRESULT Optimize(const char* input, const char* output);

 protected:
  ~GraphicsOptimizerDocument_OneShot() override;

 private:
  QORVisuK7GraphicsOptimizerBuilder* builder_ = nullptr;
};
