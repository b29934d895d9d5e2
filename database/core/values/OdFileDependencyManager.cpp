/*
 * Keeps a drawing's file dependencies as a list of items that are found by key or by position, and
 * looks for their files only when that becomes necessary. Registration and release change
 * reference counts; lookups, counting and walks pass through locate, which asks the host services
 * for the file and drops the entry when there is none. Positions are never reused for another key,
 * so an index handed out stays tied to its key even after the entry goes. A walk is state inside
 * the manager: startIteration sets it up and nextEntry advances it. For external references it
 * reads the referenced drawing, runs that drawing's own manager as a nested walk and copies its
 * entries in.
 */
#include "database/core/values/OdFileDependencyManager.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdCaseFold.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

const OdString kXrefFeature(u"Acad:XRef");
// Added to a copied entry's position to form its index: a copy at position 3 has index 65539, and
// positionOfIndex takes it back to 3.
constexpr OdInt32 kNestedOffset = 65536;
constexpr OdUInt32 kXrefShareMode = 64;

// Must join the parts as addEntry and getEntry do, since nextEntry looks up another manager's
// entry in this one with it.
OdString keyOf(const OdFileDependencyInfo& entry) {
  return entry.m_feature + entry.m_fullFileName;
}

// Where the entry's file is: the found folder and name, else the name as registered.
OdString entryPath(const OdFileDependencyInfo& entry) {
  return entry.m_foundPath.isEmpty() ? entry.m_fullFileName
                                     : entry.m_foundPath + entry.m_foundFileName;
}

// The position after the last "\" or "/"; 0 when there is none.
int nameStart(const OdString& path) {
  // For "C:\dwg\a.shx" the last separator is at 6, so the name starts at 7. The larger of the two
  // positions wins when both kinds of separator occur.
  return std::max(path.findLastChar(u'\\'), path.findLastChar(u'/')) + 1;
}

// Keys compared and hashed ignoring letter case.
struct NoCaseHash {
  std::size_t operator()(const OdString& key) const {
    return odrxHashNoCase(key.wideChars(), std::size_t(key.length()));
  }
};
// The map needs keys that are equal here to have equal hashes, so this and NoCaseHash must go on
// ignoring case together.
struct NoCaseEqual {
  bool operator()(const OdString& first, const OdString& second) const {
    return odrxCompareNoCase(first.wideChars(), second.wideChars()) == 0;
  }
};

// Entries by key (feature and name joined, letter case ignored); an item's position is its
// entry's index. Item 0 has the empty key and no entry, so that index 0 means "none"; a dropped
// entry keeps its item. The items after 0 are indexed by key.
class OdFileDependencyManagerImpl : public OdFileDependencyManager {
public:
  // The empty item must come first: find and positionOfIndex return 0 for a miss, and the callers
  // then read item 0 and see its null entry without a separate check.
  OdFileDependencyManagerImpl() { m_items.append(Item()); }
  ~OdFileDependencyManagerImpl() override {
    m_nested.release();
    // Drawings read during walks hold their own managers, which hold the same map: the links
    // are cut so that each goes.
    for (auto& drawing : m_readDrawings) {
      if (!drawing.second.isNull() && drawing.second.get() != m_pDatabase)
        OdDbDatabaseImpl::getImpl(drawing.second.get())->m_pFileDependencyManager.release();
    }
  }

  void setDatabase(OdDbDatabase* database) { m_pDatabase = database; }

  // An existing entry keeps its stored graphics flag; the argument counts only for a new one. A
  // new entry starts with one reference even with noIncrement.
  OdInt32 addEntry(const OdString& feature, const OdString& fullFileName, bool affectsGraphics,
                   bool noIncrement) override {
    const OdString key = feature + fullFileName;
    OdUInt32 position = find(key);
    if (position != 0 && !m_items[position].m_entry.isNull()) {
      if (!noIncrement)
        ++m_items[position].m_entry->m_referenceCount;
      return static_cast<OdInt32>(position);
    }
    // A key whose entry was dropped still has its item, so the new entry takes the old position
    // and the map needs no change.
    if (position == 0)
      position = appendItem(key, OdFileDependencyInfoPtr());
    OdFileDependencyInfoPtr entry = OdRxObjectImpl<OdFileDependencyInfo>::createObject();
    entry->m_fullFileName = fullFileName;
    entry->m_feature = feature;
    entry->m_affectsGraphics = affectsGraphics ? 1 : 0;
    entry->m_referenceCount = 1;
    entry->m_isModified = 1;
    entry->m_index = static_cast<OdInt32>(position);
    m_items[position].m_entry = entry;
    // The file is not searched for here; the count tells entryCount that there is searching to do.
    ++m_unsearchedCount;
    return entry->m_index;
  }

