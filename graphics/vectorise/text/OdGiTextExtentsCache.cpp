/*
 * Remembers measured text extents under a key made of the style's properties, the text and the
 * flags. Each cache is a list in order of last use with a hash map over it, and drops its oldest
 * entries beyond its capacity. The free functions pick the cache for the calling thread: the
 * shared one under its lock while fewer than two threads are counted, a thread's own one without a
 * lock once attached, or else the locked one. A registry, created on first use, owns all the
 * caches and hands them to threads and back.
 */
#include "graphics/vectorise/text/OdGiTextExtentsCache.h"

#include "graphics/vectorise/OdGiTextStyle.h"
#include "platform/win32/time/WinThreadId.h"
#include "runtime/system/OdMutex.h"

#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>

namespace {

constexpr OdUInt32 kMultiplier = 1000003u;
constexpr OdUInt32 kHashSeed = 0x28u;

// Units up to the first 0, at most `limit` (none: unlimited).
OdInt32 unitsUpToZero(const OdChar* text, OdInt32 limit) {
  OdInt32 count = 0;
  while ((limit < 0 || count < limit) && text[count] != 0)
    ++count;
  return count;
}

// Orders by unsigned code unit, then by length: with equal beginnings the shorter text is smaller,
// so "ab" comes before "abc".
int compareUnits(const OdChar* a, OdInt32 lengthA, const OdChar* b, OdInt32 lengthB) {
  const OdInt32 common = lengthA < lengthB ? lengthA : lengthB;
  for (OdInt32 i = 0; i < common; ++i)
    if (a[i] != b[i])
      return OdUInt16(a[i]) < OdUInt16(b[i]) ? -1 : 1;
  return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

int compareStrings(const OdString& a, const OdString& b) {
  return compareUnits(a.wideChars(), a.length(), b.wideChars(), b.length());
}

// Copied out with memcpy because the byte record need not be aligned for a 32-bit read.
OdUInt32 wordAt(const OdUInt8* bytes, int index) {
  OdUInt32 word = 0;
  std::memcpy(&word, bytes + 4 * index, sizeof(word));
  return word;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Key

OdGiTextExtentsKey::OdGiTextExtentsKey() {
  m_text = m_ownedText.wideChars();
  computeHash();
}

OdGiTextExtentsKey::OdGiTextExtentsKey(const OdGiTextStyle& style, const OdChar* text,
                                       OdInt32 length, OdUInt32 flags)
    : m_styleWord(style.descriptorFlags()) {
  m_styleStrings[0] = style.fontFileName();
  m_styleStrings[1] = style.bigFontFileName();
  // What a fallback font draws is measured too.
  if (const OdFont* fallback = style.fallbackFont()) {
    // The fallback's name joins the big font's name in the key's own copy, so the same style with
    // another fallback gets another key. The bar separates the two names.
    m_styleStrings[1] += u"|";
    m_styleStrings[1] += fallback->getFileName();
  }
  // The typeface fallback is one font for every style: whether there is one.
  if (style.typefaceFallbackFont())
    m_styleStrings[1] += u"|typeface";
  m_styleStrings[2] = style.typeface();
  m_styleStrings[3] = style.cachedFontPath();
  // Built byte by byte into the zeroed record: no padding takes part.
  const double numbers[4] = {style.textSize(), style.xScale(), style.obliquingAngle(),
                             style.trackingPercent()};
  // The record is compared as raw bytes, so the layout is part of the key: four doubles in bytes 0
  // to 31, the caller's flags at 32, and the style flags with the code page at 36. Values that are
  // equal but differ in bits, such as 0.0 and -0.0, make different keys, which costs a miss and
  // never a wrong hit.
  std::memcpy(m_styleNumbers, numbers, sizeof(numbers));
  const OdUInt32 flagsWord = OdUInt32(style.flags()) | (OdUInt32(style.codePage()) << 16);
  std::memcpy(m_styleNumbers + 32, &flags, sizeof(flags));
  std::memcpy(m_styleNumbers + 36, &flagsWord, sizeof(flagsWord));
  if (!text) {
    m_text = m_ownedText.wideChars();
  } else if (length < 0) {
    // Borrows the caller's buffer, so a lookup copies no text; the buffer must outlive the key
    // unless ownText is called.
    m_text = text;
    m_length = unitsUpToZero(text, -1);
  } else {
    // Exactly `length` units (fewer where a 0 ends the text first), in a copy of its own: the
    // caller's buffer need not hold a terminator.
    m_length = unitsUpToZero(text, length);
    m_text = text;
    ownText();
  }
  // Has to come last, since the hash covers the fields filled above.
  computeHash();
}

// Builds a key from parts already laid out as in the record. The text is borrowed even when a
// length is given, so the buffer must stay alive while this key uses it.
OdGiTextExtentsKey::OdGiTextExtentsKey(OdUInt32 styleWord, const OdString styleStrings[4],
                                       const OdUInt8* styleNumbers, const OdChar* text,
                                       OdInt32 length)
    : m_styleWord(styleWord) {
  m_text = text ? text : m_ownedText.wideChars();
  for (int i = 0; i < 4; ++i)
    m_styleStrings[i] = styleStrings[i];
  std::memcpy(m_styleNumbers, styleNumbers, kStyleNumbersSize);
  m_length = text ? unitsUpToZero(text, length) : 0;
  computeHash();
}

OdGiTextExtentsKey::OdGiTextExtentsKey(const OdGiTextExtentsKey& other)
    : m_hash(other.m_hash), m_text(other.m_text), m_length(other.m_length),
      m_styleWord(other.m_styleWord), m_ownedText(other.m_ownedText), m_owns(other.m_owns) {
  for (int i = 0; i < 4; ++i)
    m_styleStrings[i] = other.m_styleStrings[i];
  std::memcpy(m_styleNumbers, other.m_styleNumbers, kStyleNumbersSize);
  // An owned text has to be read from this key's own string, or the pointer would depend on the
  // life of the other key. A borrowed text keeps pointing at the caller's buffer.
  if (m_owns)
    m_text = m_ownedText.wideChars();
}

OdGiTextExtentsKey& OdGiTextExtentsKey::operator=(const OdGiTextExtentsKey& other) {
  if (this == &other)
    return *this;
  m_hash = other.m_hash;
  m_length = other.m_length;
  m_styleWord = other.m_styleWord;
  for (int i = 0; i < 4; ++i)
    m_styleStrings[i] = other.m_styleStrings[i];
  m_ownedText = other.m_ownedText;
  m_owns = other.m_owns;
  // Relies on m_ownedText and m_owns having been assigned just above.
  m_text = m_owns ? m_ownedText.wideChars() : other.m_text;
  std::memcpy(m_styleNumbers, other.m_styleNumbers, kStyleNumbersSize);
  return *this;
}

// Replaces a borrowed text by a private copy. The units and the length stay the same, so the hash
// remains valid and is not computed again.
void OdGiTextExtentsKey::ownText() {
  if (m_owns)
    return;
  m_ownedText = OdString(m_text, m_length);
  m_text = m_ownedText.wideChars();
  m_owns = true;
}

// Mixes at most the first eight units and then the full length. For "AB" the hash goes from 65 to
// 66 ^ 65000195 = 65000257, and the length 2 makes it 65000259. Long texts of equal length that
// differ only after the eighth unit collide, and compare tells them apart.
OdUInt32 OdGiTextExtentsKey::hashOf(const OdChar* text, OdInt32 length) {
  OdUInt32 hash = 0;
  const OdInt32 counted = length < 8 ? length : 8;
  for (OdInt32 i = 0; i < counted; ++i)
    hash = OdUInt32(OdUInt16(text[i])) ^ (hash * kMultiplier);
  return hash ^ OdUInt32(length);
}

// Reads the record as ten words: 0 to 8 are folded by multiplication and word 9 is mixed in by
// itself. The typeface and the cached font path take no part; keys that differ only there share a
// hash and are separated by compare.
void OdGiTextExtentsKey::computeHash() {
  OdUInt32 words[10];
  for (int i = 0; i < 10; ++i)
    words[i] = wordAt(m_styleNumbers, i);
  OdUInt32 numbers = ((words[0] * kMultiplier) ^ words[1]) * kMultiplier;
  for (int i = 2; i <= 8; ++i)
    numbers = (numbers ^ words[i]) * kMultiplier;
  const OdString& second = m_styleStrings[1];
  const OdString& first = m_styleStrings[0];
  m_hash = words[9] ^ hashOf(second.wideChars(), second.length()) ^ hashOf(m_text, m_length) ^
           hashOf(first.wideChars(), first.length()) ^ numbers ^ m_styleWord ^ kHashSeed;
}

// A total order over all the key's parts, with 0 only for equal keys. The hash goes first, as it
// settles most unequal pairs without touching a string; the order is therefore not alphabetical.
int OdGiTextExtentsKey::compare(const OdGiTextExtentsKey& a, const OdGiTextExtentsKey& b) {
  if (a.m_hash != b.m_hash)
    return a.m_hash < b.m_hash ? -1 : 1;
  if (a.m_styleWord != b.m_styleWord)
    return a.m_styleWord < b.m_styleWord ? -1 : 1;
  if (const int texts = compareUnits(a.m_text, a.m_length, b.m_text, b.m_length))
    return texts;
  // Begins with the two strings that the hash leaves out.
  for (const int index : {2, 3, 0, 1})
    if (const int strings = compareStrings(a.m_styleStrings[index], b.m_styleStrings[index]))
      return strings;
  return std::memcmp(a.m_styleNumbers, b.m_styleNumbers, kStyleNumbersSize);
}

// ---------------------------------------------------------------------------------------------
// One cache

struct OdGiTextExtentsCache::Impl {
  // The map points at the key inside the node, so a node's key must not change while it is in the
  // map. List nodes keep their address when others come, go or are moved.
  struct Node {
    OdGiTextExtentsKey key;
    OdGiTextExtentsValue value;
  };
  using List = std::list<Node>;
  struct Hash {
    std::size_t operator()(const OdGiTextExtentsKey* key) const { return key->hash(); }
  };
  struct Equal {
    bool operator()(const OdGiTextExtentsKey* a, const OdGiTextExtentsKey* b) const {
      return OdGiTextExtentsKey::compare(*a, *b) == 0;
    }
  };

  // Starts with at least 8 buckets and allows four entries per bucket on average before it grows.
  Impl() : map(8) { map.max_load_factor(4.0f); }

  // Most recent first; the map's keys are those of the nodes.
  List list;
  std::unordered_map<const OdGiTextExtentsKey*, List::iterator, Hash, Equal> map;
  mutable OdMutex mutex;
};

namespace {
// Holds the cache's lock when asked to.
class OptionalLock {
public:
  // Without the lock the pointer stays null and the destructor has nothing to release.
  OptionalLock(OdMutex& mutex, bool lock) : m_pMutex(lock ? &mutex : nullptr) {
    if (m_pMutex)
      m_pMutex->lock();
  }
  ~OptionalLock() {
    if (m_pMutex)
      m_pMutex->unlock();
  }
  OptionalLock(const OptionalLock&) = delete;
  OptionalLock& operator=(const OptionalLock&) = delete;

private:
  OdMutex* m_pMutex;
};
} // namespace

OdGiTextExtentsCache::OdGiTextExtentsCache(OdUInt32 capacity)
    : m_pImpl(std::make_unique<Impl>()), m_capacity(capacity) {}

OdGiTextExtentsCache::~OdGiTextExtentsCache() = default;

// A hit also changes the cache, as it moves the entry to the front. Callers that share a cache
// therefore need the lock for lookups as well; on a miss the value is left untouched.
bool OdGiTextExtentsCache::find(const OdGiTextExtentsKey& key, OdGiTextExtentsValue& value,
                                bool lock) {
  OptionalLock guard(m_pImpl->mutex, lock);
  const auto found = m_pImpl->map.find(&key);
  if (found == m_pImpl->map.end())
    return false;
  // Relinks the node without copying it, so the iterator and the key pointer in the map remain
  // valid.
  m_pImpl->list.splice(m_pImpl->list.begin(), m_pImpl->list, found->second);
  value = found->second->value;
  return true;
}

void OdGiTextExtentsCache::add(const OdGiTextExtentsKey& key, const OdGiTextExtentsValue& value,
                               bool lock) {
  OptionalLock guard(m_pImpl->mutex, lock);
  // A key cached already stays as it is: two threads that missed the same key add it once.
  if (m_pImpl->map.find(&key) != m_pImpl->map.end())
    return;
  m_pImpl->list.push_front(Impl::Node{key, value});
  Impl::Node& node = m_pImpl->list.front();
  // The caller's text may be gone after this call, so the stored key takes its own copy before it
  // enters the map.
  node.key.ownText();
  m_pImpl->map.emplace(&node.key, m_pImpl->list.begin());
  // Drops from the least recently used end: with capacity 2, adding a third entry removes the one
  // used longest ago. A capacity of 0 removes the new entry as well.
  while (m_pImpl->map.size() > m_capacity && !m_pImpl->list.empty()) {
    const auto last = std::prev(m_pImpl->list.end());
    // Must precede the erase from the list, because the map reads the key through a pointer into
    // that node.
    m_pImpl->map.erase(&last->key);
    m_pImpl->list.erase(last);
  }
}

OdUInt32 OdGiTextExtentsCache::size() const {
  return OdUInt32(m_pImpl->map.size());
}

// Takes no lock and, unlike find, leaves the order of use as it is.
bool OdGiTextExtentsCache::contains(const OdGiTextExtentsKey& key) const {
  return m_pImpl->map.find(&key) != m_pImpl->map.end();
}

// ---------------------------------------------------------------------------------------------
// Registry

namespace {

struct ThreadEntry {
  OdUInt32 threadId;
  OdGiTextExtentsCache* cache;
};

// Owner of all the caches. The shared cache may also stand in the table or among the spares,
// whereas the locked one never does.
struct Registry {
  Registry()
      : shared(new OdGiTextExtentsCache(OdGiTextExtentsCache::kThreadCapacity)),
        locked(new OdGiTextExtentsCache(OdGiTextExtentsCache::kLockedCapacity)) {}

  // Descending thread ids.
  OdArray<ThreadEntry, OdMemoryAllocator<ThreadEntry>> table;
  OdArray<OdGiTextExtentsCache*, OdMemoryAllocator<OdGiTextExtentsCache*>> spares;
  OdGiTextExtentsCache* shared;
  OdGiTextExtentsCache* locked;
};

std::atomic<Registry*>& registryPointer() {
  static std::atomic<Registry*> s_registry{nullptr};
  return s_registry;
}

// Serialises creation, destruction, attach and detach among themselves.
std::mutex& registryChanges() {
  static std::mutex s_mutex;
  return s_mutex;
}

// To be called with registryChanges held. The release store pairs with the acquire loads, so a
// thread that sees the pointer also sees the finished registry.
Registry& registryLocked() {
  Registry* registry = registryPointer().load(std::memory_order_acquire);
  if (!registry) {
    registry = new Registry();
    registryPointer().store(registry, std::memory_order_release);
  }
  return *registry;
}

Registry& registry() {
  if (Registry* registry = registryPointer().load(std::memory_order_acquire))
    return *registry;
  // Another thread may have created the registry since the load above, so registryLocked looks
  // again under the mutex.
  std::lock_guard<std::mutex> guard(registryChanges());
  return registryLocked();
}

// Where the id stands or is to be inserted: the scan from the first entry goes on while the id
// is smaller than the entry's.
OdUInt32 scanPosition(const Registry& registry, OdUInt32 threadId) {
  // In a table of 9, 5, 2 the id 5 is found at 1, and 7 also gives 1, where inserting it keeps the
  // order. An id smaller than all others gives the length, so callers check the bound before they
  // read the entry.
  OdUInt32 index = 0;
  while (index < registry.table.length() && threadId < registry.table[index].threadId)
    ++index;
  return index;
}

OdGiTextExtentsCache* threadCache(const Registry& registry, OdUInt32 threadId) {
  const OdUInt32 index = scanPosition(registry, threadId);
  if (index < registry.table.length() && registry.table[index].threadId == threadId)
    return registry.table[index].cache;
  return nullptr;
}

// The cache of the calling thread and whether it is used under its lock.
OdGiTextExtentsCache& chosenCache(Registry& registry, bool& lock) {
  // With fewer than two threads counted the table is not searched at all, so even an attached
  // thread uses the shared cache then.
  if (odThreadsCounter().load() < 2) {
    lock = true;
    return *registry.shared;
  }
  if (OdGiTextExtentsCache* own = threadCache(registry, OdUInt32(GetCurrentThreadId()))) {
    lock = false;
    return *own;
  }
  lock = true;
  return *registry.locked;
}

} // namespace

bool odgiTextExtentsCacheFind(const OdGiTextExtentsKey& key, OdGiTextExtentsValue& value) {
  bool lock = true;
  OdGiTextExtentsCache& cache = chosenCache(registry(), lock);
  return cache.find(key, value, lock);
}

void odgiTextExtentsCacheAdd(const OdGiTextExtentsKey& key, const OdGiTextExtentsValue& value) {
  bool lock = true;
  OdGiTextExtentsCache& cache = chosenCache(registry(), lock);
  cache.add(key, value, lock);
}

// Gives each id that has none yet a cache of its own, from the spares first and newly made after
// that. Lookups read the table without this mutex, so it must not change while other threads look
// up.
void odgiTextExtentsCacheAttachThreads(OdUInt32 count, const OdUInt32* threadIds) {
  std::lock_guard<std::mutex> guard(registryChanges());
  Registry& registry = registryLocked();
  // On the first attach the shared cache becomes a spare, so the first thread inherits what it has
  // gathered. From then on it is in the table or among the spares, so this test fails and it is
  // not added twice.
  if (registry.table.isEmpty() && registry.spares.isEmpty())
    registry.spares.append(registry.shared);
  OdUInt32 taken = 0;
  for (OdUInt32 i = 0; threadIds && i < count; ++i) {
    const OdUInt32 position = scanPosition(registry, threadIds[i]);
    if (position < registry.table.length() && registry.table[position].threadId == threadIds[i])
      continue;
    OdGiTextExtentsCache* cache = nullptr;
    // Spares are taken from the back and only counted here; the resize after the loop removes them
    // all together. For new ids 5 and 9 on a fresh registry, 5 gets the shared cache, 9 a new one,
    // and no spare remains.
    if (taken < registry.spares.length())
      cache = registry.spares[registry.spares.length() - 1 - taken++];
    else
      cache = new OdGiTextExtentsCache(OdGiTextExtentsCache::kThreadCapacity);
    registry.table.insertAt(position, ThreadEntry{threadIds[i], cache});
  }
  registry.spares.resize(registry.spares.length() - taken);
}

void odgiTextExtentsCacheDetachThreads(OdUInt32 count, const OdUInt32* threadIds) {
  std::lock_guard<std::mutex> guard(registryChanges());
  Registry& registry = registryLocked();
  for (OdUInt32 i = 0; threadIds && i < count; ++i) {
    const OdUInt32 position = scanPosition(registry, threadIds[i]);
    if (position >= registry.table.length() || registry.table[position].threadId != threadIds[i])
      continue;
    // The cache keeps its entries as a spare, so the next thread attached may find them again.
    // Unknown ids are skipped.
    registry.spares.append(registry.table[position].cache);
    registry.table.removeAt(position);
  }
}

void odgiTextExtentsCacheCreate() {
  registry();
}

void odgiTextExtentsCacheDestroy() {
  std::lock_guard<std::mutex> guard(registryChanges());
  // Taking the pointer out first means that a later use builds a fresh registry. Cache pointers
  // handed out before are invalid after this call.
  Registry* registry = registryPointer().exchange(nullptr);
  if (!registry)
    return;
  // The shared cache is passed over in both loops, as it is deleted once at the end wherever it
  // stands.
  for (OdUInt32 i = 0; i < registry->table.length(); ++i)
    if (registry->table[i].cache != registry->shared)
      delete registry->table[i].cache;
  for (OdUInt32 i = 0; i < registry->spares.length(); ++i)
    if (registry->spares[i] != registry->shared)
      delete registry->spares[i];
  delete registry->locked;
  delete registry->shared;
  delete registry;
}

bool odgiTextExtentsCacheExists() {
  return registryPointer().load() != nullptr;
}

// Lists the attached ids in the table's descending order. Like the queries below it never creates
// the registry, and without one it answers an empty array.
OdArray<OdUInt32> odgiTextExtentsCacheThreadIds() {
  OdArray<OdUInt32> ids;
  if (const Registry* registry = registryPointer().load())
    for (OdUInt32 i = 0; i < registry->table.length(); ++i)
      ids.append(registry->table[i].threadId);
  return ids;
}

OdUInt32 odgiTextExtentsCacheSpareCount() {
  const Registry* registry = registryPointer().load();
  return registry ? registry->spares.length() : 0;
}

OdGiTextExtentsCache* odgiTextExtentsCacheOfThread(OdUInt32 threadId) {
  const Registry* registry = registryPointer().load();
  return registry ? threadCache(*registry, threadId) : nullptr;
}

OdGiTextExtentsCache* odgiTextExtentsSharedCache() {
  const Registry* registry = registryPointer().load();
  return registry ? registry->shared : nullptr;
}

OdGiTextExtentsCache* odgiTextExtentsLockedCache() {
  const Registry* registry = registryPointer().load();
  return registry ? registry->locked : nullptr;
}
