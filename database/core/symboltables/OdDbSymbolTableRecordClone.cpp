// Symbol-table records: names of clones and of records bound from xrefs, unique names, and the
// names of records saved to AC1014 and older with their round trip.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdError_DuplicateRecordName.h"
#include "database/core/values/OdDbCodePageText.h"
#include "database/core/xrecords/OdDbXrecordImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdRxSystemServices.h"

#include <algorithm>

namespace {

using Impl = OdDbSymbolTableRecordImpl;

// Lengths of names that releases up to AC1014 hold.
constexpr int kOldNameLength = 31;
// The lengths add up to the old limit: a 4-character xref prefix, the bar and 26 characters of
// rest make 4 + 1 + 26 = 31.
constexpr int kOldShortNameLength = 26;
constexpr int kLongXrefPrefixLength = 4;
constexpr int kUniqueNameLength = 26;
constexpr int kMaxCounterDigits = 7;

OdDbObjectId databaseId(OdDbDatabase* database) {
  return database ? OdDbObjectImpl::getImpl(database)->objectId() : OdDbObjectId();
}

OdString numbered(const OdChar* format, const OdString& prefix, OdInt32 number,
                  const OdString& name) {
  OdString text;
  text.format(format, prefix.wideChars(), number, name.wideChars());
  return text;
}

// Opens erased records too, so the name of an xref block that has been erased can still serve as a
// prefix. An id that does not open as a symbol-table record gives an empty string.
OdString recordName(const OdDbObjectId& id) {
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true));
  return record.isNull() ? OdString() : Impl::getImpl(record)->name();
}

bool hasLongXrefNames(const OdDbObjectId& id) {
  const OdDbStub* stub = id.stub();
  return stub && stub->hasFlag(OdDbStub::kLongXrefNames);
}

// The base-36 counter of unique names, most significant digit first: "0" ... "Z", "00" ...
void increment(OdString& counter) {
  // Works from the last digit leftwards, as on paper: "09" becomes "0A", "0Z" becomes "10". The
  // digit after '9' is found by position in this string, since the character codes leave a gap
  // between '9' and 'A'.
  const OdChar* digits = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int i = counter.length() - 1; i >= 0; --i) {
    const OdChar unit = counter.wideChars()[i];
    if (unit != u'Z') {
      const int value = unit <= u'9' ? unit - u'0' : unit - u'A' + 10;
      counter.setCharAt(i, digits[value + 1]);
      return;
    }
    counter.setCharAt(i, u'0');
  }
  // The loop ran through without returning, so the digits were all 'Z' and are now all '0'. One
  // more '0' in front makes "ZZ" continue as "000", a text of a new length that no earlier step
  // gave. Seven digits are the limit, after which eOutOfRange is thrown.
  if (counter.length() >= kMaxCounterDigits)
    throw OdError(eOutOfRange);
  counter = OdString(u"0") + counter;
}

} // namespace

// Looks the name up in the owner table's index and numbers it until it is free. The record must be
// owned by a symbol table, erased or not, or the call throws. A name that is free at once comes
// back unchanged: maxBytes is applied to numbered candidates, not to the name passed in.
OdString oddbMakeUniqueRecordName(const OdDbSymbolTableRecord* record, const OdString& name,
                                  OdInt32 codePage, int maxBytes) {
  const OdDbObjectId ownerId = Impl::getImpl(record)->ownerId();
  const OdDbObjectPtr owner = ownerId.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
  const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(owner);
  if (table.isNull())
    throw OdError_NotThatKindOfClass(owner.isNull() ? nullptr : owner->getRxClass(),
                                     OdDbSymbolTable::classDescriptor());
  const OdSymbolTableNameMap* names = OdDbSymbolTableImpl::getImpl(table);
  const OdDbCodePageText text(name, codePage);
  OdString counter(u"0");
  OdString candidate = name;
  while (!names->getIdByName(candidate, /*getErased=*/false).isNull()) {
    // Every candidate is built from the original text, so counters replace one another: "WALL"
    // gives "WALL0", then "WALL1". With the counter "0" a text of length 24 still gets it appended
    // (24 + 1 < 26), while one of length 25 has it written over its tail.
    if (text.length() + counter.length() < kUniqueNameLength)
      candidate = text.appendText(counter);
    else
      candidate = text.overwriteTail(counter);
    // A maxBytes of 0 means no limit. Otherwise the base is shortened to leave room for the
    // counter, whose digits are plain ASCII: with 31 bytes and the counter "0", the base may take
    // 30.
    if (maxBytes > 0 && OdDbCodePageText(candidate, codePage).narrowLength() > maxBytes)
      candidate = text.fittedTo(maxBytes - counter.length()) + counter;
    increment(counter);
  }
  return candidate;
}