  OdResult getEntryAt(OdInt32 index, OdFileDependencyInfoPtr& entry, bool useCached) override {
    return lookUp(positionOfIndex(index), eInvalidIndex, entry, useCached);
  }

  OdResult getEntry(const OdString& feature, const OdString& fullFileName,
                    OdFileDependencyInfoPtr& entry, bool useCached) override {
    return lookUp(find(feature + fullFileName), eKeyNotFound, entry, useCached);
  }

  OdResult refreshEntryAt(OdInt32 index) override {
    return refresh(positionOfIndex(index), eInvalidIndex);
  }

  OdResult refreshEntry(const OdString& feature, const OdString& fullFileName) override {
    return refresh(find(feature + fullFileName), eKeyNotFound);
  }

  OdResult releaseEntryAt(OdInt32 index, bool force) override {
    return release(positionOfIndex(index), eInvalidIndex, force);
  }

  OdResult releaseEntry(const OdString& feature, const OdString& fullFileName,
                        bool force) override {
    return release(find(feature + fullFileName), eKeyNotFound, force);
  }

  // Counting can shrink the list: entries not yet searched go through locate, which drops those
  // whose files are not found. With three new entries and one file missing the result is 2.
  OdInt32 entryCount() override {
    OdInt32 count = 0;
    for (OdUInt32 i = 1; i < m_items.length(); ++i) {
      if (m_items[i].m_entry.isNull())
        continue;
      if (m_unsearchedCount != 0 && !locate(i))
        continue;
      ++count;
    }
    // The loop has searched what was left, so later calls count without locate until addEntry
    // registers something new.
    m_unsearchedCount = 0;
    return count;
  }

  // Discards any walk in progress, the nested one included. The end is fixed at the current
  // length, so items appended during the walk stay outside its range.
  void startIteration(const OdString& featureFilter, bool modifiedOnly, bool affectsGraphicsOnly,
                      bool walkXrefTree) override {
    m_walking = true;
    m_next = 1;
    m_walkEnd = m_items.length();
    m_filter = featureFilter;
    m_modifiedOnly = modifiedOnly;
    m_affectsGraphicsOnly = affectsGraphicsOnly;
    m_walkXrefTree = walkXrefTree;
    m_nested.release();
    m_visited.clear();
  }

  OdInt32 nextEntry() override {
    // A nested list is used up before this manager's own items go on. Deeper levels need no code
    // here, because the nested manager runs its own nested walk inside its nextEntry.
    while (!m_nested.isNull()) {
      const OdInt32 nestedIndex = m_nested->nextEntry();
      if (nestedIndex == 0) {
        m_nested.release();
        break;
      }
      OdFileDependencyInfoPtr nestedEntry;
      m_nested->getEntryAt(nestedIndex, nestedEntry, true);
      if (nestedEntry.isNull())
        continue;
      const OdString key = keyOf(*nestedEntry);
      // A key that already has an item here is passed over, even if its entry was dropped, so
      // appendItem gets only new keys.
      if (find(key) != 0)
        continue;
      OdFileDependencyInfoPtr copy = OdRxObjectImpl<OdFileDependencyInfo>::createObject();
      copy->copyFrom(*nestedEntry);
      const OdUInt32 position = appendItem(key, copy);
      // The copy brought the index it had in the other list; it is replaced by one that leads to
      // its position here and marks it as copied.
      copy->m_index = static_cast<OdInt32>(position) + kNestedOffset;
      m_visited.push_back(copy->m_index);
      return copy->m_index;
    }
    if (!m_walking)
      return 0;
    // Items present when the walk started are visited in order; copies added meanwhile are not.
    while (m_next < m_walkEnd) {
      const OdUInt32 position = m_next++;
      // The pointer is held by value because locate may release the one in the item while this
      // entry is still in use.
      const OdFileDependencyInfoPtr entry = m_items[position].m_entry;
      if (entry.isNull() || isVisited(entry->m_index) || !locate(position))
        continue;
      if ((m_modifiedOnly && entry->m_isModified == 0) ||
          (m_affectsGraphicsOnly && entry->m_affectsGraphics == 0))
        continue;
      if (!m_filter.isEmpty() && entry->m_feature != m_filter)
        continue;
      if (!m_walkXrefTree) {
        // Copies left by an earlier tree walk are still in the items; a plain walk gives only the
        // drawing's own entries.
        if (entry->m_index > kNestedOffset)
          continue;
        return entry->m_index;
      }
      // The reference's own index is returned first and its list follows from the next call. A
      // reference that fails the filters above is not descended into.
      if (entry->m_feature == kXrefFeature)
        descendInto(*entry);
      return entry->m_index;
    }
    m_walking = false;
    return 0;
  }

