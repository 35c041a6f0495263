#include "VisImageShooter.h"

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
  try {
    m_impl->Shoot();
  } catch (...) {
    // No exception leaves the library; a shot gives nothing back either way.
  }
}
