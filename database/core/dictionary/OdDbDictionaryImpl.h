#pragma once
// OdDbDictionaryImpl: the data of OdDbDictionary. The name map (items in order of addition and an
// index in name order) comes first, then the object part that the interface points at.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/values/OdDbConstants.h"
#include "runtime/containers/OdBaseDictionaryImpl.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdString.h"

class OdAuditInfo;
class OdDbDictionary;
class OdDbObject;

// One entry: name and id. A removed entry stays as a hole with an empty name and the null id.
struct OdDbDictItem {
  OdString m_key;
  OdDbObjectId m_val;

  const OdString& getKey() const noexcept { return m_key; }
  void setKey(const OdString& key) { m_key = key; }
  const OdDbObjectId& getVal() const noexcept { return m_val; }
  void setVal(const OdDbObjectId& val) noexcept { m_val = val; }
};

// Items in order of addition and the sorted index, one element per live item. Removal turns an
// item into a hole and drops one index element, so item positions stay valid for undo records.
using OdDbDictionaryNameMap =
    OdBaseDictionaryImpl<OdString, OdDbObjectId, lessnocase<OdString>, OdDbDictItem>;

class OdDbDictionaryImpl : public OdDbDictionaryNameMap, public OdDbObjectImpl {
public:
  enum DictFlags : OdUInt8 {
    kTreatAsHard = 0x1,
    // An entry was added, removed or renamed while no undo was being recorded.
    kUnrecordedChange = 0x2,
  };

  OdDbDictionaryImpl() { clearFlags(kDiffUndo); }

  // The index position holding the item position; false when the item is not indexed.
  bool indexOfItem(OdUInt32 item, OdUInt32& indexPosition) const {
    return m_sortedItems.find(item, indexPosition);
  }

  // Appends an item read from a file: no search, so the index is sorted on the next lookup.
  void appendUnsorted(const OdString& key, const OdDbObjectId& val) {
    const bool wasEmpty = m_sortedItems.isEmpty();
    OdDbDictItem item;
    item.setKey(key);
    item.setVal(val);
    m_items.append(item);
    m_sortedItems.append(m_items.length() - 1);
    m_sorted = wasEmpty;
  }

  static OdDbDictionaryImpl* getImpl(const OdDbDictionary* dictionary);

  bool isHard() const noexcept { return (m_dictFlags & kTreatAsHard) != 0; }

  // A name starting with "*" becomes "*A" followed by the incremented anonymous counter.
  OdString anonymousName(const OdString& name);

  // Turns the item into a hole and drops its index element (no undo).
  void makeHole(OdUInt32 item);
  // Whether the entry leads back to the dictionary `self` (this one) and so closes a cycle: it is
  // the dictionary, a root of the database or, unless this dictionary owns it, one of its owners
  // or a dictionary whose entries reach it.
  bool closesCycle(const OdDbObjectId& self, const OdDbObjectId& entry);

  // The round trip for releases that cannot hold long names or the hard-owner flag, before a
  // save to `version` in `format`, and its reverse after loading such a file.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // The dictionary's own checks, run after the object base's audit: merge style, repeated
  // references, entries that do not open.
  void audit(OdDbObject* object, OdAuditInfo* auditInfo);

  OdInt32 m_mergeStyle = 1;
  OdInt32 m_anonymousCounter = 0;
  OdUInt8 m_dictFlags = 0;
};