  // Files are not searched for here, so features of entries whose files may turn out missing are
  // included, as are those of copied entries.
  void collectFeatures(OdSmartPtr<OdRxDictionary>& features) override {
    features = OdRxDictionary::createObject();
    for (OdUInt32 i = 1; i < m_items.length(); ++i) {
      const OdFileDependencyInfoPtr& entry = m_items[i].m_entry;
      if (!entry.isNull() && !features->hasKey(entry->m_feature))
        features->putByKey(entry->m_feature, nullptr);
    }
  }

  void detachNestedEntries() override {
    for (OdUInt32 i = 1; i < m_items.length(); ++i) {
      const OdFileDependencyInfoPtr entry = m_items[i].m_entry;
      if (entry.isNull() || entry->m_index <= kNestedOffset)
        continue;
      // Reverses the index made in nextEntry, so this is the copy's own position. The item and its
      // key remain, and a later addEntry of that key gets the position as a plain index.
      const OdInt32 original = entry->m_index - kNestedOffset;
      if (original > 0 && static_cast<OdUInt32>(original) < m_items.length())
        m_items[static_cast<OdUInt32>(original)].m_entry.release();
    }
  }

  using ReadDrawings = std::map<OdString, OdSmartPtr<OdDbDatabase>>;
  // Drawings by path, null for one that could not be read. The map keeps them alive while their
  // managers, which hold only a plain pointer to their database, are walked.
  ReadDrawings m_readDrawings;

private:
  struct Item {
    OdString m_key;
    OdFileDependencyInfoPtr m_entry;
  };

  // The item of the key (letter case ignored); 0 when there is none.
  OdUInt32 find(const OdString& key) const {
    const auto found = m_positions.find(key);
    return found == m_positions.end() ? 0 : found->second;
  }
  // Appends an item of a key that has none and indexes it; its position.
  OdUInt32 appendItem(const OdString& key, const OdFileDependencyInfoPtr& entry) {
    const OdUInt32 position = m_items.length();
    m_items.append(Item{key, entry});
    m_positions.emplace(key, position);
    return position;
  }
  // Indexes above 65536 name copies from external references' lists; 0 for none.
  OdUInt32 positionOfIndex(OdInt32 index) const {
    // Both forms of a copy's index are accepted: 65539 and 3 give position 3. Zero, negative and
    // too large values give 0.
    if (index > kNestedOffset)
      index -= kNestedOffset;
    if (index <= 0 || static_cast<OdUInt32>(index) >= m_items.length())
      return 0;
    return static_cast<OdUInt32>(index);
  }
  bool isVisited(OdInt32 index) const {
    return std::find(m_visited.begin(), m_visited.end(), index) != m_visited.end();
  }

