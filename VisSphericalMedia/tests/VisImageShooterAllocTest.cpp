// Making an image shooter when memory runs out, failing the Nth allocation
// for N = 1, 2, ... until the shooter is made whole: every failure leaves a
// facade that only reports "m_impl", and nothing leaks (the leak sanitizer
// of the test build checks that at exit).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "QORCheck.h"
#include "QORSupport.h"
#include "QORTestSupport.h"
#include "QORViewpoint.h"
#include "VisImageShooter.h"
#include "VisVideoShooterFixture.h"

namespace {

// Test hook: the allocation that fails, counted from Arm; 0 fails none.
long failAt = 0;
long allocations = 0;

void Arm(long n) {
  allocations = 0;
  failAt = n;
}
void Disarm() { failAt = 0; }

void* Allocate(std::size_t size) {
  if (failAt && ++allocations == failAt) return nullptr;
  return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(VisImageShooterAllocTest, FailedAllocationWhileMakingTheShooterLeavesAFacadeThatOnlyReports) {
  qortest::TempFolder folder("visimagealloc");
  QORSupport* support = new QORSupport(64, 32);
  QOR3DViewpoint* viewpoint = new QOR3DViewpoint(true);
  support->AddViewpoint(viewpoint);
  viewpoint->Release();

  VisImageShooter::Parameters params;
  params.support = support;
  params.width = 64;
  params.height = 32;
  // Long enough that copying the text allocates.
  params.path = (folder.path() / "a-panorama-with-a-name-longer-than-any-short-string.jpg").string();

  bool made = false;
  for (long n = 1; !made && n < 100; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " fails");
    QORCheckTestLog::Start();
    Arm(n);
    VisImageShooter shooter(params);
    const bool failed = allocations >= n;
    Disarm();
    made = !failed;
    shooter.ShootImage();
    const auto reports = QORCheckTestLog::Reports();
    if (failed) {
      ASSERT_EQ(reports.size(), 2u);
      for (const auto& report : reports) {
        EXPECT_EQ(report.kind, QORCheckReport::Kind::Pointer);
        EXPECT_EQ(report.expression, "m_impl");
      }
      EXPECT_FALSE(std::filesystem::exists(params.path.str()));
    } else {
      EXPECT_TRUE(reports.empty());
      EXPECT_TRUE(std::filesystem::exists(params.path.str()));
    }
  }
  EXPECT_TRUE(made);
  support->Release();
}

// Memory running out anywhere in a shot, in either mode: every failed shot
// is reported, and the path keeps the picture of the shot before.
TEST(VisImageShooterAllocTest, FailedAllocationWhileShootingIsReportedAndKeepsThePicture) {
  qortest::TempFolder folder("visimageshotalloc");
  const vistest::Scene scene;
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (uint32_t mode : {0u, 1u}) {
    VisImageShooter::Parameters params;
    params.support = scene.support();
    params.width = 64;
    params.height = 32;
    params.mode = mode;
    params.path = (folder.path() / "pano.jpg").string();
    VisImageShooter shooter(params);
    QORCheckTestLog::Start();
    shooter.ShootImage();
    ASSERT_TRUE(QORCheckTestLog::Reports().empty());
    const std::string previous = read(params.path.str());
    ASSERT_FALSE(previous.empty());

    bool shot = false;
    for (long n = 1; !shot && n < 1000; ++n) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", allocation " << n << " fails");
      // The texture of a panorama is kept between shots: the next one is
      // built anew, as the first was, when this one is lost.
      QORCheckTestLog::Start();
      testing::internal::CaptureStderr();
      Arm(n);
      shooter.ShootImage();
      const bool failed = allocations >= n;
      Disarm();
      const std::string errors = testing::internal::GetCapturedStderr();
      const auto reports = QORCheckTestLog::Reports();
      shot = !failed;
      if (failed) {
        EXPECT_FALSE(reports.empty());
        EXPECT_NE(errors.find("Error: Panorama"), std::string::npos) << errors;
        EXPECT_EQ(read(params.path.str()), previous);
      } else {
        EXPECT_TRUE(reports.empty());
      }
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                              std::filesystem::directory_iterator()),
                1);
    }
    EXPECT_TRUE(shot);
  }
  QORCheckTestLog::Stop();
}

}  // namespace
