// The Direct3D bridge's texture factory is made on first use and kept for
// the process: a program of its own, so that this first use is the
// process's first.
#include <gtest/gtest.h>

#include "QORVisTestHooks.h"
#include "VisTextureD3DInterop.h"
#include "VisTextureFactoryD3DInterop.h"

namespace {

TEST(VisTextureFactoryD3DInteropFirstUseTest, MissingFactoryGivesNullAndIsTriedAgainThenKept) {
  ASSERT_EQ(VisTextureFactoryD3DInterop::s_impl, nullptr);
  QORVisTestHooks::SetTextureFactoryCreationFails(true);
  EXPECT_EQ(VisTextureFactoryD3DInterop::CreateD3DTextureInterop(IVisTextureFormat::RGB8, 2, 2, 1, 0),
            nullptr);
  EXPECT_EQ(VisTextureFactoryD3DInterop::s_impl, nullptr);
  QORVisTestHooks::SetTextureFactoryCreationFails(false);

  VisTextureD3DInterop* interop =
      VisTextureFactoryD3DInterop::CreateD3DTextureInterop(IVisTextureFormat::RGB8, 2, 2, 1, 0);
  ASSERT_NE(interop, nullptr);
  EXPECT_NE(interop->GetD3DTexture(), nullptr);
  VisTextureFactoryImpl* factory = VisTextureFactoryD3DInterop::s_impl;
  EXPECT_NE(factory, nullptr);
  delete interop;

  // Once made, the factory is kept: a later failure to make one changes
  // nothing.
  QORVisTestHooks::SetTextureFactoryCreationFails(true);
  interop = VisTextureFactoryD3DInterop::CreateD3DTextureInterop(IVisTextureFormat::RGB8, 2, 2, 1, 0);
  QORVisTestHooks::SetTextureFactoryCreationFails(false);
  EXPECT_NE(interop, nullptr);
  EXPECT_EQ(VisTextureFactoryD3DInterop::s_impl, factory);
  delete interop;
}

}  // namespace
