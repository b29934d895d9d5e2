/*
 * Brings cloned scales into an existing scale list without two different ratios ending up under
 * one name. The list is first indexed by scale name; each incoming copy is then either resolved
 * onto an equal scale or given a free name and parked in a pending list. Only after all copies
 * have been judged are the parked ones stored in the list and offered to the annotation-scale
 * collection. The two name functions work as a pair: parsing splits a name into base and counter,
 * and mangling builds the candidates from them.
 */
#include "database/core/contexts/OdDbScaleListMerge.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/contexts/OdDbScaleList.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <vector>

namespace {

// An absolute difference, not a relative one, applied to each unit value. The ratio is not
// compared, so 1 by 2 and 2 by 4 count as different scales.
constexpr double kUnitTolerance = 1e-10;

// The view borrows the string's buffer, so it must not outlive the string or be kept across a
// change to it.
std::u16string_view unitsOf(const OdString& text) {
  return std::u16string_view(text.wideChars(), static_cast<std::size_t>(text.length()));
}

// Ordinal order of UTF-16 code units, case-sensitive.
bool nameLess(const OdString& a, const OdString& b) {
  return unitsOf(a) < unitsOf(b);
}

// Both unit values within the tolerance; the drawing units (group 141) first.
bool equalScales(const OdDbScale* a, const OdDbScale* b) {
  return std::fabs(a->drawingUnits() - b->drawingUnits()) <= kUnitTolerance &&
         std::fabs(a->paperUnits() - b->paperUnits()) <= kUnitTolerance;
}

// Throws both for an id that does not open and for an object of another class, so callers use the
// result without a null test.
OdDbScalePtr openScale(const OdDbObjectId& id, OdDb::OpenMode mode) {
  const OdDbObjectPtr object = id.openObjectOrThrow(mode);
  const OdDbScalePtr scale = OdDbScale::cast(object.get());
  if (scale.isNull())
    throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbScale::classDescriptor());
  return scale;
}

// The name is a copy taken when the index is built, which lets lookups run without opening the
// scales.
struct IndexEntry {
  OdString name;
  OdDbObjectId id;
};

// Incoming scales waiting for their new name, in order of addition, with their names for lookup.
struct PendingList {
  // Keeps the order in which the copies arrived, which the set cannot do; both must receive the
  // same names, hence the single add method.
  std::vector<std::pair<OdString, OdDbIdPair>> entries;
  std::set<std::u16string> names;

  bool has(const OdString& name) const { return names.count(std::u16string(unitsOf(name))) != 0; }
  void add(const OdString& name, const OdDbIdPair& pair) {
    entries.emplace_back(name, pair);
    names.insert(std::u16string(unitsOf(name)));
  }
};

// Use in this order: construct, call merge for each pair, then addRenamed once. The index is a
// snapshot of the list at construction and is not updated, so names handed out during the merge
// are known only through the two pending lists.
class ScaleMerge {
public:
  ScaleMerge(const OdDbDictionaryPtr& scaleList, OdDbIdMapping& idMapping,
             OdArray<OdDbObjectPtr>& discarded)
      : m_pScaleList(scaleList), m_mapping(idMapping), m_discarded(discarded),
        m_bBound(!idMapping.xrefBlockId().isNull()) {
    for (OdDbDictionaryIteratorPtr it = scaleList->newEntryIterator(); !it->atEnd();
         it->advance()) {
      // Entries that are no scales stay out of the index, so they neither clash with incoming
      // names nor receive copies.
      const OdDbScalePtr scale = OdDbScale::cast(it->openObjectInMode(OdDb::kForRead).get());
      if (!scale.isNull())
        m_index.push_back({scale->scaleName(), it->entryId()});
    }
    std::sort(m_index.begin(), m_index.end(),
              [](const IndexEntry& a, const IndexEntry& b) { return nameLess(a.name, b.name); });
  }

  // Takes the pair by value because resolving changes it; the result reaches the caller through
  // the mapping, not through the array of pairs.
  void merge(OdDbIdPair pair) {
    const OdDbScalePtr copy = openScale(pair.value(), OdDb::kForRead);
    const OdString name = copy->scaleName();
    const auto found = find(name, m_index.begin());
    if (found != m_index.end()) {
      const OdDbScalePtr existing = openScale(found->id, OdDb::kForRead);
      if (equalScales(existing, copy)) {
        resolve(pair, found->id);
        return;
      }
    }
    // Reached for a free name as well as for a clash. Renaming tries the name itself first when
    // nothing is bound, so a free "1:2" stays "1:2", while a bound one becomes "1:2_XREF".
    rename(pair, name);
  }

