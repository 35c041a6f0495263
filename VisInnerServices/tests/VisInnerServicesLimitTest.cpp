// Texture sizes past the kernel's limit and memory running out, through the
// inner services' exported classes, under a memory limit of the program's
// own: nothing is asked of the kernel that it cannot hold, and no failure
// leaves the services as an exception.
#define QOR_ALLOCATION_LIMIT_DEFINE
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QORAllocationLimit.h"
#include "QORObject.h"
#include "QORVisInnerServices.h"
#include "VisOpenGLInterop.h"
#include "VisTextureFactoryCache.h"
#include "VisVulkanInterop.h"
#include "vSupport.h"

namespace {

using qortest::AllocationLimit;

constexpr size_t kMiB = size_t(1) << 20;

int contextObject = 0;
const HGLRC kContext = reinterpret_cast<HGLRC>(&contextObject);
const VulkanSharing::MemoryObject kMemory{7, 4096, 0};

// The three ways of making a texture from a caller's size.
const struct Maker {
  const char* name;
  std::function<IVisTexturePtr(IVisTextureFormat::Type, uint32_t, uint32_t)> make;
} kMakers[] = {
    {"OpenGL",
     [](IVisTextureFormat::Type format, uint32_t width, uint32_t height) {
       return VisOpenGLInterop::CreateTextureFromExternalGLCtx(format, width, height, kContext, nullptr, 0,
                                                               OpenGLSharing::SyncCallback{});
     }},
    {"Vulkan with a pointer",
     [](IVisTextureFormat::Type format, uint32_t width, uint32_t height) {
       return VisVulkanInterop::CreateTextureFromExternalVKCtx(format, width, height, kMemory, nullptr);
     }},
    {"Vulkan with a semaphore",
     [](IVisTextureFormat::Type format, uint32_t width, uint32_t height) {
       return VisVulkanInterop::CreateTextureFromExternalVKCtx(format, width, height, kMemory,
                                                               VulkanSharing::TimelineSemaphore{3, 1});
     }},
};

TEST(VisInnerServicesLimitTest, SidesPastTheLimitAreRefusedAndTheLimitIsMade) {
  // The limit keeps a regression from taking the machine's memory.
  AllocationLimit limit(256 * kMiB);
  const struct {
    uint32_t width, height;
  } refused[] = {{16385, 1},
                 {1, 16385},
                 {65535, 65535},
                 {0x80000000u, 1},
                 {1, 0x80000000u},
                 {0x80000000u, 0x80000000u},
                 {0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const Maker& maker : kMakers)
    for (const auto& c : refused) {
      SCOPED_TRACE(testing::Message() << maker.name << ", " << c.width << " x " << c.height);
      EXPECT_FALSE(maker.make(IVisTextureFormat::RGBA8, c.width, c.height));
    }
  for (const Maker& maker : kMakers) {
    SCOPED_TRACE(maker.name);
    IVisTexturePtr texture = maker.make(IVisTextureFormat::RGBA8, 16384, 2);
    ASSERT_TRUE(texture);
    ASSERT_NE(texture->GetImage()->GetPixelsToRead(), nullptr);
    int width = 0, height = 0;
    texture->GetImage()->GetSize(width, height);
    EXPECT_EQ(width, 16384);
    EXPECT_EQ(height, 2);
  }
}

TEST(VisInnerServicesLimitTest, MemoryRunningOutGivesAnEmptyTexture) {
  for (const Maker& maker : kMakers) {
    SCOPED_TRACE(maker.name);
    IVisTexturePtr large, small;
    {
      AllocationLimit limit(64 * kMiB);
      large = maker.make(IVisTextureFormat::RGBA8, 16384, 16384);  // 1 GiB of pixels
    }
    {
      AllocationLimit limit(0);
      small = maker.make(IVisTextureFormat::RGB8, 4, 4);
    }
    EXPECT_FALSE(large);
    EXPECT_FALSE(small);
    EXPECT_TRUE(maker.make(IVisTextureFormat::RGB8, 4, 4)) << "the services go on";
  }
}

class Window : public QORGraphicWindow {
 public:
  Window() : QORGraphicWindow(8, 8) {}
};

class Subscriber : public QORObject {
 public:
  void OnDraw(QORBaseUnknown*, const char*, void*, void*) {}
};

// Every other service that allocates gives its failure value when no
// allocation succeeds, and leaves nothing half-made.
TEST(VisInnerServicesLimitTest, ServicesThatAllocateAnswerMemoryRunningOut) {
  Window* window = new Window;
  Subscriber* subscriber = new Subscriber;
  unsigned int targets[1] = {5};
  QORPixelImage* image = new QORPixelImage(2, 2, QORPixelImage::kRGB);
  const std::string key(100, 'k');  // longer than any string kept in place
  VisTextureFactory::CreateCachedTexture(key.c_str(), image);
  image->Release();
  const QORString cacheKey(key.c_str());
  // The layer holds a code already: storing another one needs no memory.
  QORVisInnerServices::SetRenderEngineMode(*window, QORVisInnerServices::eFirstViewpointLayer,
                                           QORVisInnerServices::eRenderEngine3);
  QORVisualizationScheduler::GetInstance()->ProcessDrawRequests();

  VisSyncedCaptureDescription* stream = nullptr;
  int callback = -1;
  bool removed = true;
  {
    AllocationLimit limit(0);
    stream = VisOpenGLInterop::EnablePixelStreaming(window, kContext, targets);
    callback = QORVisInnerServices::AddBeginingDrawCB(
        subscriber, window, static_cast<QORSubscriberMethod>(&Subscriber::OnDraw), nullptr);
    QORVisInnerServices::SetRenderEngineMode(*window, QORVisInnerServices::eFirstViewpointLayer,
                                             QORVisInnerServices::eRenderEngine1);
    VisTextureFactoryCache::CleanUnusedItems();
    removed = VisTextureFactoryCache::RemoveFromCache(cacheKey);
  }
  EXPECT_EQ(stream, nullptr);
  EXPECT_TRUE(window->GetLetter()->GetPixelStreams().empty());
  EXPECT_EQ(callback, 0);
  EXPECT_EQ(QORVisInnerServices::GetRenderEngineMode(*window, QORVisInnerServices::eFirstViewpointLayer),
            QORVisInnerServices::eRenderEngine1);
  EXPECT_EQ(QORVisualizationScheduler::GetInstance()->ProcessDrawRequests(), 0) << "no redraw was kept";
  EXPECT_FALSE(removed);
  EXPECT_EQ(VisTextureFactoryCache::GetNumberOfItems(), 1u) << "nothing dropped";
  EXPECT_TRUE(VisTextureFactoryCache::RemoveFromCache(cacheKey));

  subscriber->Release();
  window->Release();
}

}  // namespace
