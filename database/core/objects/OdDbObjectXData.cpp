// Extended data of database objects: the entry block, the object's get and set, the DWG and DXF
// forms, the size checks and the transformation by a matrix.

#include "database/core/objects/OdXDataBlock.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbCodePageText.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCaseFold.h"

#include <cmath>
#include <cstring>

namespace {

// Starts the data of one application; the items up to the next such group belong to it.
constexpr int kAppName = 1001;
// Names the application by its record's id instead of by text; isAppBuffer accepts it only in the
// id form.
constexpr int kAppId = 5006;
constexpr int kControlString = 1002;
// The limit itself is already too much: setXData refuses an application whose items reach 16384
// bytes, so 16383 is the most it stores.
constexpr OdUInt32 kSetXDataLimit = 16384;
// Sizes read from a file are kept below this.
constexpr OdUInt32 kFileXDataLimit = 32768;
// Current ANSI code page: the narrow form of application names.
constexpr int kAnsiCodePage = 45;

// Entries are packed without padding, so a 16-bit field may lie at an odd address; memcpy reads it
// where a pointer cast would be undefined behaviour.
OdUInt16 loadU16(const OdUInt8* p) {
  OdUInt16 value;
  std::memcpy(&value, p, 2);
  return value;
}

void storeU16(OdUInt8* p, OdUInt16 value) {
  std::memcpy(p, &value, 2);
}

OdDbHostAppServices* hostOf(const OdDbDatabase* database) {
  return database ? database->appServices() : nullptr;
}

// A result-table message with its arguments, through the host when there is one.
template <class... A>
OdString messageText(OdDbDatabase* database, OdResult code, const A&... args) {
  return oddbFormatMessage(hostOf(database), static_cast<OdUInt32>(code), args...);
}

// The host's warning about an object (message of the code, then the object).
void warnAboutObject(OdDbDatabase* database, OdResult code, const OdDbObjectId& id) {
  if (OdDbHostAppServices* host = hostOf(database))
    host->warning(code, id);
}

// Counts the error as found and as fixed at once, so a caller must itself drop the data or create
// the record that it reports.
void reportAudit(OdAuditInfo* audit, const OdDbObject* object, const OdString& value,
                 const OdString& validation, const OdString& defaultValue) {
  if (object)
    audit->printError(object, value, validation, defaultValue);
  else
    audit->printError(OdString(), value, validation, defaultValue);
  audit->addErrorsFound(1);
  audit->addErrorsFixed(1);
}

bool isAppBuffer(const OdResBuf* buffer, bool idForm) {
  return buffer->groupCode() == kAppName || (idForm && buffer->groupCode() == kAppId);
}

// The 3x3 part applied to a vector, and the whole matrix to a point.
OdGeVector3d linearPart(const OdGeMatrix3d& m, double x, double y, double z) {
  // Leaves out the translation column, which the caller adds for positions and omits for
  // directions.
  return OdGeVector3d(m.entry[0][0] * x + m.entry[0][1] * y + m.entry[0][2] * z,
                      m.entry[1][0] * x + m.entry[1][1] * y + m.entry[1][2] * z,
                      m.entry[2][0] * x + m.entry[2][1] * y + m.entry[2][2] * z);
}

// R13 and R14 saves give application records of longer names their first 26 characters, as
// the release takes them; the record an entry names by its full name is then found under those.
OdDbObjectId regAppIdOfOldRelease(OdDbDatabase* database, const OdString& name,
                                  bool lettersAsEscapes) {
  constexpr int kOldShortNameLength = 26;
  // The full name is tried first. A name of 30 characters without a record is looked up again by
  // its first 26, while one of 26 or fewer gives the null id at once. The database must not be
  // null, since its code page is read for the shortened name.
  const OdDbObjectId id = oddbRegAppIdByName(database, name);
  if (!id.isNull() || name.length() <= kOldShortNameLength)
    return id;
  const OdString shortened =
      OdDbCodePageText(name.leftPart(kOldShortNameLength), database->getDWGCODEPAGE())
          .nameForOldRelease(lettersAsEscapes);
  return oddbRegAppIdByName(database, shortened);
}

// Entries that name their application are made to hold its record instead; nothing changes when
// one of the applications has no record.
void holdApplicationRecords(OdXDataBlock& block, OdDbDatabase* database) {
  // The new block is built beside the old one, whose bytes the copied entries still point into.
  // The old block is replaced only after the last entry has found its record, so an early return
  // leaves it whole.
  OdXDataBlock converted;
  converted.m_legacy = block.m_legacy;
  OdUInt32 position = 0;
  OdXDataEntry entry;
  while (block.nextEntry(position, entry)) {
    OdXDataEntry copy;
    copy.m_appId = regAppIdOfOldRelease(database, entry.m_appName, /*lettersAsEscapes=*/true);
    if (copy.m_appId.isNull())
      return;
    copy.m_dataSize = entry.m_dataSize;
    copy.m_pData = entry.m_pData;
    converted.setEntry(converted.m_bytes.length(), copy, database);
  }
  block.m_bytes = converted.m_bytes;
  block.m_byId = converted.m_byId;
}

} // namespace

