#pragma once
// OdGiTraitsCache: a traits taker that keeps the traits of drawables it has read, by id, so that
// the ByLayer and ByBlock materials (and, when asked, every material) are opened once per pass.
// TTaker keeps the current record in its member m_data; a drawable's setAttributes answer with
// any bit of kFlagMask marks it as worth keeping.

#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiDrawable.h"

#include <map>

template <class TData, class TTaker, OdUInt32 kFlagMask>
class OdGiTraitsCache : public TTaker {
public:
  enum CacheMode : OdUInt32 {
    kNoCache = 0,
    kCacheByFlags = 1, // drawables whose flags meet the mask, or when the caller forces it
    kCacheAll = 2,
  };

  explicit OdGiTraitsCache(OdUInt32 cacheMode = kCacheByFlags) : m_cacheMode(cacheMode) {}

  OdUInt32 cacheMode() const { return m_cacheMode; }
  void setCacheMode(OdUInt32 cacheMode) { m_cacheMode = cacheMode; }
  void clearCache() { m_entries.clear(); }
  std::size_t cachedCount() const { return m_entries.size(); }
  // The attribute flags of the drawable last fetched.
  OdUInt32 lastFlags() const { return m_lastFlags; }
  TData& currentData() { return this->m_data; }
  const TData& currentData() const { return this->m_data; }

  // Makes the current record the traits of the drawable of the id. A kept entry whose flags meet
  // the mask leaves the current record as it is (the caller resolves those kinds itself); one
  // that cannot be opened changes nothing.
  void fetch(OdDbStub* id, OdGiContext& context, bool force) {
    if (m_cacheMode != kNoCache && !m_entries.empty()) {
      const auto found = m_entries.find(id);
      if (found != m_entries.end()) {
        m_lastFlags = found->second.m_flags;
        if ((m_lastFlags & kFlagMask) == 0)
          this->m_data = found->second.m_data;
        return;
      }
    }
    const OdGiDrawablePtr drawable = context.openDrawable(id);
    if (drawable.isNull())
      return;
    const OdUInt32 flags = drawable->setAttributes(this);
    m_lastFlags = flags;
    if (m_cacheMode != kNoCache && (m_cacheMode == kCacheAll || force || (flags & kFlagMask))) {
      Entry& entry = m_entries[id];
      entry.m_data = this->m_data;
      entry.m_flags = flags;
    }
  }

private:
  struct Entry {
    TData m_data;
    OdUInt32 m_flags = 0;
  };

  OdUInt32 m_cacheMode;
  std::map<OdDbStub*, Entry> m_entries;
  OdUInt32 m_lastFlags = 0;
};
