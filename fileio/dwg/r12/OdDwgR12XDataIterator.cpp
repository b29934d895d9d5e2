/*
 * Reads and writes extended data in the compact item form of R12 entity records, where
 * applications and layers are 16-bit positions in the file's tables. Encoding walks a
 * result-buffer chain and appends an item for each link; decoding walks the bytes and rebuilds the
 * chain one application group at a time. Both go through the iterator class, which handles the
 * item kinds that differ and leaves the rest to its base. The record lists in the shared file
 * state must be filled before either direction runs, since positions are resolved against them,
 * and reading also marks the records it meets as used.
 */
#include "fileio/dwg/r12/OdDwgR12XDataIterator.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdResBuf.h"
#include "fileio/dwg/r12/OdDwgR12FileLoader.h"
#include "fileio/dwg/r12/OdR12DwgFiler.h"
#include "runtime/objects/OdError.h"

#include <cstring>

namespace {

constexpr int kAppName = 1001;
constexpr int kControlString = 1002;
constexpr int kLayer = 1003;

// The application, layer and control codes have sizes of their own, so dataSize tests for them
// before it asks this.
bool isText(OdDxfValueKind kind) {
  return kind == OdDxfValueKind::SymbolName || kind == OdDxfValueKind::Text;
}

} // namespace

// The code page is taken once, here, so a later change of the database's code page does not reach
// this iterator. The file state and database are held as plain pointers and must outlive it.
OdDwgR12XDataIteratorImpl::OdDwgR12XDataIteratorImpl(OdBinaryData* buffer, OdUInt32 start,
                                                     OdUInt32 end, DwgR12FileInfo* info,
                                                     OdDbDatabase* database)
    : OdXDataIteratorImpl(buffer, start, end), m_pInfo(info), m_pDatabase(database),
      m_codePage(oddwgR12CodePage(database)) {}

OdUInt32 OdDwgR12XDataIteratorImpl::dataSize() {
  // Zero means the size of the current item is not known yet. The getters below fill in the same
  // member, so a size asked for after a read costs no second look at the bytes.
  if (m_nDataSize)
    return m_nDataSize;
  const int code = getGroupCode();
  if (code == kAppName || code == kLayer)
    m_nDataSize = 2;
  else if (code == kControlString)
    m_nDataSize = 1;
  else if (isText(kind()))
    m_nDataSize = 1u + *bytesAt(m_nPos + headerSize(), 1);
  else
    return OdXDataIteratorImpl::dataSize();
  return m_nDataSize;
}

// Besides returning the text, each branch records the size of the value without the item header.
OdString OdDwgR12XDataIteratorImpl::getString() {
  const int code = getGroupCode();
  const OdUInt32 value = m_nPos + headerSize();
  if (code == kAppName) {
    const OdUInt8* p = bytesAt(value, 2);
    m_nDataSize = 2;
    // The low byte comes first: 02 01 is 258. The value is signed, so FF FF is -1 and is refused
    // by the check below.
    const auto index = static_cast<OdInt16>(p[0] | (p[1] << 8));
    DwgR12FileInfo::RecordList& apps = m_pInfo->m_records[DwgR12FileInfo::kAppTable];
    if (index < 0 || OdUInt32(index) >= apps.names.length())
      throw OdError_InvalidIndex();
    apps.used[OdUInt32(index)] = 1;
    return apps.names[OdUInt32(index)];
  }
  if (code == kControlString) {
    m_nDataSize = 1;
    // Any byte other than 0 reads as the closing brace, not just 1.
    return *bytesAt(value, 1) ? OdString(u"}") : OdString(u"{");
  }
  // The count has to be read first, because the range asked for next depends on it.
  const OdUInt8 count = *bytesAt(value, 1);
  const OdUInt8* p = bytesAt(value, 1u + count);
  m_nDataSize = 1u + count;
  const auto* text = reinterpret_cast<const char*>(p + 1);
  // The size covers the full count even when the text ends early: a count of 5 over "AB", a zero
  // byte and "CD" gives the text "AB" and a size of 6, so the walk still lands on the next item.
  const auto* zero = static_cast<const char*>(std::memchr(text, 0, count));
  const int length = zero ? int(zero - text) : int(count);
  return length ? OdString(text, length, m_codePage) : OdString();
}

void OdDwgR12XDataIteratorImpl::setString(int groupCode, const OdString& value) {
  if (groupCode == kAppName) {
    OdInt16 index = 0;
    const DwgR12FileInfo::RecordList& apps = m_pInfo->m_records[DwgR12FileInfo::kAppTable];
    if (!value.isEmpty()) {
      // The first record of that name wins. An empty name is not searched for and is written as
      // position 0, like a name that is not found.
      for (OdUInt32 i = 0; i < apps.names.length(); ++i) {
        if (apps.names[i].compare(value) == 0) {
          index = static_cast<OdInt16>(i);
          break;
        }
      }
    }
    writeIndex(groupCode, index);
    return;
  }
  if (groupCode == kControlString) {
    OdUInt8* p = reserve(1);
    setGroupCode(groupCode);
    *p = !value.isEmpty() && value.wideChars()[0] == u'}' ? 1 : 0;
    return;
  }
  const OdAnsiString narrow = oddwgR12NarrowText(value, m_codePage);
  // 255 is the most the count byte can hold. In a double-byte code page, a two-byte character
  // starting at offset 254 would end at 256, so the text is cut to 254 bytes.
  const int length = oddwgR12WholeCharacters(narrow.chars(), narrow.length(), 255, m_codePage);
  OdUInt8* p = reserve(1u + OdUInt32(length));
  setGroupCode(groupCode);
  p[0] = static_cast<OdUInt8>(length);
  if (length)
    std::memcpy(p + 1, narrow.chars(), std::size_t(length));
}