// --- entries ---

OdString OdXDataEntry::appName() const {
  // An entry read from a by-id block carries no text, so its name comes from the application's
  // record. The result can be empty, which writeXDataDxf checks for.
  if (m_appName.isEmpty() && !m_appId.isNull())
    return oddbSymbolRecordName(m_appId);
  return m_appName;
}

// Relies on the offset and size that nextEntry or setEntry filled in, so the block passed must be
// the one the entry came from, not resized since.
OdXDataIteratorPtr OdXDataEntry::newIterator(OdBinaryData& block, bool legacy, bool idForm) const {
  return oddbNewXDataReader(block, m_dataOffset, m_dataOffset + m_dataSize, legacy, idForm);
}

// Walks the packed entries: start with position 0 and call until it returns false. Position moves
// only on success, so after a failure it still marks the entry that could not be read. The data
// pointer in the entry refers to the block's own bytes and is lost when the block is resized.
bool OdXDataBlock::nextEntry(OdUInt32& position, OdXDataEntry& entry) const {
  const OdUInt32 length = m_bytes.length();
  if (position >= length)
    return false;
  const OdUInt8* bytes = m_bytes.asArrayPtr();
  OdUInt32 header = 0;
  entry.m_appName = OdString();
  entry.m_appId = OdDbObjectId();
  if (m_byId) {
    header = kIdEntryHeader;
    if (position + header > length)
      return false;
    std::memcpy(static_cast<void*>(&entry.m_appId), bytes + position, sizeof(OdDbObjectId));
  } else {
    if (position + 2 > length)
      return false;
    const OdUInt16 nameLength = loadU16(bytes + position);
    // Two bytes of name length, the name, then two bytes of data size. A 4-byte name at position 0
    // makes a header of 8; with 10 bytes of data, the data starts at 8 and the next entry at 18.
    header = 4u + nameLength;
    if (position + header > length)
      return false;
    if (nameLength)
      entry.m_appName =
          OdString(reinterpret_cast<const char*>(bytes + position + 2), nameLength, kAnsiCodePage);
  }
  // Both forms keep the data size in the last two header bytes. setEntry writes it right after the
  // id, so kIdEntryHeader has to equal the size of an id plus 2.
  entry.m_dataSize = loadU16(bytes + position + header - 2);
  entry.m_dataOffset = position + header;
  // A size running past the block ends the walk rather than reading beyond it.
  if (entry.m_dataOffset + entry.m_dataSize > length)
    return false;
  entry.m_pData = bytes + entry.m_dataOffset;
  position = entry.m_dataOffset + entry.m_dataSize;
  return true;
}

namespace {

// The stored name of a by-name entry against `name` ignoring case, as their OdString forms
// compare: printable 7-bit text is widened in place, other text through OdString.
int compareStoredName(const OdUInt8* text, OdUInt16 length, const OdString& name) {
  // The buffer avoids making a string for each entry compared. Its last place is kept for the
  // terminating zero, so names of up to 63 bytes take this path.
  OdChar units[64];
  bool plain = length < sizeof units / sizeof units[0];
  for (OdUInt16 i = 0; plain && i < length; ++i) {
    plain = text[i] >= 0x20 && text[i] < 0x7F;
    units[i] = OdChar(text[i]);
  }
  if (!plain) {
    const OdString stored(reinterpret_cast<const char*>(text), length, kAnsiCodePage);
    return odrxCompareNoCase(stored.wideChars(), name.wideChars());
  }
  units[length] = 0;
  return odrxCompareNoCase(units, name.wideChars());
}

} // namespace