// --- names of clones ---

bool OdDbSymbolTableRecordImpl::renameForBind(OdInt32 cloneContext, OdInt32 duplicateRecordPolicy,
                                              const OdString& baseName, OdInt32 number,
                                              const OdString& prefix) {
  // Works on m_name directly, without setName, so a clash shows up when the record is added to its
  // table. This branch ignores the number; the same policy in another clone context falls through
  // to the numbered form below.
  if (duplicateRecordPolicy == OdDb::kDrcXrefPrefix && cloneContext == OdDb::kDcBindXref) {
    m_name = prefix + OdString(u"|") + baseName;
  } else if (duplicateRecordPolicy == OdDb::kDrcUnnumbered) {
    // Strips a "$number$" lead: in "$0$WALL" the second '$' is at index 2, so the name becomes
    // what starts at index 3, "WALL". A name that does not begin with '$' or has no second one
    // stays as it is.
    const int second = m_name.findChar(u'$', 1);
    if (!m_name.isEmpty() && m_name.wideChars()[0] == u'$' && second > 0)
      m_name = m_name.midPart(second + 1);
  } else {
    // With the prefix "SITE", number 0 and "WALL" this gives "SITE$0$WALL"; with an empty prefix,
    // "$0$WALL".
    m_name = numbered(u"%ls$%d$%ls", prefix, number, baseName);
  }
  return true;
}

// Names the clone through setName and lets its duplicate-name exception report a clash. The
// outcome goes into selfMapping under this record's own id: mapped to itself as cloned, or to the
// existing record as not cloned.
void OdDbSymbolTableRecordImpl::resolveCloneName(OdDbIdPair& idPair, OdDbIdMapping& idMap,
                                                 OdDbIdMapping& selfMapping) {
  const OdDbObjectPtr source = idPair.key().openObjectOrThrow(OdDb::kForRead, true);
  const OdDbSymbolTableRecordPtr sourceRecord = OdDbSymbolTableRecord::castChecked(source);
  const OdString sourceName = Impl::getImpl(sourceRecord)->name();
  const OdDbSymbolTableRecordPtr clone =
      OdDbSymbolTableRecord::castChecked(idPair.value().openObjectOrThrow(OdDb::kForWrite));

  bool duplicate = false;
  OdDbObjectId existing;
  // Under this policy a clash is not merged with the existing record. The number goes up until
  // setName accepts: "SITE$0$WALL", then "SITE$1$WALL". Errors other than a duplicate name leave
  // the loop and the method.
  if (idMap.duplicateRecordPolicy() == OdDb::kDrcXrefPrefix) {
    const OdString xrefName = recordName(idMap.xrefBlockId());
    for (OdInt32 number = 0;; ++number) {
      try {
        clone->setName(numbered(u"%ls$%d$%ls", xrefName, number, sourceName));
        break;
      } catch (const OdError_DuplicateRecordName&) {
      }
    }
  } else {
    try {
      clone->setName(sourceName);
    } catch (const OdError_DuplicateRecordName& error) {
      // The record that already holds the name stands in for the clone. The pair must be changed
      // before it is assigned to the map, so that the map leads from the source to the existing
      // record. The clone is then owned by the destination database object instead of the table.
      duplicate = true;
      existing = error.objectId();
      idPair.setValue(existing);
      idMap.assign(idPair);
      clone->setOwnerId(databaseId(idMap.destinationDatabase()));
    }
  }
  if (duplicate)
    selfMapping.assign(OdDbIdPair(m_id, existing, /*cloned=*/false, /*ownerXlated=*/true));
  else
    selfMapping.assign(OdDbIdPair(m_id, m_id, /*cloned=*/true, /*ownerXlated=*/true));
}

