#include "QORGraphicWindow.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "QORCallback.h"
#include "vSupport.h"

const QORMetaClass* QORGraphicWindow::MetaObject() {
  static const IID clsid = {0x6b1f0d2a, 0x4c3e, 0x4f51, {0x9a, 0x10, 0x21, 0x7e, 0x5d, 0x40, 0x11, 0x31}};
  static const QORMetaClass meta("QORGraphicWindow", clsid, QORSupport::MetaObject(), "Visualization");
  return &meta;
}

const QORMetaClass* QORGraphicWindow::GetMetaObject() const { return MetaObject(); }

const char* QORGraphicWindow::GRAPHICWINDOW_BEGINING_DRAW() { return "QORGraphicWindow_BeginingDraw"; }

QORGraphicWindow::~QORGraphicWindow() = default;

void QORGraphicWindow::Redraw() {
  DispatchCallbacks(this, GRAPHICWINDOW_BEGINING_DRAW(), nullptr);
  ++frames_;
}

namespace {
std::mutex schedulerMutex;
std::vector<QORSupport*> pending;
}  // namespace

QORVisualizationScheduler* QORVisualizationScheduler::GetInstance() {
  static QORVisualizationScheduler scheduler;
  return &scheduler;
}

void QORVisualizationScheduler::DrawRequest(QORSupport* support) {
  if (!support) return;
  std::lock_guard lock(schedulerMutex);
  if (std::find(pending.begin(), pending.end(), support) != pending.end()) return;
  pending.push_back(support);  // first: when memory runs out, no reference is left behind
  support->AddRef();
}

int QORVisualizationScheduler::ProcessDrawRequests() {
  std::vector<QORSupport*> due;
  {
    std::lock_guard lock(schedulerMutex);
    due.swap(pending);
  }
  for (QORSupport* support : due) {
    if (auto* window = dynamic_cast<QORGraphicWindow*>(support))
      window->Redraw();
    else
      support->Draw();
    support->Release();
  }
  return static_cast<int>(due.size());
}

int QORVisualizationScheduler::GetPendingCount() const {
  std::lock_guard lock(schedulerMutex);
  return static_cast<int>(pending.size());
}

vSupport::vSupport() = default;
vSupport::~vSupport() = default;

VisSyncedCaptureDescription* enablePixelStreaming(QORSupport* support, HGLRC context, unsigned int* targets) {
  if (!support || !context) return nullptr;
  vSupport* letter = support->GetLetter();
  letter->streams_.push_back(std::make_unique<VisSyncedCaptureDescription>(support, context, targets));
  return letter->streams_.back().get();
}

void disablePixelStreaming(QORSupport* support, VisSyncedCaptureDescription* stream) {
  if (!support || !stream) return;
  std::erase_if(support->GetLetter()->streams_, [&](const auto& s) { return s.get() == stream; });
}
