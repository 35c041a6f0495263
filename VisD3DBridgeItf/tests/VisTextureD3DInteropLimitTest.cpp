// Texture sizes past the kernel's limit and memory running out, through the
// Direct3D bridge's exported classes, under a memory limit of the program's
// own: nothing is asked of the kernel that it cannot hold, and no failure
// leaves the bridge as an exception.
#define QOR_ALLOCATION_LIMIT_DEFINE
#include <gtest/gtest.h>

#include <memory>

#include "QORAllocationLimit.h"
#include "VisD3DTestTextures.h"
#include "VisTextureD3DInterop.h"
#include "VisTextureFactoryD3DInterop.h"
#include "vInteropDevice.h"

namespace {

using qortest::AllocationLimit;
using visd3dtest::Content;
using visd3dtest::FilledTexture;
using visd3dtest::Read;

// Unit of the limits below: 1 << 20 is 1048576 bytes.
constexpr size_t kMiB = size_t(1) << 20;

// Puts the factory's raw pointer under an owner, so each texture a test makes is deleted at the
// end of its scope. A refused creation's null becomes an empty unique_ptr.
std::unique_ptr<VisTextureD3DInterop> Create(IVisTextureFormat::Type format, uint32_t width,
                                             uint32_t height) {
  return std::unique_ptr<VisTextureD3DInterop>(
      VisTextureFactoryD3DInterop::CreateD3DTextureInterop(format, width, height, 1, 0));
}

TEST(VisTextureD3DInteropLimitTest, SidesPastTheLimitAreRefusedAndTheLimitIsMade) {
  // The limit keeps a regression from taking the machine's memory.
  AllocationLimit limit(256 * kMiB);
  // 16385 is one past the limit, tried on either side. The others would upset narrower arithmetic:
  // 0x80000000 is negative as a 32-bit int, and 0x80000000 x 0x80000000 is 2^62, which wraps to 0
  // in 32 bits.
  const struct {
    uint32_t width, height;
  } refused[] = {{16385, 1},
                 {1, 16385},
                 {65535, 65535},
                 {0x80000000u, 1},
                 {1, 0x80000000u},
                 {0x80000000u, 0x80000000u},
                 {0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(Create(IVisTextureFormat::RGBA8, c.width, c.height), nullptr);
  }
  // 16384 is the largest side taken. The other side stays at 1 or 2, so the biggest case has 16384
  // x 2 x 4 = 131072 bytes of pixels, far within the 256 MiB.
  const struct { uint32_t width, height; } made[] = {{16384, 1}, {1, 16384}, {16384, 2}};
  for (const auto& c : made) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    auto interop = Create(IVisTextureFormat::RGBA8, c.width, c.height);
    ASSERT_NE(interop, nullptr);
    QORPixelImage* image = interop->GetIVisTexture()->GetImage();
    ASSERT_NE(image->GetPixelsToRead(), nullptr);
    int width = 0, height = 0;
    image->GetSize(width, height);
    EXPECT_EQ(uint32_t(width), c.width);
    EXPECT_EQ(uint32_t(height), c.height);
    // The size is checked on the shared texture as well as on the engine's image, since each has
    // its own.
    const Content shared = Read(interop->GetD3DTexture());
    EXPECT_EQ(uint32_t(shared.width), c.width);
    EXPECT_EQ(uint32_t(shared.height), c.height);
  }
}

TEST(VisTextureD3DInteropLimitTest, MemoryRunningOutGivesNullAndTheBridgeGoesOn) {
  // At three bytes a pixel the RGB8 case needs 4096 x 4096 x 3 = 48 MiB for one image, so a second
  // one no longer fits into 64 MiB and creation fails halfway.
  const struct {
    size_t limit;
    IVisTextureFormat::Type format;
    uint32_t width, height;
  } cases[] = {
      {64 * kMiB, IVisTextureFormat::RGBA8, 16384, 16384},  // 1 GiB of pixels
      {64 * kMiB, IVisTextureFormat::RGB8, 4096, 4096},     // its engine image fits, not its shared one
      {0, IVisTextureFormat::Grey8, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " within " << c.limit << " bytes");
    std::unique_ptr<VisTextureD3DInterop> interop;
    {
      // The limit ends with this block, so the checks, which may allocate for a failure message,
      // run without it.
      AllocationLimit limit(c.limit);
      interop = Create(c.format, c.width, c.height);
    }
    EXPECT_EQ(interop, nullptr);
  }
  // The same factory has to work again once memory is back, so a failed creation must leave
  // nothing broken behind.
  auto interop = Create(IVisTextureFormat::RGB8, 4, 4);
  ASSERT_NE(interop, nullptr);
  EXPECT_EQ(Read(interop->GetD3DTexture()).width, 4);
}

class TestDevice : public ID3D11Device {};

TEST(VisTextureD3DInteropLimitTest, ADeviceThatCannotBeKeptIsRefused) {
  ID3D11DevicePtr device;
  device.attach(new TestDevice);
  const int before = vInteropDevice::GetRegisteredDeviceCountForTest();
  // Starts at 1 so that the 0 checked below can only come from the call.
  uint32_t id = 1;
  {
    AllocationLimit limit(0);
    id = VisTextureFactoryD3DInterop::RegisterDevice(device, ID3D11DeviceContextPtr(), IDXGIFactoryPtr());
  }
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(vInteropDevice::GetRegisteredDeviceCountForTest(), before);
  // The same device registers now, so the failed attempt left no half-made entry in its way.
  EXPECT_NE(VisTextureFactoryD3DInterop::RegisterDevice(device, ID3D11DeviceContextPtr(), IDXGIFactoryPtr()),
            0u);
}

TEST(VisTextureD3DInteropLimitTest, ACopyThatRunsOutOfMemoryLeavesTheSharedTexture) {
  auto shared = Create(IVisTextureFormat::RGB8, 1024, 1024);
  ASSERT_NE(shared, nullptr);
  IVisTexturePtr other = FilledTexture(1024, 1024, 200);
  ASSERT_TRUE(other);
  // Ties shutdown to the scope, so the rasterizer does not stay running for later tests. Declared
  // last, it stops before the two textures are released.
  struct Rasterizer {
    Rasterizer() { vRasterizerManager::Startup(); }
    ~Rasterizer() { vRasterizerManager::Shutdown(); }
  } rasterizer;
  {
    // The copy needs 1024 x 1024 x 3 bytes, or 3 MiB.
    AllocationLimit limit(kMiB);  // a third of the copy
    shared->SyncUpdateInterop(other);
  }
  EXPECT_EQ(Read(shared->GetD3DTexture()).first, 0);
  // Without the limit the same call copies, so the 0 above was due to memory and not to a missing
  // rasterizer or an unsuitable texture.
  shared->SyncUpdateInterop(other);
  EXPECT_EQ(Read(shared->GetD3DTexture()).first, 200);
}

}  // namespace
