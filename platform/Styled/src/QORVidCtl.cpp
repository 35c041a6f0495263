#include "QORVidCtl.h"

#include "QORSYP.h"

QORVidCtl::QORVidCtl() = default;

QORVidCtl::~QORVidCtl() {
  for (QORVidCtl* w : widgets_) w->Release();
}

void QORVidCtl::SetCustomStyle(const char* sheet, const char* style, const char* variant) {
  styleSheet_ = sheet ? sheet : "";
  style_ = style ? style : "";
  variant_ = variant ? variant : "";
}

QORString QORVidCtl::GetResourceFilename(int depth) const { return depth == 0 ? "QORVidCtl" : ""; }

QORVidCtl* QORVidCtl::TryRetrieveSypNamedObject(const char* name) const {
  if (!name) return nullptr;
  for (QORVidCtl* w : widgets_)
    if (w->sypName_ == name) return w;
  return nullptr;
}

bool QORVidCtl::RaiseEvent(const char* event) {
  if (!event || !owner_) return false;
  auto it = eventBindings_.find(event);
  if (it == eventBindings_.end()) return false;
  QORSYPEventArgs args{this, event};
  return owner_->InvokeEventHandler(it->second.c_str(), args);
}

bool QORVidCtl::InvokeEventHandler(const char* handler, QORSYPEventArgs& args) {
  const QORSYPMetaClassBuilder::EventHandler* h = builder_ ? builder_->FindEventHandler(handler) : nullptr;
  if (!h) return false;
  (*h)(*this, args);
  return true;
}

QORVidCtlTweaker::~QORVidCtlTweaker() = default;

QORString QORVidCtlTweaker::GetResourceFilename(int depth) const {
  return depth == 0 ? QORString("QORVidCtlTweaker") : QORVidCtl::GetResourceFilename(depth - 1);
}

HRESULT QORVidCtlTweaker::SetData(QORBaseUnknown*) { return S_OK; }

QORVidCtlTweakerint::~QORVidCtlTweakerint() = default;

QORString QORVidCtlTweakerint::GetResourceFilename(int depth) const {
  return depth == 0 ? QORString("QORVidCtlTweakerint") : QORVidCtlTweaker::GetResourceFilename(depth - 1);
}

QORVidCtlCheckBox::~QORVidCtlCheckBox() = default;