  // Searches the item's file once; a file not found drops the entry (false).
  bool locate(OdUInt32 position) {
    OdFileDependencyInfo& entry = *m_items[position].m_entry;
    if (!entry.m_foundFileName.isEmpty())
      return true;
    if (m_unsearchedCount > 0)
      --m_unsearchedCount;
    OdDbHostAppServices* services = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    OdString found;
    try {
      if (services)
        found = services->findFile(entry.m_fullFileName, m_pDatabase,
                                   oddbFindFileHintOfFeature(entry.m_feature));
    } catch (const OdError&) {
      // System services that cannot look at files find none.
    }
    if (found.isEmpty()) {
      m_items[position].m_entry.release();
      return false;
    }
    // If "a.shx" is found as "C:\dwg\a.shx", the name is "a.shx" and the folder "C:\dwg\",
    // separator included. When the result equals the registered name the folder stays empty, and
    // entryPath uses the registered name.
    const int start = nameStart(found);
    entry.m_foundFileName = found.midPart(start);
    if (found != entry.m_fullFileName)
      entry.m_foundPath = start > 0 ? found.leftPart(start) : found;
    return true;
  }

  // Reads the file's time and size (and an external reference's GUIDs); whether any changed.
  bool examine(OdFileDependencyInfo& entry) {
    const OdString path = entryPath(entry);
    bool changed = false;
    OdRxSystemServices* system = odrxSystemServices();
    if (!system)
      return false;
    // Services that cannot look at files answer as for a file not reached.
    const auto ask = [&](auto question, OdInt64 otherwise) {
      try {
        return question();
      } catch (const OdError&) {
        return otherwise;
      }
    };
    // A file that cannot be asked about gives -1 for both values, so one that disappears after an
    // earlier look counts as changed.
    const auto time = static_cast<OdInt32>(ask([&] { return system->getFileMTime(path); }, -1));
    const auto size = static_cast<OdInt32>(ask([&] { return system->getFileSize(path); }, -1));
    changed = time != entry.m_timeStamp || size != entry.m_fileSize;
    entry.m_timeStamp = time;
    entry.m_fileSize = size;
    // examineGuids stands before changed so that it runs even when time or size already differ;
    // the other way round the short circuit would leave old GUIDs stored. The cast to OdInt64
    // gives both returns in ask one type, as its deduced return type requires.
    if (entry.m_feature == kXrefFeature &&
        ask([&] { return OdInt64(system->accessFile(path, OdFile::kRead)); }, 0) != 0)
      changed = examineGuids(entry, path) || changed;
    return changed;
  }

  // Returns true only when a GUID differs and was stored. A drawing that cannot be read counts as
  // unchanged and leaves the stored GUIDs alone.
  bool examineGuids(OdFileDependencyInfo& entry, const OdString& path) {
    OdDbHostAppServices* services = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    if (!services)
      return false;
    try {
      const OdSmartPtr<OdDbDatabase> drawing =
          services->readDrawing(path, false, /*partialLoad=*/true, kXrefShareMode);
      if (drawing.isNull())
        return false;
      const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(drawing.get());
      if (impl->getFINGERPRINTGUID() == entry.m_fingerprintGuid &&
          impl->getVERSIONGUID() == entry.m_versionGuid)
        return false;
      entry.m_fingerprintGuid = impl->getFINGERPRINTGUID();
      entry.m_versionGuid = impl->getVERSIONGUID();
      return true;
    } catch (const OdError&) {
      return false;
    }
  }

  // The caller passes the result for an absent entry, as index and key lookups report it
  // differently; a file not found gives eKeyNotFound for both. A change sets the modified mark,
  // which stays until a refresh clears it.
  OdResult lookUp(OdUInt32 position, OdResult absent, OdFileDependencyInfoPtr& entry,
                  bool useCached) {
    entry = m_items[position].m_entry;
    if (entry.isNull())
      return absent;
    if (useCached)
      return eOk;
    if (!locate(position)) {
      entry.release();
      return eKeyNotFound;
    }
    if (examine(*entry))
      entry->m_isModified = 1;
    return eOk;
  }

  OdResult refresh(OdUInt32 position, OdResult absent) {
    // Held by value, as locate may release the item's pointer.
    const OdFileDependencyInfoPtr entry = m_items[position].m_entry;
    if (entry.isNull())
      return absent;
    if (!locate(position))
      return eKeyNotFound;
    examine(*entry);
    entry->m_isModified = 0;
    return eOk;
  }