// Returns the start of the application's entry, or the block's length when there is none. Callers
// use both results directly: setEntry at the length appends, and nextEntry at the length fails.
OdUInt32 OdXDataBlock::findEntry(const OdString& name) const {
  const OdUInt32 length = m_bytes.length();
  const OdUInt8* bytes = m_bytes.asArrayPtr();
  if (!m_byId) {
    // The walk of nextEntry, reading each name where it lies.
    for (OdUInt32 at = 0; at + 2 <= length;) {
      const OdUInt16 nameLength = loadU16(bytes + at);
      const OdUInt32 header = 4u + nameLength;
      if (at + header > length)
        break;
      const OdUInt32 end = at + header + loadU16(bytes + at + header - 2);
      // A damaged entry ends the search as it ends nextEntry, and the name then counts as not
      // found.
      if (end > length)
        break;
      if (compareStoredName(bytes + at + 2, nameLength, name) == 0)
        return at;
      at = end;
    }
    return length;
  }
  OdUInt32 position = 0;
  OdXDataEntry entry;
  // nextEntry moves position past the entry it reads, so at keeps the start of the entry being
  // compared.
  for (OdUInt32 at = 0; nextEntry(position, entry); at = position) {
    // An entry that holds its application's record compares the record's name in place.
    const OdString* inPlace =
        entry.m_appId.isNull() ? nullptr : oddbSymbolRecordNameInPlace(entry.m_appId);
    const int order = inPlace ? odrxCompareNoCase(inPlace->wideChars(), name.wideChars())
                              : odrxCompareNoCase(entry.appName().wideChars(), name.wideChars());
    if (order == 0)
      return at;
  }
  return length;
}

bool OdXDataBlock::hasEntry(const OdString& name, OdXDataEntry& entry) const {
  // For a missing name the position is the block's length, where nextEntry returns false; no
  // separate test is needed.
  OdUInt32 position = findEntry(name);
  return nextEntry(position, entry);
}

// Gives header and data together, and 0 at the end of the block or at a damaged entry. resizeEntry
// therefore treats the end as an entry of no bytes and inserts the whole new length there.
OdUInt32 OdXDataBlock::entrySize(OdUInt32 position) const {
  OdUInt32 next = position;
  OdXDataEntry entry;
  return nextEntry(next, entry) ? next - position : 0;
}

// Grows or shrinks the entry at its tail, so the entries behind it move and stay intact. From 18
// to 25 bytes, 7 are inserted at position + 18; from 25 to 18, the bytes from position + 18 to
// position + 24 are removed. Pointers into the block taken earlier must not be used afterwards.
OdUInt8* OdXDataBlock::resizeEntry(OdUInt32 position, OdUInt32 newLength) {
  if (position > m_bytes.length())
    throw OdError_InvalidIndex();
  const OdUInt32 current = entrySize(position);
  if (newLength > current)
    m_bytes.insertCopies(m_bytes.begin() + position + current, newLength - current, 0xCD);
  else if (newLength < current)
    m_bytes.removeSubArray(position + newLength, position + current - 1);
  return newLength ? m_bytes.asArrayPtr() + position : nullptr;
}

// Replaces the entry at position, or appends when position is the block's length. The source data
// must not lie in this same block, because resizing moves the bytes before they are copied. On
// return the entry describes the stored data.
void OdXDataBlock::setEntry(OdUInt32 position, OdXDataEntry& entry, OdDbDatabase* database) {
  // The first entry put into an empty block settles the form for the whole block: by id with a
  // database, by name without. Later entries follow that form whatever database they come with.
  if (m_bytes.isEmpty())
    m_byId = database ? 1 : 0;
  // No data means no entry: an existing one is removed, and at the block's end nothing changes.
  if (entry.m_dataSize == 0) {
    resizeEntry(position, 0);
    return;
  }
  // The size field has 16 bits, so 65535 bytes is the most one entry can hold.
  if (entry.m_dataSize > 0xffff)
    throw OdError(eInvalidInput);
  const OdUInt16 size = static_cast<OdUInt16>(entry.m_dataSize);
  OdUInt32 header = 0;
  if (m_byId) {
    OdDbObjectId id = entry.m_appId;
    // The record is looked up before anything is resized, so an unknown application throws with
    // the block still unchanged.
    if (id.isNull()) {
      if (!database)
        throw OdError(eNoDatabase);
      id = oddbRegAppIdByName(database, entry.m_appName);
      if (id.isNull())
        throw OdError(eInvalidRegApp);
    }
    header = kIdEntryHeader;
    OdUInt8* p = resizeEntry(position, header + size);
    std::memcpy(p, static_cast<const void*>(&id), sizeof(OdDbObjectId));
    storeU16(p + sizeof(OdDbObjectId), size);
    entry.m_appId = id;
  } else {
    const OdString name = entry.appName();
    // The length counts ANSI bytes, not characters, as nextEntry reads the name back by bytes.
    // Empty names are refused because no lookup could tell their applications apart.
    const int nameLength = name.ansiLength();
    if (nameLength <= 0 || nameLength > 0xffff)
      throw OdError(eInvalidRegApp);
    header = 4u + static_cast<OdUInt32>(nameLength);
    OdUInt8* p = resizeEntry(position, header + size);
    storeU16(p, static_cast<OdUInt16>(nameLength));
    std::memcpy(p + 2, name.ansiChars(), static_cast<std::size_t>(nameLength));
    storeU16(p + header - 2, size);
  }
  entry.m_dataOffset = position + header;
  // With a null data pointer the space is only reserved, and the caller fills it through the
  // pointer set below.
  if (entry.m_pData)
    std::memcpy(m_bytes.asArrayPtr() + entry.m_dataOffset, entry.m_pData, size);
  entry.m_pData = m_bytes.asArrayPtr() + entry.m_dataOffset;
}

