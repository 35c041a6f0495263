// Textures from outside OpenGL and Vulkan objects, pixel streaming and the
// texture-factory cache, through the exported classes on the kernel stand-in.
#include <gtest/gtest.h>

#include <cstring>

#include "VisOpenGLInterop.h"
#include "VisTextureFactoryCache.h"
#include "VisVulkanInterop.h"

namespace {

// Stand-ins for the caller's objects: only their addresses matter.
int contextObject = 0;
// Checks compare this handle by address only. It has to be non-null, because a null context is the
// case that KernelRefusalGivesEmptyTexture expects to be refused.
const HGLRC kContext = reinterpret_cast<HGLRC>(&contextObject);
int sharedObject = 0;

// The data pointer carries the address of a test's counter, so each call shows up as one
// increment.
void Synced(void* data) { ++*static_cast<int*>(data); }

TEST(VisInnerServicesOpenGLTest, TextureKeepsWhatTheCallerPassed) {
  int syncs = 0;
  // The callback holds the address of syncs, so the counter must stay in scope for as long as the
  // texture may still call it.
  const OpenGLSharing::SyncCallback sync{&Synced, &syncs};
  // Width 5 and height 3 differ, so a swap of the two would fail the size checks below.
  IVisTexturePtr texture = VisOpenGLInterop::CreateTextureFromExternalGLCtx(
      IVisTextureFormat::RGBA8, 5, 3, kContext, &sharedObject, 17, sync);
  ASSERT_TRUE(texture);
  int width = 0, height = 0;
  texture->GetImage()->GetSize(width, height);
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 3);
  const VisTextureInterop::External& e = texture->GetInterop()->GetExternal();
  EXPECT_EQ(e.source, VisTextureInterop::Source::OpenGL);
  EXPECT_EQ(e.context, kContext);
  EXPECT_EQ(e.pointer, &sharedObject);
  EXPECT_EQ(e.value, 17u);
  EXPECT_TRUE(texture->GetInterop()->SyncExternal());
  // The count covers creation as well as the explicit sync: exactly 1 means that making the
  // texture did not run the callback.
  EXPECT_EQ(syncs, 1);
}

TEST(VisInnerServicesOpenGLTest, KernelRefusalGivesEmptyTexture) {
  const OpenGLSharing::SyncCallback none;
  // Each call has one bad argument: here a null context with a valid 4 x 4 size, then a width of 0
  // with a valid context.
  EXPECT_FALSE(VisOpenGLInterop::CreateTextureFromExternalGLCtx(IVisTextureFormat::RGB8, 4, 4, nullptr,
                                                                nullptr, 0, none));
  EXPECT_FALSE(VisOpenGLInterop::CreateTextureFromExternalGLCtx(IVisTextureFormat::RGB8, 0, 4, kContext,
                                                                nullptr, 0, none));
}

TEST(VisInnerServicesVulkanTest, BothOverloadsKeepTheMemoryAndTheirLastArgument) {
  // Descriptor 7, size 4096 and offset 256 are all different, so a mix-up of the fields would
  // show.
  const VulkanSharing::MemoryObject memory{7, 4096, 256};
  IVisTexturePtr withPointer =
      VisVulkanInterop::CreateTextureFromExternalVKCtx(IVisTextureFormat::RGB8, 4, 2, memory, &sharedObject);
  ASSERT_TRUE(withPointer);
  const VisTextureInterop::External& a = withPointer->GetInterop()->GetExternal();
  EXPECT_EQ(a.source, VisTextureInterop::Source::Vulkan);
  EXPECT_EQ(a.memory.fd, 7);
  EXPECT_EQ(a.memory.size, 4096u);
  EXPECT_EQ(a.memory.offset, 256u);
  EXPECT_EQ(a.pointer, &sharedObject);
  EXPECT_FALSE(a.hasSemaphore);

  IVisTexturePtr withSemaphore = VisVulkanInterop::CreateTextureFromExternalVKCtx(
      IVisTextureFormat::RGB8, 4, 2, memory, VulkanSharing::TimelineSemaphore{9, 42});
  ASSERT_TRUE(withSemaphore);
  const VisTextureInterop::External& b = withSemaphore->GetInterop()->GetExternal();
  EXPECT_TRUE(b.hasSemaphore);
  EXPECT_EQ(b.semaphore.fd, 9);
  EXPECT_EQ(b.semaphore.value, 42u);
  EXPECT_EQ(b.memory.fd, 7);
}

