// An object a test creates through a factory, released when the test lets go.
#pragma once

#include <memory>

namespace qortest {

template <class T>
struct Releaser {
  void operator()(T* p) const {
    if (p) p->Release();
  }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;

}  // namespace qortest