// Rewrites the entries in the other string layout, keeping their order, and does nothing when the
// block already has it. The work goes into a second block, so an exception from setEntry, such as
// for an entry that outgrows 65535 bytes, leaves the original as it was.
void OdXDataBlock::convertForm(bool legacy, OdDbDatabase* database) {
  if ((m_legacy != 0) == legacy)
    return;
  OdXDataBlock converted;
  converted.m_byId = m_byId;
  converted.m_legacy = legacy ? 1 : 0;
  OdUInt32 position = 0;
  OdXDataEntry entry;
  while (nextEntry(position, entry)) {
    // Only strings differ between the layouts; every other value is copied as it is.
    OdBinaryData items;
    OdXDataIteratorPtr reader = entry.newIterator(m_bytes, m_legacy != 0);
    OdXDataIteratorPtr writer = oddbNewXDataWriter(items, legacy);
    OdXDataIteratorImpl* from = reader->impl();
    OdXDataIteratorImpl* to = writer->impl();
    while (!from->atEnd()) {
      const int code = from->getGroupCode();
      // Control strings (1002) are kept out of the string branch and copied as raw bytes like
      // numbers and points.
      const OdDxfValueKind kind = from->kind();
      if ((kind == OdDxfValueKind::SymbolName || kind == OdDxfValueKind::Text) &&
          code != kControlString) {
        to->setString(code, from->getString());
      } else {
        const OdUInt32 size = from->dataSize();
        const OdUInt8* value = from->currentValue();
        OdUInt8* target = to->reserve(size);
        to->setGroupCode(code);
        std::memcpy(target, value, size);
      }
      to->next();
      from->next();
    }
    OdXDataEntry copy;
    copy.m_appId = entry.m_appId;
    copy.m_appName = entry.m_appName;
    copy.m_dataSize = items.length();
    copy.m_pData = items.asArrayPtr();
    converted.setEntry(converted.m_bytes.length(), copy, database);
  }
  // The converted entries name their applications as the first of them set the form (by id
  // where there is a database).
  m_bytes = converted.m_bytes;
  m_byId = converted.m_byId;
  m_legacy = converted.m_legacy;
}

// --- the object's extended data ---

OdXDataBlock& OdDbObjectImpl::xDataBlockForWrite() {
  // The block is created on first need and owned by this object until clearXData deletes it. A
  // block may exist without entries, so a non-null pointer does not prove that there is data.
  if (!m_pXData)
    m_pXData = new OdXDataBlock;
  return *m_pXData;
}

// The pointer must become null, since other methods test it before using the block. References to
// the block and entry pointers into it end here.
void OdDbObjectImpl::clearXData() noexcept {
  delete m_pXData;
  m_pXData = nullptr;
}

bool OdDbObjectImpl::isAnnotative() const {
  // The second application counts only when the first has no data at all.
  for (const OdChar* application : {u"AcadAnnotative", u"AcadAnnotativeDecomposition"}) {
    OdResBufPtr item = getXData(OdLiteralString(application), false);
    if (item.isNull())
      continue;
    // The chain starts with the 1001 buffer as item 0, so four steps reach item 4, the fifth; a
    // shorter chain ends in null and counts as not annotative.
    for (int position = 1; position < 5 && !item.isNull(); ++position)
      item = item->next();
    // A fifth item of another kind is not the 16-bit flag.
    constexpr int kXDataInt16 = 1070;
    return !item.isNull() && item->groupCode() == kXDataInt16 && item->getInt16() == 1;
  }
  return false;
}

