/*
 * Passes cache maintenance on to the kernel's VisTextureFactory, which holds the items. Cleaning
 * and removal stop exceptions here, so a caller sees an unchanged cache or false; the key goes on
 * as a C string.
 */
#include "VisTextureFactoryCache.h"

#include "QORVisTexture.h"

VisTextureFactoryCache& VisTextureFactoryCache::operator=(const VisTextureFactoryCache&) { return *this; }
VisTextureFactoryCache& VisTextureFactoryCache::operator=(VisTextureFactoryCache&&) { return *this; }

void VisTextureFactoryCache::CleanUnusedItems() {
  try {
    VisTextureFactory::CleanUnusedItems();
  } catch (...) {
    // Out of memory for the list of dropped items: nothing is dropped.
  }
}
unsigned int VisTextureFactoryCache::GetNumberOfItems() { return VisTextureFactory::GetNumberOfItems(); }
bool VisTextureFactoryCache::RemoveFromCache(const QORString& key) {
  try {
    return VisTextureFactory::RemoveFromCache(key.CastToCharPtr());
  } catch (...) {
    return false;
  }
}
