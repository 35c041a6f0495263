// The Direct3D bridge through its exported classes, on the kernel stand-in's
// interop device and rasterizer manager. The factory's first creation, kept
// for the process, is tested in a program of its own.
#include <gtest/gtest.h>

#include "QORVisTestHooks.h"
#include "VisD3DTestTextures.h"
#include "VisTextureD3DInterop.h"
#include "VisTextureFactoryD3DInterop.h"
#include "vInteropDevice.h"

namespace {

// Empty types suffice, as registration is checked only through identifiers and reference counts.
class TestDevice : public ID3D11Device {};
class TestContext : public ID3D11DeviceContext {};
class TestFactory : public IDXGIFactory {};

// Reads the count without changing it: with 2 references AddRef makes 3 and Release returns the 2
// that remain. The caller must hold a reference, or Release would destroy the object.
ULONG RefCount(QORBaseUnknown* p) {
  p->AddRef();
  return p->Release();
}

using visd3dtest::Content;
using visd3dtest::FilledTexture;
using visd3dtest::Read;

TEST(VisTextureD3DInteropTest, DefaultAndEmptyHandleHaveNoDirect3DTexture) {
  VisTextureD3DInterop empty;
  EXPECT_FALSE(empty.GetIVisTexture());
  EXPECT_EQ(empty.GetD3DTexture(), nullptr);
  EXPECT_FALSE(empty.IsLocked());

  // The braces matter: with parentheses this line would declare a function instead of an object.
  VisTextureD3DInterop fromEmpty{IVisTexturePtr()};
  EXPECT_FALSE(fromEmpty.GetIVisTexture());
  EXPECT_EQ(fromEmpty.GetD3DTexture(), nullptr);
}

TEST(VisTextureD3DInteropTest, EngineTextureWithoutSharedCounterpartKeepsHandleOnly) {
  IVisTexturePtr texture = FilledTexture(2, 2, 9);
  // Counts are compared with this value, so the test does not depend on how many references
  // FilledTexture leaves.
  const ULONG before = RefCount(texture.get());
  {
    // The inner scope ends the handle before the last check, which shows that its one reference is
    // given back.
    VisTextureD3DInterop interop(texture);
    EXPECT_EQ(interop.GetIVisTexture().get(), texture.get());
    EXPECT_EQ(interop.GetD3DTexture(), nullptr);
    EXPECT_EQ(RefCount(texture.get()), before + 1);
  }
  EXPECT_EQ(RefCount(texture.get()), before);
}

TEST(VisTextureD3DInteropTest, CreatedTextureIsSharedWithValuesInOrder) {
  // Four different numbers are passed, so two values swapped on their way to the kernel would show
  // in the loop below.
  VisTextureD3DInterop* interop =
      VisTextureFactoryD3DInterop::CreateD3DTextureInterop(IVisTextureFormat::RGBA8, 4, 2, 3, 7);
  ASSERT_NE(interop, nullptr);
  EXPECT_NE(VisTextureFactoryD3DInterop::s_impl, nullptr);

  IVisTexturePtr& texture = interop->GetIVisTexture();
  ASSERT_TRUE(texture);
  // Refers into the engine texture and is valid only while interop keeps that texture alive.
  const VisTextureInterop& info = *texture->GetInterop();
  EXPECT_EQ(info.GetExternal().source, VisTextureInterop::Source::D3DShared);
  const uint32_t expected[4] = {4, 2, 3, 7};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(info.GetExternal().values[i], expected[i]) << "value " << i;
  EXPECT_EQ(texture->GetImage()->GetFormat(), QORPixelImage::kRGBA);

  ID3D11Texture2D* d3d = interop->GetD3DTexture();
  ASSERT_NE(d3d, nullptr);
  // The handle's pointer must be the one the interop device finds under the texture's handle, not
  // a second Direct3D texture.
  EXPECT_EQ(d3d, vInteropDevice::GetD3DTexture(info.GetInteropTextureHandle()));
  const Content c = Read(d3d);
  EXPECT_EQ(c.width, 4);
  EXPECT_EQ(c.height, 2);
  EXPECT_FALSE(interop->IsLocked());

  // The factory is made once and kept.
  VisTextureFactoryImpl* factory = VisTextureFactoryD3DInterop::s_impl;
  // The texture itself is of no interest and is deleted at once; the call only gives the factory a
  // chance to be replaced.
  delete VisTextureFactoryD3DInterop::CreateD3DTextureInterop(IVisTextureFormat::Grey8, 1, 1, 1, 0);
  EXPECT_EQ(VisTextureFactoryD3DInterop::s_impl, factory);

  // The shared texture goes with its engine texture.
  const vInteropTextureHandle handle = info.GetInteropTextureHandle();
  delete interop;
  EXPECT_EQ(vInteropDevice::GetD3DTexture(handle), nullptr);
}

TEST(VisTextureD3DInteropTest, TexturesTheFactoryDoesNotMakeGiveNull) {
  struct Case {
    const char* name;
    IVisTextureFormat::Type format;
    uint32_t width, height;
  };
  // Each case has one fault: the zero sides come with a valid format, the bad formats with a valid
  // 4 x 4 size.
  const Case cases[] = {
      {"zero width", IVisTextureFormat::RGB8, 0, 4},
      {"zero height", IVisTextureFormat::RGB8, 4, 0},
      {"unknown format", IVisTextureFormat::Unknown, 4, 4},
      {"format out of range", static_cast<IVisTextureFormat::Type>(42), 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VisTextureFactoryD3DInterop::CreateD3DTextureInterop(c.format, c.width, c.height, 1, 0),
              nullptr);
  }
}

// Lock reports success but keeps no state, so IsLocked stays false even between Lock and Unlock;
// callers cannot use it to tell whether they hold a lock.
TEST(VisTextureD3DInteropTest, LockAndUnlockSucceedAndLeaveItUnlocked) {
  VisTextureD3DInterop interop(FilledTexture(1, 1, 0));
  EXPECT_EQ(interop.Lock(), S_OK);
  EXPECT_FALSE(interop.IsLocked());
  EXPECT_EQ(interop.Unlock(), S_OK);
  EXPECT_FALSE(interop.IsLocked());
}

TEST(VisTextureD3DInteropTest, CopiesShareTheEngineTextureAndOutliveTheOriginal) {
  VisTextureD3DInterop* original =
      VisTextureFactoryD3DInterop::CreateD3DTextureInterop(IVisTextureFormat::RGB8, 3, 3, 1, 0);
  ASSERT_NE(original, nullptr);
  // Raw pointers take no reference, so after the delete only the two copies keep the textures
  // alive.
  IVisTexture* engine = original->GetIVisTexture().get();
  ID3D11Texture2D* d3d = original->GetD3DTexture();

  VisTextureD3DInterop copy(*original);
  // Made empty and then assigned, so that assignment is tested as well as copy construction.
  VisTextureD3DInterop assigned;
  assigned = *original;
  delete original;

  for (VisTextureD3DInterop* c : {&copy, &assigned}) {
    EXPECT_EQ(c->GetIVisTexture().get(), engine);
    EXPECT_EQ(c->GetD3DTexture(), d3d);
  }
  // The engine texture is alive, so its shared texture still is.
  EXPECT_EQ(Read(d3d).width, 3);
}

// Gives each test a new 2 x 2 shared texture, whose first value reads 0 until something is copied
// into it. Tests start the rasterizer themselves and TearDown stops it, so no test inherits a
// running one.
class VisTextureD3DInteropSyncTest : public testing::Test {
 protected:
  void SetUp() override {
    shared_ = VisTextureFactoryD3DInterop::CreateD3DTextureInterop(IVisTextureFormat::RGB8, 2, 2, 1, 0);
    ASSERT_NE(shared_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when SetUp's assertion fails; shared_ is null then, and deleting null
    // does nothing.
    delete shared_;
    vRasterizerManager::Shutdown();
  }
  VisTextureD3DInterop* shared_ = nullptr;
};

TEST_F(VisTextureD3DInteropSyncTest, RunningRasterizerCopiesOtherTextureIntoSharedOne) {
  // Needed for the copy: the next test shows that without it the same call changes nothing.
  vRasterizerManager::Startup();
  IVisTexturePtr other = FilledTexture(2, 2, 200);
  shared_->SyncUpdateInterop(other);
  EXPECT_EQ(Read(shared_->GetD3DTexture()).first, 200);
}

// Takes away one condition at a time: first the rasterizer, then the source texture, then the
// target's own texture. The source holds 200, so a copy made by mistake would show against the 0.
TEST_F(VisTextureD3DInteropSyncTest, NothingHappensWithoutRasterizerOrTexture) {
  IVisTexturePtr other = FilledTexture(2, 2, 200);
  shared_->SyncUpdateInterop(other);
  EXPECT_EQ(Read(shared_->GetD3DTexture()).first, 0) << "no rasterizer";

  vRasterizerManager::Startup();
  IVisTexturePtr empty;
  shared_->SyncUpdateInterop(empty);
  EXPECT_EQ(Read(shared_->GetD3DTexture()).first, 0) << "empty other texture";

  // The rasterizer is still running and other is filled, so only the missing texture can stop this
  // copy.
  VisTextureD3DInterop noTexture;
  noTexture.SyncUpdateInterop(other);  // must not reach the rasterizer
  EXPECT_EQ(Read(shared_->GetD3DTexture()).first, 0);
}

TEST(VisTextureFactoryD3DInteropTest, RegisteredDeviceGetsOneIdentifierAndIsKept) {
  ID3D11DevicePtr device;
  device.attach(new TestDevice());
  ID3D11DeviceContextPtr context;
  context.attach(new TestContext());
  IDXGIFactoryPtr factory;
  factory.attach(new TestFactory());

  // Registered devices are counted for the whole process and other tests may have added some, so
  // only the difference is checked.
  const int registered = vInteropDevice::GetRegisteredDeviceCountForTest();
  const uint32_t id = VisTextureFactoryD3DInterop::RegisterDevice(device, context, factory);
  EXPECT_NE(id, 0u);
  // One reference is the local pointer's and one the registry's; attach took over the first from
  // new without adding another.
  EXPECT_EQ(RefCount(device.get()), 2u);
  EXPECT_EQ(RefCount(context.get()), 2u);
  EXPECT_EQ(VisTextureFactoryD3DInterop::RegisterDevice(device, context, factory), id);

  ID3D11DevicePtr second;
  second.attach(new TestDevice());
  // Context and factory are the same as before, so it is the device that decides the identifier.
  const uint32_t other = VisTextureFactoryD3DInterop::RegisterDevice(second, context, factory);
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, id);

  EXPECT_EQ(VisTextureFactoryD3DInterop::RegisterDevice(ID3D11DevicePtr(), context, factory), 0u);
  // Two more for five calls up to here would be wrong to expect of four: device and second count
  // once each, while the repeated registration and the null device add nothing.
  EXPECT_EQ(vInteropDevice::GetRegisteredDeviceCountForTest(), registered + 2);
}

TEST(VisTextureFactoryD3DInteropTest, AssignmentGivesTheObjectItself) {
  VisTextureFactoryD3DInterop a, b;
  // Comparing addresses shows that the operator returns a itself and not a copy.
  EXPECT_EQ(&(a = b), &a);
  EXPECT_EQ(&(a = std::move(b)), &a);
}

}  // namespace
