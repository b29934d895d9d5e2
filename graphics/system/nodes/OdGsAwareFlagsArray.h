#pragma once
// One 32-bit word per local viewport id: bit 31 set means out of date there, bits 0 to 30 the
// awareness flags the cached data depended on, 0xFFFFFFFF no data. Words appended to reach an id
// are 0xFFFFFFFF.

#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"

class OdGsAwareFlagsArray {
public:
  static constexpr OdUInt32 kInvalidBit = 0x80000000;
  static constexpr OdUInt32 kNoData = 0xFFFFFFFF;

  // The word without bit 31; 0xFFFFFFFF beyond the words.
  OdUInt32 awareFlags(OdUInt32 id) const {
    return id < m_words.length() ? (m_words[id] & ~kInvalidBit) : kNoData;
  }
  bool isVpValid(OdUInt32 id) const {
    return id < m_words.length() && !(m_words[id] & kInvalidBit);
  }
  void setVpValid(bool valid, OdUInt32 id) {
    grow(id);
    m_words[id] = valid ? (m_words[id] & ~kInvalidBit) : (m_words[id] | kInvalidBit);
  }
  // Keeps bit 31; a word beyond the words gets exactly the flags, valid.
  void setAwareFlags(OdUInt32 id, OdUInt32 flags) {
    if (id >= m_words.length()) {
      grow(id);
      m_words[id] = flags & ~kInvalidBit;
      return;
    }
    m_words[id] = (m_words[id] & kInvalidBit) | (flags & ~kInvalidBit);
  }
  bool noDataFor(OdUInt32 id) const { return id >= m_words.length() || m_words[id] == kNoData; }
  // The awareness flags; 0 where there is no data.
  OdUInt32 knownAwareFlags(OdUInt32 id) const { return noDataFor(id) ? 0 : awareFlags(id); }
  // Whether the data for the id depended on one of the mask's flags (false without data).
  bool dependsOn(OdUInt32 id, OdUInt32 mask) const { return (knownAwareFlags(id) & mask) != 0; }
  void clearAwareFlags() { m_words.clear(); }
  OdUInt32 awareWordCount() const noexcept { return m_words.length(); }
  OdUInt32 awareWord(OdUInt32 id) const { return id < m_words.length() ? m_words[id] : kNoData; }

private:
  void grow(OdUInt32 id) {
    if (id >= m_words.length())
      m_words.resize(id + 1, kNoData);
  }
  OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>> m_words;
};