  // The copies with new names, plain ones first, go into the scale list and the collection.
  void addRenamed() {
    OdDbDatabase* database = OdDbObjectImpl::getImpl(m_pScaleList)->database();
    OdDbAnnotationScaleCollection* collection = nullptr;
    if (const OdDbObjectContextManagerPtr manager = database->objectContextManager())
      collection = dynamic_cast<OdDbAnnotationScaleCollection*>(
          manager->getContextCollection(OdString(kAnnotationScalesCollectionName)));
    for (PendingList* list : {&m_plain, &m_suffixed}) {
      for (auto& [name, pair] : list->entries) {
        const OdDbScalePtr copy = openScale(pair.value(), OdDb::kForWrite);
        // The copy still reports to the owner it had so far; that link is cut before the scale
        // list takes it over.
        copy->removePersistentReactor(OdDbObjectImpl::getImpl(copy)->ownerId());
        // Must come before the collection call below, which makes its context from the scale
        // object and would otherwise see the old name.
        copy->setScaleName(name);
        // Each copy is passed the same key; scales are matched here by the name inside the object,
        // not by their dictionary key.
        m_pScaleList->setEntry(OdString(u"*A"), copy);
        pair.setOwnerXlated(true);
        m_mapping.assign(pair);
        odDbAddScaleById(collection, pair.value());
      }
    }
  }

private:
  // Exact match or end(). The range from `from` to the end must be sorted by nameLess, and a name
  // sorting before `from` is not found.
  std::vector<IndexEntry>::iterator find(const OdString& name,
                                         std::vector<IndexEntry>::iterator from) {
    const auto at = std::lower_bound(
        from, m_index.end(), name,
        [](const IndexEntry& entry, const OdString& key) { return nameLess(entry.name, key); });
    return at != m_index.end() && unitsOf(at->name) == unitsOf(name) ? at : m_index.end();
  }

  // Redirects the pair to the existing scale. The copy's id is saved first, since setValue
  // overwrites the only place that holds it.
  void resolve(OdDbIdPair& pair, const OdDbObjectId& existingId) {
    const OdDbObjectId copyId = pair.value();
    pair.setValue(existingId);
    const OdDbScalePtr copy = openScale(copyId, OdDb::kForWrite);
    if (m_mapping.duplicateRecordPolicy() == OdDb::kDrcReplace) {
      // The incoming data takes the place of the existing scale, which keeps its key.
      OdDbScalePtr existing = openScale(existingId, OdDb::kForRead);
      // The names can differ when the match came from a renaming candidate, for example a bound
      // "1:2" resolved onto "1:2_XREF"; the existing name wins.
      if (unitsOf(copy->scaleName()) != unitsOf(existing->scaleName()))
        copy->setScaleName(existing->scaleName());
      // The pointer to the existing scale is dropped before the ids are exchanged; from then on
      // existingId leads to the copy and copyId to the displaced scale.
      existing.release();
      copy->swapIdWith(existingId);
      const OdDbObjectId listId = OdDbObjectImpl::getImpl(m_pScaleList)->objectId();
      // The list's reactor moves with the identity: taken off the displaced scale here and put on
      // the copy below.
      if (const OdDbObjectPtr displaced = copyId.openObjectOrNull(OdDb::kForWrite))
        displaced->removePersistentReactor(listId);
      copy->addPersistentReactor(listId);
    } else {
      OdDbDatabase* database = OdDbObjectImpl::getImpl(m_pScaleList)->database();
      // The discarded copy is handed to the database as owner, and the array then holds a
      // reference to it for the caller.
      OdDbObjectImpl::getImpl(copy)->setOwnerId(OdDbDatabaseImpl::getImpl(database)->objectId());
      m_discarded.append(OdDbObjectPtr(copy.get()));
      const OdDbObjectPtr existing = existingId.openObjectOrNull(OdDb::kForRead);
      // The pair keeps its cloned mark only when the existing scale opens and has this state flag;
      // otherwise it is recorded as mapped but not cloned.
      if (existing.isNull() || !existing->hasStateFlag2())
        pair.setCloned(false);
    }
    pair.setOwnerXlated(true);
    m_mapping.assign(pair);
  }