// Returns a new chain in which each application's 1001 buffer is followed by its items. An empty
// name asks for the data of all applications; an unknown name gives a null chain.
OdResBufPtr OdDbObjectImpl::getXData(const OdString& regappName, bool idForm) const {
  if (!m_pXData)
    return OdResBufPtr();
  OdBinaryData& bytes = m_pXData->m_bytes;
  const bool legacy = m_pXData->m_legacy != 0;
  OdResBufPtr head;
  OdResBufPtr tail;
  auto appendEntry = [&](const OdXDataEntry& entry) {
    OdResBufPtr app = OdResBuf::newRbFromOdString(kAppName, entry.appName());
    if (tail)
      tail->setNext(app);
    else
      head = app;
    tail = app;
    OdXDataIteratorPtr it = entry.newIterator(bytes, legacy, idForm);
    while (!it->atEnd()) {
      // Nothing else in the loop advances the iterator, so it depends on getCurResBuf stepping
      // past the item it returns.
      OdResBufPtr item = it->getCurResBuf(m_pDatabase);
      tail->setNext(item);
      tail = item;
    }
  };
  OdXDataEntry entry;
  if (regappName.isEmpty()) {
    OdUInt32 position = 0;
    while (m_pXData->nextEntry(position, entry))
      appendEntry(entry);
  } else if (m_pXData->hasEntry(regappName, entry)) {
    appendEntry(entry);
  }
  return head;
}

// Each application in the chain replaces its whole earlier entry, and applications not named keep
// theirs. An application buffer without items behind it removes that application's data. Entries
// are stored one by one, so an exception at a later application does not undo the earlier ones.
void OdDbObjectImpl::setXData(const OdResBuf* chain, OdUInt32 limit, bool idForm) {
  if (!chain || !isAppBuffer(chain, idForm))
    throw OdError_InvalidResBuf();
  OdXDataBlock& block = xDataBlockForWrite();
  OdResBufPtr current(const_cast<OdResBuf*>(chain));
  while (current && isAppBuffer(current, idForm)) {
    OdXDataEntry entry;
    if (current->groupCode() == kAppId) {
      entry.m_appId = current->getObjectId(m_pDatabase);
      entry.m_appName = oddbSymbolRecordName(entry.m_appId);
      if (entry.m_appName.isEmpty())
        throw OdError(eInvalidRegApp);
    } else {
      entry.m_appName = current->getString();
    }
    // Taken before the items are collected; it stays valid because the block is not touched until
    // setEntry.
    const OdUInt32 position = block.findEntry(entry.m_appName);
    OdBinaryData items;
    OdXDataIteratorPtr writer = oddbNewXDataWriter(items, block.m_legacy != 0, idForm);
    bool exceeded = false;
    // Ends with current on the next application buffer or on null, which is where the outer loop
    // goes on.
    for (current = current->next(); current && !isAppBuffer(current, idForm);
         current = current->next()) {
      writer->setCurResBuf(current, m_pDatabase);
      if (items.length() >= limit) {
        warnAboutObject(m_pDatabase, eXDataSizeExceeded, m_id);
        // Empty items make setEntry remove the application's old data too, so an oversized chain
        // never leaves half of its items. The applications after it in the chain are then not
        // handled.
        items.clear();
        exceeded = true;
        break;
      }
    }
    entry.m_dataSize = items.length();
    entry.m_pData = items.asArrayPtr();
    block.setEntry(position, entry, m_pDatabase);
    if (exceeded)
      break;
  }
  setFlags(kXDataModified);
  setModified(true);
}

bool OdDbObjectImpl::isXDataFiled(OdDb::DwgVersion version) const {
  return m_pXData && version >= 14;
}

bool OdDbObjectImpl::hasXDataForDxf(const OdDbDxfFiler* filer) const {
  return isXDataFiled(filer->dwgVersion());
}

