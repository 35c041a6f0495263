#include "VisImageShooter.h"

#include <cstdio>
#include <new>

#include "QORCheck.h"
#include "vREImageShooter.h"

VisImageShooter::Parameters::Parameters() = default;
VisImageShooter::Parameters::Parameters(const Parameters&) = default;
VisImageShooter::Parameters::Parameters(Parameters&&) noexcept = default;
VisImageShooter::Parameters& VisImageShooter::Parameters::operator=(const Parameters&) = default;
VisImageShooter::Parameters& VisImageShooter::Parameters::operator=(Parameters&&) noexcept = default;
VisImageShooter::Parameters::~Parameters() = default;

VisImageShooterImpl::~VisImageShooterImpl() = default;

VisImageShooter::VisImageShooter(const Parameters& params) : m_impl(nullptr) {
  try {
    m_impl = new (std::nothrow) vREImageShooter(params);
  } catch (const std::bad_alloc&) {
    // Copying the parameters ran out of memory: no implementation either.
  }
  if (!m_impl) Check_Pointer_Failed__("m_impl", __FILE__, __LINE__);
}

VisImageShooter::~VisImageShooter() {
  delete m_impl;
  m_impl = nullptr;
}

void VisImageShooter::ShootImage() {
  if (!m_impl) {
    Check_Pointer_Failed__("m_impl", __FILE__, __LINE__);
    return;
  }
  // No exception leaves the library; a shot gives nothing back, so a shot
  // that ends in one is reported as the shooter reports its failures.
  const char* failure = nullptr;
  try {
    m_impl->Shoot();
  } catch (const std::bad_alloc&) {
    failure = "Error: Panorama shot ran out of memory; nothing was written";
  } catch (...) {
    failure = "Error: Panorama shot failed; nothing was written";
  }
  if (failure) {
    std::fputs(failure, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    Check_TRUE_Failed__("shot ended without an exception", __FILE__, __LINE__);
  }
}