void OdDbSymbolTableRecordImpl::afterXrefClone(OdDbIdPair& idPair, OdDbSymbolTable* ownerTable,
                                               OdDbIdMapping& idMap,
                                               OdDbSymbolTableRecord* record) {
  oddbAppendCloneToTable(record, ownerTable, idPair, idMap);
  // The clone is reopened through the pair and not through record, because the append may have
  // pointed the pair at an existing record. That record then gets the resolved bit if it is
  // dependent.
  const OdDbSymbolTableRecordPtr clone =
      OdDbSymbolTableRecord::cast(idPair.value().openObjectOrNull(OdDb::kForWrite));
  if (clone.isNull())
    return;
  Impl* cloneImpl = Impl::getImpl(clone);
  if (cloneImpl->isDependent())
    cloneImpl->m_flags = static_cast<OdUInt8>(cloneImpl->m_flags | kResolved);
}

// Adds the record and settles a name clash by the map's duplicate policy. False means that the
// name was taken; callers that number names use it to try the next one. True means that the record
// was added, or that the table's unnamed record took its place.
bool oddbAppendCloneToTable(OdDbSymbolTableRecord* record, OdDbSymbolTable* table,
                            OdDbIdPair& idPair, OdDbIdMapping& idMap) {
  const OdInt32 mode = idMap.duplicateRecordPolicy();
  const auto useExisting = [&](const OdDbObjectId& existing) {
    idPair.setValue(existing);
    idPair.setCloned(false);
    idMap.assign(idPair);
    record->setOwnerId(databaseId(idMap.destinationDatabase()));
  };
  try {
    table->add(record);
    return true;
  } catch (const OdError_DuplicateRecordName& error) {
    const OdDbObjectId existing = error.objectId();
    switch (mode) {
    case OdDb::kDrcReplace:
      // The pair is given the existing id first, and the swap then puts the new record behind that
      // id. References to the old record thereby reach the new one.
      idPair.setValue(existing);
      idMap.assign(idPair);
      record->swapIdWith(existing, /*swapXData=*/false, /*swapExtDict=*/false);
      return false;
    case OdDb::kDrcXrefPrefix:
    // The pair and the map stay untouched here, since the caller may rename the record and call
    // again.
    case OdDb::kDrcNumbered:
      return false;
    default:
      useExisting(existing);
      return false;
    }
  } catch (const OdError& error) {
    // An empty name is the one other error handled here; it goes on to the code below the try
    // block. The rest are passed to the caller.
    if (error.code() != eEmptyRecordName)
      throw;
  }
  // A clone without a name: the source's host hears of it, then the clone takes a generated name.
  OdDbDatabase* origin = idMap.sourceDatabase();
  if (OdDbHostAppServices* host = origin ? origin->appServices() : nullptr)
    host->warning(eEmptyRecordName, idPair.key());
  // A table that already has an unnamed record shares it with this clone. The result is true, as
  // there is no name left to try.
  const OdDbObjectId unnamed = OdDbSymbolTableImpl::getImpl(table)->getIdByName(OdString(), false);
  if (!unnamed.isNull()) {
    useExisting(unnamed);
    return true;
  }
  record->setOwnerId(OdDbObjectId());
  const OdDbObjectId own = record->objectId();
  OdString generated;
  // A bind derives the name from the source's id and marks it with "_XREF". Other contexts use the
  // record's own id, or the source's while the record has none.
  if (idMap.cloneContext() == OdDb::kDcBindXref)
    generated = oddbAuditGeneratedNameForId(idPair.key()) + OdString(u"_XREF");
  else
    generated = oddbAuditGeneratedNameForId(own.isNull() ? idPair.key() : own);
  record->setName(generated);
  table->add(record);
  return true;
}