  OdResult release(OdUInt32 position, OdResult absent, bool force) {
    // A reference to the item's own pointer, so releasing it empties the item. A count of 2 falls
    // to 1 and the entry stays; the next release, or force at any count, drops it.
    OdFileDependencyInfoPtr& entry = m_items[position].m_entry;
    if (entry.isNull())
      return absent;
    if (--entry->m_referenceCount < 1 || force)
      entry.release();
    return eOk;
  }

  // Reads the referenced drawing once in the manager's life and walks its list next.
  void descendInto(const OdFileDependencyInfo& entry) {
    const OdString path = entryPath(entry);
    if (m_readDrawings.count(path) != 0)
      return;
    OdDbHostAppServices* services = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    OdSmartPtr<OdDbDatabase> drawing;
    if (services)
      drawing = services->readDrawing(path, false, true, kXrefShareMode);
    // Stored before the null check so that a failed read is not tried again, and before the map is
    // handed on so that the nested manager already knows its own drawing.
    m_readDrawings[path] = drawing;
    if (drawing.isNull())
      return;
    const OdFileDependencyManagerPtr nested = oddbGetFileDependencyManager(drawing.get());
    // The cast relies on oddbGetFileDependencyManager filling the slot with this class.
    auto* nestedImpl = static_cast<OdFileDependencyManagerImpl*>(nested.get());
    nestedImpl->startIteration(m_filter, m_modifiedOnly, m_affectsGraphicsOnly, true);
    // Passing on the drawings read so far ends circular references: a path already in the map is
    // not descended into. It is a copy, so what the nested manager reads later does not appear
    // here.
    if (&nestedImpl->m_readDrawings != &m_readDrawings)
      nestedImpl->m_readDrawings = m_readDrawings;
    m_nested = nested;
  }

  OdArray<Item> m_items;
  std::unordered_map<OdString, OdUInt32, NoCaseHash, NoCaseEqual> m_positions;
  // Not counted, because the database already holds this manager and two counted pointers would
  // keep each other alive.
  OdDbDatabase* m_pDatabase = nullptr;
  OdFileDependencyManagerPtr m_nested;
  std::vector<OdInt32> m_visited;
  // New entries not yet searched for. Releasing one before its search does not lower the count, so
  // it can be too high, which costs entryCount only extra calls of locate.
  OdUInt32 m_unsearchedCount = 0;
  bool m_walking = false;
  // The walk covers positions from m_next up to but not including m_walkEnd.
  OdUInt32 m_next = 0;
  OdUInt32 m_walkEnd = 0;
  OdString m_filter;
  bool m_modifiedOnly = false;
  bool m_affectsGraphicsOnly = false;
  bool m_walkXrefTree = false;
};

} // namespace

OdFileDependencyManagerPtr oddbGetFileDependencyManager(OdDbDatabase* database) {
  if (!database)
    throw OdError(eNullObjectPointer);
  // Made once, also when objects read on several threads ask for it first.
  static std::mutex creation;
  // The lock covers both the test of the slot and its filling; otherwise two threads could each
  // make a manager and one would lose its registrations.
  const std::lock_guard guard(creation);
  OdRxObjectPtr& slot = OdDbDatabaseImpl::getImpl(database)->m_pFileDependencyManager;
  if (slot.isNull()) {
    const OdSmartPtr<OdFileDependencyManagerImpl> manager =
        OdRxObjectImpl<OdFileDependencyManagerImpl>::createObject();
    manager->setDatabase(database);
    slot = manager;
  }
  return OdFileDependencyManagerPtr(static_cast<OdFileDependencyManager*>(slot.get()));
}

// locate passes the result to findFile, so a feature that is not named here is searched for as
// kDefault.
OdInt32 oddbFindFileHintOfFeature(const OdString& feature) {
  if (feature == OdString(u"Acad:XRef"))
    return kXRefDrawing;
  if (feature == OdString(u"Acad:Text"))
    return kFontFile;
  if (feature == OdString(u"Acad:Image"))
    return kEmbeddedImageFile;
  return kDefault;
}
