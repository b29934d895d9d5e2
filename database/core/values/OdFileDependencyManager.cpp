#include "database/core/values/OdFileDependencyManager.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdCaseFold.h"

namespace {

// Entries by key (feature and name joined); an item's position is its entry's index. Item 0 has
// the empty key and no entry, so that index 0 means "none"; a dropped entry keeps its item.
class OdFileDependencyManagerImpl : public OdFileDependencyManager {
public:
  OdFileDependencyManagerImpl() { m_items.append(Item()); }

  OdInt32 addEntry(const OdString& feature, const OdString& fullFileName, bool affectsGraphics,
                   bool noIncrement) override {
    const OdString key = feature + fullFileName;
    OdUInt32 position = find(key);
    if (position != 0 && !m_items[position].m_entry.isNull()) {
      if (!noIncrement)
        ++m_items[position].m_entry->m_referenceCount;
      return static_cast<OdInt32>(position);
    }
    if (position == 0) {
      position = m_items.length();
      m_items.append(Item{key, {}});
    }
    OdFileDependencyInfoPtr entry = OdRxObjectImpl<OdFileDependencyInfo>::createObject();
    entry->m_fullFileName = fullFileName;
    entry->m_feature = feature;
    entry->m_affectsGraphics = affectsGraphics ? 1 : 0;
    entry->m_referenceCount = 1;
    entry->m_isModified = 1;
    entry->m_index = static_cast<OdInt32>(position);
    m_items[position].m_entry = entry;
    return entry->m_index;
  }

  OdResult getEntryAt(OdInt32 index, OdFileDependencyInfoPtr& entry, bool useCached) override {
    entry = at(index);
    return found(entry, useCached, eInvalidIndex);
  }

  OdResult getEntry(const OdString& feature, const OdString& fullFileName,
                    OdFileDependencyInfoPtr& entry, bool useCached) override {
    entry = m_items[find(feature + fullFileName)].m_entry;
    return found(entry, useCached, eKeyNotFound);
  }

  OdResult releaseEntry(const OdString& feature, const OdString& fullFileName,
                        bool force) override {
    const OdUInt32 position = find(feature + fullFileName);
    OdFileDependencyInfoPtr& entry = m_items[position].m_entry;
    if (entry.isNull())
      return eKeyNotFound;
    if (--entry->m_referenceCount < 1 || force)
      entry.release();
    return eOk;
  }

  // No file is found yet: no entry counts, and walks end at once.
  OdInt32 entryCount() override { return 0; }
  void startIteration(const OdString&, bool, bool, bool) override {}
  OdInt32 nextEntry() override { return 0; }

  void collectFeatures(OdSmartPtr<OdRxDictionary>& features) override {
    features = OdRxDictionary::createObject();
  }
  void detachNestedEntries() override {}

private:
  struct Item {
    OdString m_key;
    OdFileDependencyInfoPtr m_entry;
  };

  // The item of the key (letter case ignored); 0 when there is none.
  OdUInt32 find(const OdString& key) const {
    for (OdUInt32 i = 1; i < m_items.length(); ++i) {
      if (odrxCompareNoCase(m_items[i].m_key.wideChars(), key.wideChars()) == 0)
        return i;
    }
    return 0;
  }
  // Indexes above 65536 name copies from external references' lists.
  OdFileDependencyInfoPtr at(OdInt32 index) const {
    if (index > 65536)
      index -= 65536;
    if (index <= 0 || static_cast<OdUInt32>(index) >= m_items.length())
      return OdFileDependencyInfoPtr();
    return m_items[static_cast<OdUInt32>(index)].m_entry;
  }
  // A lookup that would search the entry's file finds none: the entry is not handed out.
  static OdResult found(OdFileDependencyInfoPtr& entry, bool useCached, OdResult absent) {
    if (entry.isNull())
      return absent;
    if (useCached)
      return eOk;
    entry.release();
    return eKeyNotFound;
  }

  OdArray<Item> m_items;
};

} // namespace

OdFileDependencyManagerPtr oddbGetFileDependencyManager(OdDbDatabase* database) {
  if (!database)
    throw OdError(eNullObjectPointer);
  OdRxObjectPtr& slot = OdDbDatabaseImpl::getImpl(database)->m_pFileDependencyManager;
  if (slot.isNull())
    slot = OdRxObjectImpl<OdFileDependencyManagerImpl>::createObject();
  return OdFileDependencyManagerPtr(static_cast<OdFileDependencyManager*>(slot.get()));
}