OdDbHandle OdDwgR12XDataIteratorImpl::getHandle() {
  if (getGroupCode() != kLayer)
    return OdXDataIteratorImpl::getHandle();
  const OdUInt8* p = bytesAt(m_nPos + headerSize(), 2);
  m_nDataSize = 2;
  const auto index = static_cast<OdInt16>(p[0] | (p[1] << 8));
  DwgR12FileInfo::RecordList& layers = m_pInfo->m_records[DwgR12FileInfo::kLayerTable];
  // The bound is that of the ids here, while getString checks against the names, since each reads
  // its own list.
  if (index < 0 || OdUInt32(index) >= layers.ids.length())
    throw OdError_InvalidIndex();
  layers.used[OdUInt32(index)] = 1;
  return layers.ids[OdUInt32(index)].getHandle();
}

void OdDwgR12XDataIteratorImpl::setHandle(int groupCode, const OdDbHandle& value) {
  if (groupCode != kLayer) {
    OdXDataIteratorImpl::setHandle(groupCode, value);
    return;
  }
  OdInt16 index = 0;
  // Without a database the handle cannot be turned into an object id, so the index stays 0.
  if (!value.isNull() && m_pDatabase) {
    const OdDbObjectId id = m_pDatabase->getObjectIdByHandle(value);
    const DwgR12FileInfo::RecordList& layers = m_pInfo->m_records[DwgR12FileInfo::kLayerTable];
    for (OdUInt32 i = 0; !id.isNull() && i < layers.ids.length(); ++i) {
      if (layers.ids[i] == id) {
        index = static_cast<OdInt16>(i);
        break;
      }
    }
  }
  writeIndex(groupCode, index);
}

// Stores the low byte first, the order in which getString and getHandle put the index together:
// 258 becomes 02 01.
void OdDwgR12XDataIteratorImpl::writeIndex(int groupCode, OdInt16 index) {
  OdUInt8* p = reserve(2);
  setGroupCode(groupCode);
  p[0] = static_cast<OdUInt8>(index);
  p[1] = static_cast<OdUInt8>(OdUInt16(index) >> 8);
}

void oddwgEncodeR12XData(const OdResBuf* chain, DwgR12FileInfo* info, OdDbDatabase* database,
                         OdBinaryData& bytes) {
  // Starting at the current length keeps whatever the buffer already holds. A null chain adds
  // nothing.
  OdDwgR12XDataIteratorImpl items(&bytes, bytes.length(), OdXDataIteratorImpl::kOpenEnd, info,
                                  database);
  for (OdResBufPtr item(const_cast<OdResBuf*>(chain)); !item.isNull(); item = item->next())
    items.setCurResBuf(item, database);
}

OdSmartPtr<OdResBuf> oddwgDecodeR12XData(OdBinaryData& bytes, DwgR12FileInfo* info,
                                         OdDbDatabase* database) {
  OdDwgR12XDataIteratorImpl items(&bytes, 0, OdXDataIteratorImpl::kOpenEnd, info, database);
  OdResBufPtr head;
  OdResBufPtr tail;
  items.start();
  while (!items.atEnd() && items.getGroupCode() == kAppName) {
    // The raw index is fetched separately because getString returns just the name, and the index
    // is needed again to find the record's id.
    const OdInt16 index = [&] {
      const OdUInt8* p = items.currentValue();
      return static_cast<OdInt16>(p[0] | (p[1] << 8));
    }();
    // This throws for an index outside the names, so it has to come before the same index is used
    // on the ids.
    const OdString name = items.getString();
    // An application whose data the file carries is in use.
    const OdDbObjectId appId = info->m_records[DwgR12FileInfo::kAppTable].ids[OdUInt32(index)];
    // A record that cannot be opened is passed over, and its data is still decoded.
    if (const OdDbSymbolTableRecordPtr app =
            OdDbSymbolTableRecord::cast(appId.openObjectOrNull(OdDb::kForWrite))) {
      OdDbSymbolTableRecordImpl* impl = OdDbSymbolTableRecordImpl::getImpl(app);
      impl->setFlags(static_cast<OdUInt8>(impl->getFlags() & ~0x80));
    }
    items.next();
    OdResBufPtr groupHead = OdResBuf::newRbFromOdString(kAppName, name);
    OdResBufPtr groupTail = groupHead;
    // The loop has no step of its own and relies on getCurResBuf moving on to the next item.
    while (!items.atEnd() && items.getGroupCode() != kAppName)
      groupTail = groupTail->setNext(items.getCurResBuf(database));
    // An application without items is left out of the chain, though its flag has been cleared and
    // its record marked used by then.
    if (groupTail == groupHead)
      continue;
    // The first group kept becomes the head. Later ones are hung on the last item of the group
    // before, so the result is one flat chain: name, items, name, items.
    if (head.isNull())
      head = groupHead;
    else
      tail->setNext(groupHead);
    tail = groupTail;
  }
  return head;
}
