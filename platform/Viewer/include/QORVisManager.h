// The visualization manager: modification notifications committed to it make
// the kernel rebuild what depends on the modified settings or objects.
#pragma once

#include "QORBaseUnknown.h"
#include "QORViewerExport.h"

class QOR_VIEWER_API QORModify {
 public:
  QORModify(QORBaseUnknown* object, const IID& classId, int level)
      : object_(object), classId_(classId), level_(level) {}
  QORBaseUnknown* GetObject() const { return object_; }
  const IID& GetClassId() const { return classId_; }
  int GetLevel() const { return level_; }

 private:
  QORBaseUnknown* object_;
  IID classId_;
  int level_;
};

class QOR_VIEWER_API QORVisManager {
 public:
  // The process's manager; null while none is available.
  static QORVisManager* GetVisManager();
  // Test hook: the manager is unavailable while set (off by default).
  static void SetUnavailableForTest(bool unavailable);

  void Commit(const QORModify& notification, QORBaseUnknown* object);
  int GetCommitCount() const { return commits_; }

 private:
  QORVisManager() = default;
  int commits_ = 0;
};

// Receiver of model modification notifications (objects of a document).
QOR_VIEWER_API extern const IID IID_QORIModelEvents;

class QOR_VIEWER_API QORIModelEvents : public QORBaseUnknown {
 public:
  virtual HRESULT Dispatch(const QORModify& notification) = 0;

 protected:
  ~QORIModelEvents() override;
};