TEST(VisInnerServicesVulkanTest, MemoryWithoutDescriptorOrSizeGivesEmptyTexture) {
  // Each overload meets one fault: the pointer form gets descriptor -1 with a usable size, the
  // semaphore form gets descriptor 3 with size 0.
  EXPECT_FALSE(VisVulkanInterop::CreateTextureFromExternalVKCtx(
      IVisTextureFormat::RGB8, 4, 2, VulkanSharing::MemoryObject{-1, 16, 0}, nullptr));
  EXPECT_FALSE(VisVulkanInterop::CreateTextureFromExternalVKCtx(IVisTextureFormat::RGB8, 4, 2,
                                                                VulkanSharing::MemoryObject{3, 0, 0},
                                                                VulkanSharing::TimelineSemaphore{}));
}

TEST(VisInnerServicesOpenGLTest, PixelStreamLivesFromEnableToDisable) {
  QORSupport* support = new QORSupport(4, 4);
  unsigned int targets[2] = {11, 12};
  VisSyncedCaptureDescription* stream = VisOpenGLInterop::EnablePixelStreaming(support, kContext, targets);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->GetSupport(), support);
  EXPECT_EQ(stream->GetContext(), kContext);
  // This compares addresses, not the values 11 and 12: the stream refers to the caller's array,
  // which must therefore outlive it.
  EXPECT_EQ(stream->GetTargets(), targets);
  EXPECT_EQ(support->GetLetter()->GetPixelStreams().size(), 1u);

  QORSupport* other = new QORSupport(4, 4);
  VisOpenGLInterop::DisablePixelStreaming(other, stream);  // not its stream
  EXPECT_EQ(support->GetLetter()->GetPixelStreams().size(), 1u);

  VisOpenGLInterop::DisablePixelStreaming(support, stream);
  EXPECT_TRUE(support->GetLetter()->GetPixelStreams().empty());
  // The support no longer lists the stream, and the test passes the old pointer only as a value,
  // without reading through it.
  VisOpenGLInterop::DisablePixelStreaming(support, stream);  // a second time: already gone

  EXPECT_EQ(VisOpenGLInterop::EnablePixelStreaming(nullptr, kContext, targets), nullptr);
  EXPECT_EQ(VisOpenGLInterop::EnablePixelStreaming(support, nullptr, targets), nullptr);
  other->Release();
  support->Release();
}

TEST(VisInnerServicesCacheTest, UnusedItemsGoAndNamedOnesAreRemoved) {
  QORPixelImage* image = new QORPixelImage(2, 2, QORPixelImage::kRGB);
  IVisTexturePtr held = VisTextureFactory::CreateCachedTexture("held", image);
  // The returned texture is dropped at once, so no caller holds this item, while held keeps the
  // other in use. Both share one image, yet they count as two items because their keys differ.
  VisTextureFactory::CreateCachedTexture("unused", image);
  image->Release();
  // The count is absolute, so the cache must be empty when this test starts.
  EXPECT_EQ(VisTextureFactoryCache::GetNumberOfItems(), 2u);

  VisTextureFactoryCache::CleanUnusedItems();
  EXPECT_EQ(VisTextureFactoryCache::GetNumberOfItems(), 1u);

  // CleanUnusedItems has already dropped this key, which took the count from 2 to 1, so there is
  // nothing left to remove.
  EXPECT_FALSE(VisTextureFactoryCache::RemoveFromCache("unused"));
  EXPECT_TRUE(VisTextureFactoryCache::RemoveFromCache("held"));
  EXPECT_FALSE(VisTextureFactoryCache::RemoveFromCache("held"));
  EXPECT_EQ(VisTextureFactoryCache::GetNumberOfItems(), 0u);
  EXPECT_TRUE(held) << "removal leaves the caller's reference alone";
}

TEST(VisInnerServicesAssignmentTest, AssignmentGivesTheObjectItself) {
  VisOpenGLInterop g1, g2;
  // Comparing addresses shows that the operator returns the left-hand object and not a copy of it.
  EXPECT_EQ(&(g1 = g2), &g1);
  EXPECT_EQ(&(g1 = std::move(g2)), &g1);
  VisVulkanInterop v1, v2;
  EXPECT_EQ(&(v1 = v2), &v1);
  EXPECT_EQ(&(v1 = std::move(v2)), &v1);
  VisTextureFactoryCache c1, c2;
  EXPECT_EQ(&(c1 = c2), &c1);
  EXPECT_EQ(&(c1 = std::move(c2)), &c1);
}

}  // namespace