// Tells whether the data may be kept: 32767 bytes pass, 32768 do not. The audit message already
// says the data was removed, so a caller must drop it on false. The filer may be null, which leads
// to the host's warning.
bool OdDbObjectImpl::checkXDataSize(OdUInt32 size, OdDbFiler* filer,
                                    const OdDbObject* object) const {
  if (size < kFileXDataLimit)
    return true;
  if (OdAuditInfo* audit = filer ? filer->getAuditInfo() : nullptr) {
    reportAudit(audit, object,
                messageText(m_pDatabase, eXDataSizeExceeded_542, static_cast<OdInt32>(size)),
                messageText(m_pDatabase, eNot_496, static_cast<OdInt32>(kFileXDataLimit)),
                messageText(m_pDatabase, eRemoved));
  } else {
    warnAboutObject(m_pDatabase, eXDataSizeExceeded, m_id);
  }
  return false;
}

// Writes size, application id and bytes for each entry and ends with a size of 0, the order
// readXDataDwg expects. It is not const: the object's own block is converted to the string layout
// of the target version and stays that way.
void OdDbObjectImpl::writeXDataDwg(OdDbDwgFiler* filer) {
  if (m_pXData) {
    OdDbDatabase* database = m_pDatabase ? m_pDatabase : filer->database();
    if (!m_pXData->m_byId && database && filer->dwgVersion() <= OdDb::kAC1014)
      holdApplicationRecords(*m_pXData, database);
    m_pXData->convertForm(filer->dwgVersion() < OdDb::kAC701a, database);
    OdUInt32 position = 0;
    OdXDataEntry entry;
    while (m_pXData->nextEntry(position, entry)) {
      OdDbObjectId appId = entry.m_appId;
      if (appId.isNull()) {
        if (!database)
          throw OdError(eNoDatabase);
        appId = oddbRegAppIdByName(database, entry.m_appName);
      }
      // The cast keeps the 16 bits: 40000 goes out as -25536, and the reader's cast to unsigned
      // makes it 40000 again.
      filer->writeInt16(static_cast<OdInt16>(entry.m_dataSize));
      filer->writeHardPointerId(appId);
      filer->writeBytes(entry.m_pData, entry.m_dataSize);
    }
  }
  // Written even without any data, since the reader always takes a size first.
  filer->writeInt16(0);
}

// Replaces all extended data by what the filer holds; a first size of 0 deletes the block.
void OdDbObjectImpl::readXDataDwg(OdDbDwgFiler* filer, const OdDbObject* object) {
  OdUInt16 size = static_cast<OdUInt16>(filer->readInt16());
  if (size == 0) {
    clearXData();
    return;
  }
  OdDbDatabase* database = m_pDatabase ? m_pDatabase : filer->database();
  OdXDataBlock& block = xDataBlockForWrite();
  // Must be empty before the first setEntry, which chooses between ids and names only for an empty
  // block.
  block.m_bytes.clear();
  block.m_legacy = filer->dwgVersion() < OdDb::kAC701a ? 1 : 0;
  const bool fileFiler = filer->filerType() == OdDb::kFileFiler;
  OdBinaryData items;
  while (size) {
    OdDbObjectId appId = filer->readHardPointerId();
    bool keep = true;
    // Only files get the checks for missing records and size; other filers hand over their ids as
    // they are.
    if (fileFiler) {
      if (appId.isNull() || (!appId.isValid() && !appId.isLoadPending())) {
        // No registration record has this handle: one named after the handle keeps the data.
        const OdString handleText =
            appId.isNull() ? OdString(u"0") : appId.getHandle().toHexString();
        const OdString name = OdString(u"_APP") + handleText;
        if (!database)
          throw OdError(eNoDatabase);
        database->newRegApp(name);
        appId = oddbRegAppIdByName(database, name);
        const OdString message = messageText(database, eXDataItemRegApp, handleText);
        if (OdAuditInfo* audit = filer->getAuditInfo()) {
          reportAudit(audit, object, message, messageText(database, eInvalid),
                      messageText(database, eCreated));
        } else if (OdDbHostAppServices* host = hostOf(database)) {
          host->warning(oddbFormatObject(object) + OdString(u": ") + message + OdString(u" ") +
                        messageText(database, eInvalid));
        }
      }
      keep = checkXDataSize(size, filer, object);
    }
    items.resize(filer->checkedCount(size, 8));
    // Data that is not kept is read all the same, so that the filer stands at the next size.
    filer->readBytes(items.asArrayPtr(), size);
    if (keep) {
      OdXDataEntry entry;
      entry.m_appId = appId;
      // Without a database the block stores names, so the name is taken from the record now.
      if (!database)
        entry.m_appName = entry.appName();
      entry.m_dataSize = size;
      entry.m_pData = items.asArrayPtr();
      block.setEntry(block.m_bytes.length(), entry, database);
    }
    size = static_cast<OdUInt16>(filer->readInt16());
  }
}