// Chooses the naming by clone context: numbered for a write-block, "xref|name" for a bind,
// unchanged for an xref insert. In any other context the record is not appended.
void oddbAppendXrefBoundRecord(OdDbSymbolTableRecord* record, OdDbSymbolTable* table,
                               OdDbIdPair& idPair, OdDbIdMapping& idMap) {
  Impl* impl = Impl::getImpl(record);
  const OdString xrefName = recordName(idMap.xrefBlockId());
  switch (idMap.cloneContext()) {
  case OdDb::kDcWriteBlock: {
    // The name is copied before the loop because renameForBind overwrites it. Reading it anew on
    // each turn would pile up prefixes, as in "SITE$1$SITE$0$WALL".
    const OdString baseName = impl->name();
    for (OdInt32 number = 0;; ++number) {
      const bool again = impl->renameForBind(OdDb::kDcWriteBlock, OdDb::kDrcXrefPrefix, baseName,
                                             number, xrefName);
      if (oddbAppendCloneToTable(record, table, idPair, idMap) || !again)
        return;
    }
  }
  case OdDb::kDcBindXref:
    impl->setXrefBlockId(record, idMap.xrefBlockId());
    impl->renameForBind(OdDb::kDcBindXref, OdDb::kDrcXrefPrefix, impl->name(), 0, xrefName);
    impl->afterXrefClone(idPair, table, idMap, record);
    return;
  case OdDb::kDcXrefInsert:
    oddbAppendCloneToTable(record, table, idPair, idMap);
    return;
  default:
    return;
  }
}

// An owner that is not a symbol table, null included, is left to the base class. A map with an
// xref block takes the bind path whatever its duplicate policy; the policies below apply to plain
// clones.
void OdDbSymbolTableRecord::appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject,
                                          OdDbIdMapping& idMap) {
  OdDbSymbolTable* table = dynamic_cast<OdDbSymbolTable*>(ownerObject);
  if (!table) {
    OdDbObject::appendToOwner(idPair, ownerObject, idMap);
    return;
  }
  requireOpenForWrite();
  if (!idMap.xrefBlockId().isNull()) {
    oddbAppendXrefBoundRecord(this, table, idPair, idMap);
    return;
  }
  Impl* impl = Impl::getImpl(this);
  const OdInt32 context = idMap.cloneContext();
  switch (idMap.duplicateRecordPolicy()) {
  case OdDb::kDrcNumbered: {
    // Numbering starts with the first try, so even a name without a clash becomes "$0$WALL", then
    // "$1$WALL" if that is taken. The base name is kept outside the loop, as each rename replaces
    // the record's name.
    const OdString baseName = impl->name();
    for (OdInt32 number = 0;; ++number) {
      const bool again =
          impl->renameForBind(context, OdDb::kDrcNumbered, baseName, number, OdString());
      if (oddbAppendCloneToTable(this, table, idPair, idMap))
        return;
      if (!again) {
        idPair.setValue(table->getAt(impl->name()));
        setOwnerId(databaseId(idMap.destinationDatabase()));
        return;
      }
    }
  }
  case OdDb::kDrcUnnumbered:
    impl->renameForBind(context, OdDb::kDrcUnnumbered, impl->name(), 0, OdString());
    oddbAppendCloneToTable(this, table, idPair, idMap);
    return;
  default:
    oddbAppendCloneToTable(this, table, idPair, idMap);
    return;
  }
}

// --- names for AC1014 and older ---

void OdDbSymbolTableRecordImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                                 OdDb::DwgVersion version) {
  OdDbObjectImpl::decomposeForSave(object, format, version);
  // Later releases take the name as it is. A record outside a database is left alone.
  if (version > OdDb::kAC1014 || !isResident())
    return;
  auto* record = static_cast<OdDbSymbolTableRecord*>(object);
  OdDbDatabase* db = database();
  OdInt32 codePage = 0;
  if (db)
    codePage = db->getDWGCODEPAGE();
  else if (OdRxSystemServices* services = odrxSystemServices())
    codePage = services->systemCodePage();

  const OdString current = name();
  const int bar = current.findChar(u'|');
  OdString candidate;
  if (bar <= 0) {
    // Covers names with no bar and names that begin with one. An xref block flagged for long names
    // is cut to 4 characters, the same cut that its dependents' prefixes get below, so that the
    // two still match.
    candidate =
        current.leftPart(hasLongXrefNames(m_id) ? kLongXrefPrefixLength : kOldShortNameLength);
  } else if (bar <= 4) {
    candidate = current.leftPart(kOldNameLength);
  } else {
    // The prefix is taken from the block's present name, so a block that was already renamed for
    // this save passes its new name on. If the block does not open, the first 4 characters of the
    // record's own name serve.
    OdString prefix;
    const OdDbSymbolTableRecordPtr block =
        OdDbSymbolTableRecord::cast(m_xrefBlockId.openObjectOrNull(OdDb::kForRead));
    if (block.isNull())
      prefix = current.leftPart(kLongXrefPrefixLength);
    else
      prefix = Impl::getImpl(block)->name().leftPart(
          hasLongXrefNames(m_xrefBlockId) ? kLongXrefPrefixLength : kOldShortNameLength);
    // The whole must fit 31 characters with the bar. The prefix "SITEPLAN" leaves min(26, 31 - 1 -
    // 8) = 22 for the rest; "SITE" leaves 26.
    const int restLength = std::min(kOldShortNameLength, kOldNameLength - 1 - prefix.length());
    candidate = prefix + OdString(u"|") + current.midPart(bar + 1).leftPart(restLength);
  }
  // An R12 DWG file holds a name in 31 bytes; so does every old release a name with escapes.
  const bool r12Dwg = format == OdDb::kDwg && version <= OdDb::kAC1009;
  candidate = OdDbCodePageText(candidate, codePage)
                  .nameForOldRelease(format == OdDb::kDwg || version > OdDb::kAC1009, r12Dwg);
  const int maxBytes =
      r12Dwg || !OdDbCodePageText(candidate, codePage).fitsCodePage() ? kOldNameLength : 0;
  // A candidate that equals the upper-case form of the name has lost nothing, so it is neither
  // numbered here nor reported as renamed. Cut or replaced names can coincide with others and are
  // made unique first.
  const bool lossy = candidate != OdDbCodePageText(current, codePage).toUpperInCodePage();
  if (lossy)
    candidate = oddbMakeUniqueRecordName(record, candidate, codePage, maxBytes);
  if (candidate == current)
    return;
  // A candidate that was not lossy has not been looked up yet, so its clash first shows here as an
  // exception. The retry numbers it under the same byte limit.
  for (;;) {
    try {
      setOldReleaseName(record, candidate);
      break;
    } catch (const OdError_DuplicateRecordName&) {
      candidate = oddbMakeUniqueRecordName(record, candidate, codePage, maxBytes);
    }
  }
  // A name the release holds only in part (characters replaced, or cut) is said, old and new.
  if (lossy && db)
    oddbNotSavedReport(db).addChange(object, OdDbNotSavedReport::kRenamed,
                                     current + OdString(u" -> ") + name());
  const OdDbHostAppServices* host = db ? db->appServices() : nullptr;
  // With the early return above, this leaves DWG files after AC1009 and up to AC1014. The pair of
  // short and long name stored here is what composeForLoad reads back.
  if (format == OdDb::kDwg && version > OdDb::kAC1009 && host && host->getSAVEROUNDTRIP()) {
    OdArray<OdDbLongName> names;
    // The name the record took: a block's number comes from its table.
    names.append({name(), current});
    oddbStoreLongNames(object, names);
  }
}

void OdDbSymbolTableRecordImpl::setOldReleaseName(OdDbSymbolTableRecord* record,
                                                  const OdString& name) {
  record->setName(name);
}

// Undoes the renaming of decomposeForSave when a file with round-trip data is loaded.
void OdDbSymbolTableRecordImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                               OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
  if (!isResident() || extensionDictionary().isNull())
    return;
  {
    // The inner scope closes the dictionary before the names are taken out of it and before it may
    // be erased.
    const OdDbDictionaryPtr extension =
        OdDbDictionary::cast(extensionDictionary().openObjectOrNull(OdDb::kForRead));
    if (extension.isNull() || !extension->hasEntryNamed(OdString(u"ACAD_XREC_ROUNDTRIP")))
      return;
  }
  OdArray<OdDbLongName> names;
  // The long name returns only if the record still has the short name it was saved with. A record
  // renamed in the meantime keeps its newer name.
  if (oddbTakeLongNames(object, /*onePair=*/true, names) && names[0].shortName == name()) {
    restoreLongName(names[0].longName);
    // The name changed outside the owner table's index: it sorts again on the next lookup.
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(ownerId().openObjectOrNull(OdDb::kForRead, /*openErased=*/true));
    if (!table.isNull())
      OdDbSymbolTableImpl::getImpl(table)->m_sorted = false;
  }
  // Runs whether or not the long name was restored, as taking the names may have left the
  // dictionary empty.
  object->eraseEmptyExtensionDictionary();
}