  // Walks the counter upward until a candidate is free or belongs to an equal scale. With nothing
  // bound and a different "1:2" in the list, the incoming "1:2" fails at counter 1 and gets
  // "1:2_1" at counter 2.
  void rename(OdDbIdPair& pair, const OdString& name) {
    OdString base;
    OdInt32 counter = 1;
    const bool parsed = oddbParseScaleName(name, m_bBound, base, counter);
    // Names that already carried a suffix wait in their own list, which is added after the plain
    // ones.
    PendingList& receiving = parsed ? m_suffixed : m_plain;
    const PendingList& other = parsed ? m_plain : m_suffixed;
    const OdDbScalePtr copy = openScale(pair.value(), OdDb::kForRead);
    // Every candidate sorts at or after its base.
    const auto baseAt = std::lower_bound(
        m_index.begin(), m_index.end(), base,
        [](const IndexEntry& entry, const OdString& key) { return nameLess(entry.name, key); });
    for (;; ++counter) {
      const OdString candidate = oddbMangleScaleName(base, m_bBound, counter);
      const auto found = find(candidate, baseAt);
      if (found != m_index.end()) {
        const OdDbScalePtr existing = OdDbScale::cast(found->id.openObjectOrNull().get());
        if (!existing.isNull() && equalScales(existing, copy)) {
          resolve(pair, found->id);
          return;
        }
        // Another ratio holds this name, so the next counter is tried. An indexed entry that no
        // longer opens as a scale does not block the name.
        if (!existing.isNull())
          continue;
      }
      // Both lists are checked because their names end up in the same scale list, and the index
      // does not know them yet.
      if (other.has(candidate) || receiving.has(candidate))
        continue;
      receiving.add(candidate, pair);
      return;
    }
  }

  OdDbDictionaryPtr m_pScaleList;
  OdDbIdMapping& m_mapping;
  OdArray<OdDbObjectPtr>& m_discarded;
  bool m_bBound;
  std::vector<IndexEntry> m_index;
  PendingList m_plain;
  PendingList m_suffixed;
};

bool isDigit(OdChar c) {
  return c >= u'0' && c <= u'9';
}

} // namespace

// For base "1:2", counters 1, 2 and 3 give "1:2", "1:2_1" and "1:2_2"; while bound they give
// "1:2_XREF", "1:2_XREF(2)" and "1:2_XREF(3)".
OdString oddbMangleScaleName(const OdString& base, bool boundXref, OdInt32 counter) {
  OdString name;
  if (boundXref) {
    if (counter < 2)
      name.format(u"%ls_XREF", base.wideChars());
    else
      name.format(u"%ls_XREF(%d)", base.wideChars(), counter);
  } else if (counter <= 1) {
    name = base;
  } else {
    name.format(u"%ls_%d", base.wideChars(), counter - 1);
  }
  return name;
}

// Sets the outputs for a plain name first, so each early return leaves them valid. While bound,
// "1:2_XREF(3)" yields digits "3", then loses "(3)" and "_XREF", leaving base "1:2" and counter 3.
bool oddbParseScaleName(const OdString& name, bool boundXref, OdString& base, OdInt32& counter) {
  base = name;
  counter = 1;
  const std::u16string_view units = unitsOf(name);
  std::size_t end = units.size();
  std::u16string_view digits;
  if (boundXref) {
    if (end > 0 && units[end - 1] == u')') {
      std::size_t start = end - 1;
      while (start > 0 && isDigit(units[start - 1]))
        --start;
      // Refuses empty parentheses, digits that run to the start of the name, and digits with no
      // opening parenthesis before them.
      if (start == end - 1 || start == 0 || units[start - 1] != u'(')
        return false;
      digits = units.substr(start, end - 1 - start);
      end = start - 1;
    }
    const std::u16string_view suffix = u"_XREF";
    // Using <= rather than < also refuses a name that is nothing but the suffix, so the base is
    // not empty.
    if (end <= suffix.size() || units.substr(end - suffix.size(), suffix.size()) != suffix)
      return false;
    end -= suffix.size();
  } else {
    std::size_t start = end;
    while (start > 0 && isDigit(units[start - 1]))
      --start;
    // start < 2 demands at least one character before the underscore: "_3" is a plain name, "a_3"
    // has base "a".
    if (start == end || start < 2 || units[start - 1] != u'_')
      return false;
    digits = units.substr(start, end - start);
    end = start - 1;
  }
  OdInt64 value = 0;
  // Clamped at each digit, so a long run cannot overflow the 64-bit value, and the result plus one
  // still fits the 32-bit counter.
  for (const OdChar c : digits)
    value = std::min<OdInt64>(value * 10 + (c - u'0'), 0x7FFFFFF0);
  // Only the bound form gets here without digits, from a name ending in "_XREF" itself.
  if (digits.empty())
    counter = 1;
  else
    counter = static_cast<OdInt32>(boundXref ? value : value + 1);
  base = OdString(name.wideChars(), static_cast<int>(end));
  return true;
}

// All copies are judged before the first is added, so the index stays true to the list while names
// are being chosen.
void oddbMergeScaleList(const OdDbObjectId& scaleListId, const OdArray<OdDbIdPair>& pairs,
                        OdDbIdMapping& idMapping, OdArray<OdDbObjectPtr>& discarded) {
  const OdDbDictionaryPtr scaleList =
      OdDbDictionary::cast(scaleListId.openObjectOrNull(OdDb::kForWrite).get());
  if (scaleList.isNull())
    return;
  ScaleMerge merge(scaleList, idMapping, discarded);
  for (const OdDbIdPair& pair : pairs)
    merge.merge(pair);
  merge.addRenamed();
}