// Writes a 1001 group with the name, then the items, for each entry. Unlike the DWG form it leaves
// the block unchanged, because the item writer is told which string layout the block has.
void OdDbObjectImpl::writeXDataDxf(OdDbDxfFiler* filer) const {
  if (!m_pXData)
    return;
  OdUInt32 position = 0;
  OdXDataEntry entry;
  // R13 and R14 files hold the names that the save gave the application records.
  const bool oldRelease =
      filer->filerType() == OdDb::kFileFiler && m_pDatabase && filer->dwgVersion() <= OdDb::kAC1014;
  while (m_pXData->nextEntry(position, entry)) {
    OdString name = entry.appName();
    // An entry that holds its record already takes the name from it through appName; only entries
    // stored by name need the lookup.
    if (oldRelease && entry.m_appId.isNull()) {
      const OdDbObjectId record =
          regAppIdOfOldRelease(m_pDatabase, name, filer->dwgVersion() > OdDb::kAC1009);
      if (!record.isNull())
        name = oddbSymbolRecordName(record);
    }
    // The data of an application whose record is gone names none: a group 1001 without a name
    // would make the record unreadable, so the data is left out (and a file's save says so).
    if (name.isEmpty()) {
      if (filer->filerType() == OdDb::kFileFiler && m_pDatabase)
        oddbNotSavedReport(m_pDatabase).addDataOfLostApplication(m_id, entry.m_appId);
      continue;
    }
    filer->writeString(kAppName, name);
    OdXDataIteratorPtr it = entry.newIterator(m_pXData->m_bytes, m_pXData->m_legacy != 0);
    while (!it->atEnd()) {
      // An item that cannot be written ends this application's data with a warning; the next
      // application is still written.
      if (!it->dxfOutItem(filer)) {
        warnAboutObject(m_pDatabase, eInvalidGroupCode, m_id);
        break;
      }
    }
  }
}

// With replace the old entries go first. Without it they stay, and only applications that occur in
// the input have their entry replaced, or removed when no items follow.
void OdDbObjectImpl::readXDataDxf(OdDbDxfFiler* filer, bool replace, const OdDbObject* object) {
  OdDbDatabase* database = m_pDatabase;
  if (replace && m_pXData) {
    m_pXData->m_bytes.clear();
    m_pXData->m_legacy = 0;
    setFlags(kXDataModified);
    setModified(true);
  }
  if (filer->atEndOfObject())
    return;
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  OdAuditInfo* audit = filer->getAuditInfo();
  // A DXF file may name applications that its application table lists only later: while a DXF
  // loader reads, the entries keep their names.
  OdDbDatabase* storeWith = OdDbDxfLoader::cast(filer->controller()).isNull() ? database : nullptr;
  while (!filer->atEndOfObject()) {
    int code = filer->nextItem();
    if (code != kAppName) {
      // A bag may go on with groups that are not extended data, so the group is given back for the
      // next reader. Other filers skip to the first 1001.
      if (bag) {
        filer->pushBackItem();
        break;
      }
      continue; // groups before the extended data
    }
    const OdString name = filer->readStringValue();
    // During an audit a missing application record is created before its data is stored; newRegApp
    // returning true is what leads to the report.
    if (audit && database && !database->getRegAppTableId().isNull() && database->newRegApp(name)) {
      reportAudit(audit, object, messageText(database, eXDataItemRegApp, name),
                  messageText(database, eInvalid), messageText(database, eCreated));
    }
    OdBinaryData items;
    OdXDataIteratorPtr writer = oddbNewXDataWriter(items, false);
    while (!filer->atEndOfObject()) {
      code = filer->nextItem();
      // The group is given back so the outer loop reads it again: a 1001 starts the next
      // application, and a lower group in a bag ends the reading there.
      if (code == kAppName || (bag && code < 1000)) {
        filer->pushBackItem();
        break;
      }
      if (writer->dxfInItem(filer, code))
        continue;
      if (audit) {
        reportAudit(audit, object, messageText(database, eXDataContainsInvalidGroupcode, code),
                    messageText(database, eInvalid), messageText(database, eRemoved));
      } else {
        warnAboutObject(database, eInvalidGroupCode, m_id);
      }
    }
    if (!checkXDataSize(items.length(), filer, object))
      continue;
    OdXDataBlock& block = xDataBlockForWrite();
    // The items above were written in the newer string layout, and a block has one layout for all
    // its entries, so older entries are converted before this one joins them.
    block.convertForm(false, storeWith);
    OdXDataEntry entry;
    entry.m_appName = name;
    entry.m_dataSize = items.length();
    entry.m_pData = items.asArrayPtr();
    // An application named twice in the input keeps its last data, since findEntry returns the
    // entry stored the first time.
    block.setEntry(block.findEntry(name), entry, storeWith);
  }
  setFlags(kXDataModified);
  setModified(true);
}

