#pragma once
// The text extents cache: the boxes measured by the default context's textExtentsByVectorizing,
// kept per text style, text and measuring flags. One registry per process owns least-recently-
// used caches: a shared one, one per attached drawing thread and a locked one for every other
// thread. The vectorisation module creates the registry when it starts and destroys it when it
// stops; every operation but destruction creates it when it is missing.
//
// The registry's table and spare list change only at creation, destruction and thread attach and
// detach, never while another thread finds or adds. The shared and the locked caches take their
// own lock; a per-thread cache is touched by its thread only.

#include "geometry/values/OdGePoint3d.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

#include <memory>

class OdGiTextStyle;

// What a measured text is cached under.
class OdGiTextExtentsKey {
public:
  enum : OdUInt32 { kStyleNumbersSize = 40 };

  OdGiTextExtentsKey();
  // The style's descriptor word, its font, big-font (with its fallback font's after a "|"),
  // typeface and font-path names, and its text size, width factor, obliquing angle and tracking
  // factor packed with the measuring flags and its flags word (the code page in the word's upper
  // half). The text is referred to when the length is -1 or the zero-terminated length, else the
  // key owns a copy of `length` units.
  OdGiTextExtentsKey(const OdGiTextStyle& style, const OdChar* text, OdInt32 length,
                     OdUInt32 flags);
  // From the parts themselves (the numbers are exactly kStyleNumbersSize bytes).
  OdGiTextExtentsKey(OdUInt32 styleWord, const OdString styleStrings[4],
                     const OdUInt8* styleNumbers, const OdChar* text, OdInt32 length);
  // A copy of a key that owns its text owns its own copy; one that refers keeps referring.
  OdGiTextExtentsKey(const OdGiTextExtentsKey& other);
  OdGiTextExtentsKey& operator=(const OdGiTextExtentsKey& other);

  OdUInt32 hash() const { return m_hash; }
  const OdChar* text() const { return m_text; }
  OdInt32 textLength() const { return m_length; }
  OdUInt32 styleWord() const { return m_styleWord; }
  // Strings 1 to 4.
  const OdString& styleString(int number) const { return m_styleStrings[number - 1]; }
  const OdUInt8* styleNumbers() const { return m_styleNumbers; }
  bool ownsText() const { return m_owns; }
  // Copies the text into the key unless it owns it already.
  void ownText();

  // Negative when a comes before b, 0 when neither comes first, positive otherwise: hash, style
  // word, texts, style strings 3, 4, 1, 2, then the style numbers byte by byte.
  static int compare(const OdGiTextExtentsKey& a, const OdGiTextExtentsKey& b);
  bool operator==(const OdGiTextExtentsKey& other) const { return compare(*this, other) == 0; }
  bool operator<(const OdGiTextExtentsKey& other) const { return compare(*this, other) < 0; }

  // The string hash: over the first min(n, 8) units c, h := c ^ (h * 1000003), then h ^ n.
  static OdUInt32 hashOf(const OdChar* text, OdInt32 length);

private:
  void computeHash();

  OdUInt32 m_hash = 0;
  const OdChar* m_text = nullptr;
  OdInt32 m_length = 0;
  OdUInt32 m_styleWord = 0;
  OdString m_styleStrings[4];
  OdString m_ownedText;
  bool m_owns = false;
  OdUInt8 m_styleNumbers[kStyleNumbersSize] = {};
};

// The measured box and end point of a text.
struct OdGiTextExtentsValue {
  OdGePoint3d minPoint;
  OdGePoint3d maxPoint;
  OdGePoint3d endPoint;
};

// One least-recently-used cache.
class OdGiTextExtentsCache {
public:
  enum : OdUInt32 { kThreadCapacity = 2000, kLockedCapacity = 1000 };

  explicit OdGiTextExtentsCache(OdUInt32 capacity);
  ~OdGiTextExtentsCache();
  OdGiTextExtentsCache(const OdGiTextExtentsCache&) = delete;
  OdGiTextExtentsCache& operator=(const OdGiTextExtentsCache&) = delete;

  // True and the value when the key is cached; the hit becomes the most recent. `lock`: under
  // the cache's lock.
  bool find(const OdGiTextExtentsKey& key, OdGiTextExtentsValue& value, bool lock);
  // Stores the value under a copy of the key (owning its text) as the most recent, unless the
  // key is cached already; the least recent keys go while more than the capacity are held.
  void add(const OdGiTextExtentsKey& key, const OdGiTextExtentsValue& value, bool lock);
  OdUInt32 capacity() const { return m_capacity; }
  OdUInt32 size() const;
  // Whether the key is cached, without making it recent.
  bool contains(const OdGiTextExtentsKey& key) const;

private:
  struct Impl;
  std::unique_ptr<Impl> m_pImpl;
  OdUInt32 m_capacity;
};

bool odgiTextExtentsCacheFind(const OdGiTextExtentsKey& key, OdGiTextExtentsValue& value);
void odgiTextExtentsCacheAdd(const OdGiTextExtentsKey& key, const OdGiTextExtentsValue& value);
// Gives each listed thread a cache of its own: the first thread attached to an empty registry
// takes the shared cache with its entries, later ones take spares or new caches.
void odgiTextExtentsCacheAttachThreads(OdUInt32 count, const OdUInt32* threadIds);
// Takes the listed threads' caches back as spares (never emptied); unknown ids change nothing.
void odgiTextExtentsCacheDetachThreads(OdUInt32 count, const OdUInt32* threadIds);
void odgiTextExtentsCacheCreate();
void odgiTextExtentsCacheDestroy();

// Inspection of the registry: whether it exists, the attached thread ids in table order
// (descending), the number of spares, and the caches (null while there is no registry, or no
// entry for the thread).
bool odgiTextExtentsCacheExists();
OdArray<OdUInt32> odgiTextExtentsCacheThreadIds();
OdUInt32 odgiTextExtentsCacheSpareCount();
OdGiTextExtentsCache* odgiTextExtentsCacheOfThread(OdUInt32 threadId);
OdGiTextExtentsCache* odgiTextExtentsSharedCache();
OdGiTextExtentsCache* odgiTextExtentsLockedCache();
