// The interactive-application framework: one application object per process,
// made at static initialisation; the process entry finds it and runs it
// (begin, run, end).
#pragma once

#include <string>
#include <vector>

#include "QORAppFrameExport.h"
#include "QORBaseUnknown.h"
#include "QORMetaClass.h"
#include "QORObjectAllocator.h"
#include "QORString.h"

class QOR_APPFRAME_API QORInteractiveApplication : public QORBaseUnknown {
  QOR_DECLARE_ALLOCATION
 public:
  // The first application made becomes the process's application.
  explicit QORInteractiveApplication(const QORString& name);

  static const QORMetaClass* MetaObject();
  virtual const QORMetaClass* GetMetaObject() const;

  // Null before the application is made and after it is destroyed.
  static QORInteractiveApplication* GetApplication();
  const QORString& GetApplicationName() const { return name_; }
  // The process's arguments, program name first.
  const std::vector<std::string>& GetArguments() const { return arguments_; }

  // Begins, runs and ends the application; gives the process's exit code:
  // 0 on success, 2 when it could not begin, else what Run gives.
  int Main(int argc, char** argv);

  // A failure code ends the application before it runs.
  virtual HRESULT BeginApplication();
  // The exit code.
  virtual int Run();
  virtual void EndApplication();

 protected:
  ~QORInteractiveApplication() override;

 private:
  QORString name_;
  std::vector<std::string> arguments_;
};

// A document of the framework's dialog-based applications.
class QOR_APPFRAME_API QORDialogDocument : public QORBaseUnknown {
  QOR_DECLARE_ALLOCATION
 public:
  QORDialogDocument(QORInteractiveApplication* application, const QORString& name);

  static const QORMetaClass* MetaObject();
  virtual const QORMetaClass* GetMetaObject() const;

  QORInteractiveApplication* GetApplication() const { return application_; }
  const QORString& GetDocumentName() const { return name_; }

 protected:
  ~QORDialogDocument() override;

 private:
  QORInteractiveApplication* application_;  // outlives its documents
  QORString name_;
};