// --- object interface ---

OdResBufPtr OdDbObject::getXData(const OdString& regappName) const {
  return requireOpenForRead()->getXData(regappName, false);
}

void OdDbObject::setXData(const OdResBuf* xdata) {
  // Comes first, so an object not open for writing is refused before its data changes.
  requireOpenForWrite(true, true);
  m_pImpl->setXData(xdata, kSetXDataLimit, false);
}

// Changes positions, directions and lengths inside the extended data and leaves other groups
// alone. An object without extended data returns early and needs to be open for reading only.
void OdDbObject::transformXDataBy(const OdGeMatrix3d& xform) {
  OdDbObjectImpl* impl = requireOpenForRead();
  if (!impl->m_pXData)
    return;
  requireOpenForWrite(true, true);
  constexpr double tol = 1e-10;
  const auto& e = xform.entry;
  const auto near = [](double a, double b) { return std::fabs(a - b) <= tol; };
  bool scaled = true;
  // Scaled means that all three diagonal values are positive and none is 1: diag(2, 2, 2) counts,
  // diag(2, 2, 1) does not.
  for (int i = 0; i < 3; ++i) {
    if (!(e[i][i] > tol) || near(e[i][i], 1.0))
      scaled = false;
  }
  const double det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                     e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                     e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
  // A negative determinant means the matrix reverses orientation: diag(1, 1, -1) has determinant
  // -1 and is mirrored, while its negative diagonal value keeps it from being scaled.
  const bool mirrored = det < -tol;
  const bool rotated = (near(e[0][0], e[1][1]) && near(e[0][1], -e[1][0]) && near(e[2][0], 0.0) &&
                        near(e[2][1], 0.0) && near(e[0][0] * e[0][0] + e[1][0] * e[1][0], 1.0)) ||
                       !near(e[1][0], 0.0) || !near(e[0][1], 0.0);
  const double scale = xform.scale();

  OdXDataBlock& block = *impl->m_pXData;
  OdUInt32 position = 0;
  OdXDataEntry entry;
  // nextEntry has already moved position to the following entry, so changing the items must not
  // change their sizes; points and doubles are replaced by values of the same kind.
  while (block.nextEntry(position, entry)) {
    OdXDataIteratorPtr it = entry.newIterator(block.m_bytes, block.m_legacy != 0, true);
    OdXDataIteratorImpl* items = it->impl();
    while (!it->atEnd()) {
      const int code = items->getGroupCode();
      switch (code) {
      // A position takes the translation as well: moving by (5, 0, 0) turns (1, 2, 3) into (6, 2,
      // 3), while 1012 and 1013 would keep their values.
      case 1011: {
        const OdGePoint3d p = items->getPoint3d();
        const OdGeVector3d v = linearPart(xform, p.x, p.y, p.z);
        items->setPoint3d(code, OdGePoint3d(v.x + e[0][3], v.y + e[1][3], v.z + e[2][3]));
        break;
      }
      case 1012:
      case 1013:
        // Pure scaling changes a 1012 displacement but not a 1013 direction: under diag(2, 2, 2),
        // (1, 0, 0) becomes (2, 0, 0) for 1012 and stays for 1013.
        if (mirrored || rotated || (code == 1012 && scaled)) {
          const OdGePoint3d p = items->getPoint3d();
          const OdGeVector3d v = linearPart(xform, p.x, p.y, p.z);
          items->setPoint3d(code, OdGePoint3d(v.x, v.y, v.z));
        }
        break;
      case 1041:
      case 1042:
        if (scaled || mirrored) {
          // With a scale of 2 a value of 3.0 becomes 6.0, or -6.0 when the matrix mirrors.
          const double value = items->getDouble() * scale;
          items->setDouble(code, mirrored ? -value : value);
        }
        break;
      default:
        break;
      }
      it->next();
    }
  }
}
