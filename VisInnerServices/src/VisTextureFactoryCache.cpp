#include "VisTextureFactoryCache.h"

#include "QORVisTexture.h"

VisTextureFactoryCache& VisTextureFactoryCache::operator=(const VisTextureFactoryCache&) { return *this; }
VisTextureFactoryCache& VisTextureFactoryCache::operator=(VisTextureFactoryCache&&) { return *this; }

void VisTextureFactoryCache::CleanUnusedItems() { VisTextureFactory::CleanUnusedItems(); }
unsigned int VisTextureFactoryCache::GetNumberOfItems() { return VisTextureFactory::GetNumberOfItems(); }
bool VisTextureFactoryCache::RemoveFromCache(const QORString& key) {
  return VisTextureFactory::RemoveFromCache(key.CastToCharPtr());
}
