// Maintenance of the kernel's texture-factory cache.
#pragma once

#include "QORString.h"
#include "VisInnerServicesExport.h"

class VIS_INNER_SERVICES_API VisTextureFactoryCache {
 public:
  VisTextureFactoryCache() = default;
  VisTextureFactoryCache(const VisTextureFactoryCache&) = default;
  // Nothing to assign: both give the object itself.
  VisTextureFactoryCache& operator=(const VisTextureFactoryCache&);
  VisTextureFactoryCache& operator=(VisTextureFactoryCache&&);

  // Drops the cached textures that nobody else holds (none when memory runs
  // out).
  static void CleanUnusedItems();
  static unsigned int GetNumberOfItems();
  // False when nothing is cached under key or memory runs out (nothing
  // removed).
  static bool RemoveFromCache(const QORString& key);
};
