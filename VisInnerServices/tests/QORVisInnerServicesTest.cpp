// The kernel services for outside callers, through the exported classes, on
// the kernel stand-in's supports, graphic windows and scheduler.
#include <gtest/gtest.h>

#include <vector>

#include "QORObject.h"
#include "QORVisInnerServices.h"
#include "vSupport.h"

namespace {

using Svc = QORVisInnerServices;

// Supplies the default constructor that Owned needs for its new T().
class Window : public QORGraphicWindow {
 public:
  Window() : QORGraphicWindow(8, 8) {}
};

// A window of a class of its own still is a graphic window.
class DerivedWindow : public Window {
 public:
  // The parent named here is QORGraphicWindow, as Window has no meta object of its own. The
  // service's kind check climbs this link, so without it the class would not count as a graphic
  // window.
  static const QORMetaClass* MetaObject() {
    static const IID clsid = {0x1, 0x2, 0x3, {0, 0, 0, 0, 0, 0, 0, 4}};
    static const QORMetaClass meta("DerivedWindow", clsid, QORGraphicWindow::MetaObject(), "Tests");
    return &meta;
  }
  // The service asks the object through this virtual call; without the override it would see the
  // base class's meta object.
  const QORMetaClass* GetMetaObject() const override { return MetaObject(); }
};

// Holds the reference that new gives and returns it with Release, as these objects are counted and
// not deleted directly. Do not copy it: two owners would release one reference.
template <class T>
struct Owned {
  T* p = new T();
  ~Owned() { p->Release(); }
};

TEST(QORVisInnerServicesTest, RenderEngineModeIsStoredUnderItsLayerCodeAndReadBack) {
  struct Case {
    int type;
    int mode;
    int layer;
    int code;
  };
  // Columns are type, mode, layer and stored code. For {0, 1, 2, 3}, type 0 selects layer 2 and
  // mode 1 is stored as code 3; modes 1 and 3 trade places, 0 and 2 stay.
  const Case cases[] = {
      {0, 0, 2, 0}, {0, 1, 2, 3}, {0, 2, 2, 2}, {0, 3, 2, 1},
      {1, 1, 3, 3}, {1, 3, 3, 1}, {5, 1, 2, 3},  // any type but 1 is the first layer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode);
    // A new window for each case, so the other layer still has its starting code 2 when checked.
    Owned<Window> window;
    Svc::SetRenderEngineMode(*window.p, Svc::EViewpointType(c.type), Svc::ERenderEngineMode(c.mode));
    EXPECT_EQ(window.p->GetLayerEngineCode(c.layer), c.code);
    EXPECT_EQ(Svc::GetRenderEngineMode(*window.p, Svc::EViewpointType(c.type)), c.mode);
    const int otherLayer = c.layer == 2 ? 3 : 2;
    EXPECT_EQ(window.p->GetLayerEngineCode(otherLayer), 2) << "other layer untouched";
    // The scheduler is shared by all tests; a request left waiting would spoil the pending counts
    // checked further down.
    QORVisualizationScheduler::GetInstance()->ProcessDrawRequests();
  }
}

TEST(QORVisInnerServicesTest, UnknownLayerCodeReadsAsMode2) {
  Owned<Window> window;
  // Written straight to layer 3, since the service stores no such codes. Each maps to -1, which
  // reading turns into mode 2.
  for (int code : {-1, 4, 9}) {
    SCOPED_TRACE(code);
    window.p->SetLayerEngineCode(3, code);
    EXPECT_EQ(Svc::GetRenderEngineMode(*window.p, Svc::eSecondViewpointLayer), 2);
  }
}

TEST(QORVisInnerServicesTest, SupportThatIsNotAGraphicWindowIsLeftAlone) {
  QORSupport* support = new QORSupport(8, 8);
  // On a graphic window code 0 would read as mode 0, so the 2 below shows that the stored code is
  // not used.
  support->SetLayerEngineCode(2, 0);
  EXPECT_EQ(Svc::GetRenderEngineMode(*support, Svc::eFirstViewpointLayer), 2);

  Svc::SetRenderEngineMode(*support, Svc::eFirstViewpointLayer, Svc::ERenderEngineMode(1));
  EXPECT_EQ(support->GetLayerEngineCode(2), 0);
  EXPECT_EQ(QORVisualizationScheduler::GetInstance()->GetPendingCount(), 0);
  support->Release();
}

TEST(QORVisInnerServicesTest, WindowOfDerivedClassIsAGraphicWindow) {
  Owned<DerivedWindow> window;
  Svc::SetRenderEngineMode(*window.p, Svc::eSecondViewpointLayer, Svc::ERenderEngineMode(3));
  EXPECT_EQ(Svc::GetRenderEngineMode(*window.p, Svc::eSecondViewpointLayer), 3);
  // Exactly one request was waiting, the one made by setting the mode.
  EXPECT_EQ(QORVisualizationScheduler::GetInstance()->ProcessDrawRequests(), 1);
}

TEST(QORVisInnerServicesTest, ModeOutOfRangeWritesNothingButStillRedraws) {
  Owned<Window> window;
  // Code 1 differs from the starting 2, so both a write and a reset would be noticed. Mode 7 maps
  // to -1, which skips the store but not the redraw request after it.
  window.p->SetLayerEngineCode(2, 1);
  Svc::SetRenderEngineMode(*window.p, Svc::eFirstViewpointLayer, Svc::ERenderEngineMode(7));
  EXPECT_EQ(window.p->GetLayerEngineCode(2), 1);
  EXPECT_EQ(QORVisualizationScheduler::GetInstance()->GetPendingCount(), 1);
  EXPECT_EQ(QORVisualizationScheduler::GetInstance()->ProcessDrawRequests(), 1);
  EXPECT_EQ(window.p->GetFrameCount(), 1);
}

// Records the publisher and data of each call, so tests can check how often and with what the
// callback ran.
class Subscriber : public QORObject {
 public:
  void OnBeginDraw(QORBaseUnknown* publisher, const char*, void*, void* data) {
    calls.push_back({publisher, data});
  }
  struct Call {
    QORBaseUnknown* publisher;
    void* data;
  };
  std::vector<Call> calls;
};

// Members are destroyed in reverse order, so the window's reference is released before the
// subscriber's.
class VisInnerServicesBeginDrawTest : public testing::Test {
 protected:
  // One request and its processing make one draw, so a subscribed callback adds one entry per
  // call.
  void Draw() {
    QORVisualizationScheduler::GetInstance()->DrawRequest(window_.p);
    QORVisualizationScheduler::GetInstance()->ProcessDrawRequests();
  }
  // The cast drops the class from the pointer's type, so it may only be called on a Subscriber.
  QORSubscriberMethod method_ = static_cast<QORSubscriberMethod>(&Subscriber::OnBeginDraw);
  Owned<Subscriber> subscriber_;
  Owned<Window> window_;
  int data_ = 0;
  int otherData_ = 0;
};

TEST_F(VisInnerServicesBeginDrawTest, SubscriberIsCalledAtEveryDrawUntilRemoved) {
  EXPECT_NE(Svc::AddBeginingDrawCB(subscriber_.p, window_.p, method_, &data_), 0);
  Draw();
  Draw();
  ASSERT_EQ(subscriber_.p->calls.size(), 2u);
  EXPECT_EQ(subscriber_.p->calls[0].publisher, window_.p);
  EXPECT_EQ(subscriber_.p->calls[0].data, &data_);

  // Removal matches the data pointer too: with &otherData_ the third draw is still recorded, and
  // only &data_ stops the fourth.
  Svc::RemoveBeginingDrawCB(subscriber_.p, window_.p, &otherData_);
  Draw();
  EXPECT_EQ(subscriber_.p->calls.size(), 3u) << "removal with other data keeps the callback";

  Svc::RemoveBeginingDrawCB(subscriber_.p, window_.p, &data_);
  Draw();
  EXPECT_EQ(subscriber_.p->calls.size(), 3u);
}

TEST_F(VisInnerServicesBeginDrawTest, NullWindowGivesZeroAndSubscribesNothing) {
  EXPECT_EQ(Svc::AddBeginingDrawCB(subscriber_.p, nullptr, method_, &data_), 0);
  Svc::RemoveBeginingDrawCB(subscriber_.p, nullptr, &data_);  // nothing to remove, must not fail
  // Draws the real window, to show that the null one did not lead to a subscription elsewhere.
  Draw();
  EXPECT_TRUE(subscriber_.p->calls.empty());
}

TEST(QORVisInnerServicesTest, SpriteDeactivationReachesTheLetterAsAnInt) {
  QORSupport* support = new QORSupport(4, 4);
  Svc::ForceSpriteDeactivation(*support, true);
  EXPECT_EQ(support->GetLetter()->GetForcedSpritesDeactivation(), 1);
  // Going back from 1 shows that the 0 was passed on and is not just a starting value.
  Svc::ForceSpriteDeactivation(*support, false);
  EXPECT_EQ(support->GetLetter()->GetForcedSpritesDeactivation(), 0);
  support->Release();
}

TEST(QORVisInnerServicesTest, AssignmentGivesTheObjectItself) {
  Svc a, b;
  EXPECT_EQ(&(a = b), &a);
}

}  // namespace
