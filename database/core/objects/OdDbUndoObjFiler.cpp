/*
 * Keeps what an object files out as an in-memory list of typed items, and records the difference
 * between two such lists so that the earlier one can be rebuilt. A write puts an item at the
 * cursor and a read takes the item there and steps on, so values must be read in the order they
 * were written. Small values sit in the item itself, while points, vectors, scales and bytes go to
 * side arrays where the item holds their place. For undo, a script is written that turns the
 * object's present list into an older snapshot. Applying it files the object out again, edits that
 * list and returns it rewound, which works only if the object is in the state the script was
 * written against.
 */
#include "database/core/objects/OdDbUndoObjFiler.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObject.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeTol.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdString.h"

#include <algorithm>
#include <cstring>
#include <new>

// One item: the kind and a 64-bit value, which for a string is the OdString itself, constructed
// and destroyed in place.
struct OdDbUndoObjFiler::Item {
  OdInt32 kind = kNone;
  // Raw bytes, so Item's own destructor knows nothing of a string inside. Whoever drops or moves a
  // kString item must end the OdString by hand, exactly once.
  alignas(8) unsigned char value[8] = {};

  OdUInt64 bits() const {
    OdUInt64 result = 0;
    std::memcpy(&result, value, sizeof result);
    return result;
  }
  void setBits(OdUInt64 bits) { std::memcpy(value, &bits, sizeof bits); }
  // Valid only while kind is kString, because only then has an OdString been constructed in these
  // bytes.
  OdString& text() { return *std::launder(reinterpret_cast<OdString*>(value)); }
  const OdString& text() const { return *std::launder(reinterpret_cast<const OdString*>(value)); }
};
static_assert(sizeof(OdString) <= 8, "a string item keeps its OdString in the 64-bit value");

namespace {

// The storage doubles from here when it is full: 100, 200, 400 items.
constexpr OdUInt32 kInitialCapacity = 100;

// A vector kept as a point of the same components: every bit, the sign of a zero among them
// (adding it to the origin would turn -0 into 0).
OdGePoint2d pointOf(const OdGeVector2d& vector) {
  return OdGePoint2d(vector.x, vector.y);
}
OdGePoint3d pointOf(const OdGeVector3d& vector) {
  return OdGePoint3d(vector.x, vector.y, vector.z);
}

// The script's format, shared by oddbWriteUndoDiffItems and oddbApplyUndoDiff. The op is one byte;
// a Many op is followed by a 32-bit count, then both insert and remove give a 32-bit index, and an
// insert ends with its items, each led by its kind byte. The index counts in the list as it was
// before the script changed anything.
enum ScriptOp : OdInt8 {
  kInsertOne = 0,
  kInsertMany = 1,
  kRemoveOne = 2,
  kRemoveMany = 3,
  kEnd = 4,
};

[[noreturn]] void throwInvalidIndex() {
  throw OdError(eInvalidIndex);
}

} // namespace

OdDbUndoObjFiler::OdDbUndoObjFiler(OdDbDatabase* database) : m_pDatabase(database) {
  growTo(kInitialCapacity);
}

OdDbUndoObjFiler::~OdDbUndoObjFiler() {
  // Strings have to be ended here, since the loop below runs only Item's destructor, which does
  // not touch them.
  clear();
  for (OdUInt32 i = 0; i < m_capacity; ++i)
    m_pItems[i].~Item();
  ::operator delete(m_pItems, std::align_val_t(alignof(Item)));
}

OdSmartPtr<OdDbUndoObjFiler> OdDbUndoObjFiler::createForDatabase(OdDbDatabase* database) {
  return OdRxObjectImpl<OdDbUndoObjFiler>::createObject(database);
}

void OdDbUndoObjFiler::growTo(OdUInt32 capacity) {
  // The new storage is obtained before anything is moved, so a failed allocation leaves the filer
  // as it was.
  auto* items =
      static_cast<Item*>(::operator new(sizeof(Item) * capacity, std::align_val_t(alignof(Item))));
  for (OdUInt32 i = 0; i < capacity; ++i)
    new (&items[i]) Item();
  // Strings move by their own move construction, never by copying their bytes.
  for (OdUInt32 i = 0; i < m_count; ++i) {
    items[i].kind = m_pItems[i].kind;
    if (m_pItems[i].kind == kString) {
      new (items[i].value) OdString(std::move(m_pItems[i].text()));
      // The old item still says kString after this, which does no harm: its storage is given up
      // below without looking at the kind again.
      m_pItems[i].text().~OdString();
    } else {
      items[i].setBits(m_pItems[i].bits());
    }
  }
  for (OdUInt32 i = 0; i < m_capacity; ++i)
    m_pItems[i].~Item();
  if (m_pItems)
    ::operator delete(m_pItems, std::align_val_t(alignof(Item)));
  m_pItems = items;
  m_capacity = capacity;
}

// Ends a string if there is one and leaves the slot as an empty kNone. Resetting the kind is what
// keeps the same string from being destroyed again when the slot is reused or cleared.
void OdDbUndoObjFiler::destroyText(Item& item) {
  if (item.kind == kString)
    item.text().~OdString();
  item.kind = kNone;
  item.setBits(0);
}

OdInt32 OdDbUndoObjFiler::kindAt(OdUInt32 index) const {
  if (index >= m_count)
    throwInvalidIndex();
  return m_pItems[index].kind;
}

// Empties the list but keeps its storage. The side arrays must go together with the items, as the
// items hold positions in them.
void OdDbUndoObjFiler::clear() {
  for (OdUInt32 i = 0; i < m_count; ++i)
    destroyText(m_pItems[i]);
  m_count = 0;
  m_cursor = 0;
  m_chunkOffset = 0;
  m_points2d.clear();
  m_points3d.clear();
  m_bytes.clear();
}

// Writes at the cursor, not at the end: with the cursor below the count an existing item is
// replaced and the count stays. The reference returned is good only until the list next grows. A
// string item comes back holding an empty OdString ready to be assigned.
OdDbUndoObjFiler::Item& OdDbUndoObjFiler::append(OdInt32 kind) {
  if (m_cursor >= m_capacity)
    growTo(m_capacity * 2);
  Item& item = m_pItems[m_cursor];
  destroyText(item);
  item.kind = kind;
  if (kind == kString)
    new (item.value) OdString();
  ++m_cursor;
  m_count = std::max(m_count, m_cursor);
  return item;
}

// The kind asked for is ignored and the item at the cursor is returned whatever it is. The caller
// therefore gets another kind's bits if it reads out of order, and must check the kind itself
// before it uses the item as a string or a chunk. Reading past the last item throws.
const OdDbUndoObjFiler::Item& OdDbUndoObjFiler::current(OdInt32) {
  // A chunk read in part is left behind by any other read.
  if (m_chunkOffset) {
    // The cursor still stands on the chunk while it is read in part, so it has to be moved past it
    // first.
    ++m_cursor;
    m_chunkOffset = 0;
  }
  if (m_cursor >= m_count)
    throwInvalidIndex();
  return m_pItems[m_cursor++];
}

// Opens a gap by shifting the items from index on up by one; an index equal to the count appends.
// The new item has a zero value, or an empty string for kString, and the caller fills it in.
void OdDbUndoObjFiler::insertItem(OdUInt32 index, OdInt32 kind) {
  if (index > m_count)
    throwInvalidIndex();
  if (m_count >= m_capacity)
    growTo(m_capacity * 2);
  // Runs from the end downwards so that each target slot is already vacated and holds no live
  // string when it is constructed over.
  for (OdUInt32 i = m_count; i > index; --i) {
    Item& to = m_pItems[i];
    Item& from = m_pItems[i - 1];
    to.kind = from.kind;
    if (from.kind == kString) {
      new (to.value) OdString(std::move(from.text()));
      from.text().~OdString();
    } else {
      to.setBits(from.bits());
    }
    from.kind = kNone;
  }
  Item& slot = m_pItems[index];
  slot.kind = kind;
  slot.setBits(0);
  if (kind == kString)
    new (slot.value) OdString();
  ++m_count;
  // Keeps the cursor on the item it stood at: with the cursor at 3, an insertion at 3 moves it to
  // 4.
  if (m_cursor >= index)
    ++m_cursor;
}

// Takes out n items and closes the gap. Their points and bytes stay in the side arrays until
// clear(), since the other items' positions there must not shift.
void OdDbUndoObjFiler::removeItems(OdUInt32 start, OdUInt32 n) {
  // Written as a subtraction so that a huge n cannot wrap round: with 10 items and start 4, an n
  // above 6 is refused.
  if (start > m_count || n > m_count - start)
    throwInvalidIndex();
  for (OdUInt32 i = start; i < start + n; ++i)
    destroyText(m_pItems[i]);
  // Runs upwards, because each target has been emptied either by the loop above or by an earlier
  // step of this one.
  for (OdUInt32 i = start + n; i < m_count; ++i) {
    Item& to = m_pItems[i - n];
    Item& from = m_pItems[i];
    to.kind = from.kind;
    if (from.kind == kString) {
      new (to.value) OdString(std::move(from.text()));
      from.text().~OdString();
    } else {
      to.setBits(from.bits());
    }
    from.kind = kNone;
    from.setBits(0);
  }
  m_count -= n;
  m_cursor = std::min(m_cursor, m_count);
}

// Files one item as its kind byte and then its value through the filer's method for that kind.
// Positions in the side arrays mean nothing to another filer, so the points and bytes themselves
// are written. readItemFrom reads exactly this layout, so the two switches must change together.
void OdDbUndoObjFiler::writeItemTo(OdUInt32 index, OdDbDwgFiler* filer) const {
  if (index >= m_count)
    throwInvalidIndex();
  const Item& item = m_pItems[index];
  filer->writeInt8(static_cast<OdInt8>(item.kind));
  const OdUInt64 bits = item.bits();
  switch (item.kind) {
  case kBool:
    filer->writeBool(bits != 0);
    break;
  case kInt8:
    filer->writeInt8(static_cast<OdInt8>(bits));
    break;
  case kUInt8:
    filer->writeUInt8(static_cast<OdUInt8>(bits));
    break;
  case kInt16:
    filer->writeInt16(static_cast<OdInt16>(bits));
    break;
  case kInt32:
    filer->writeInt32(static_cast<OdInt32>(bits));
    break;
  case kInt64:
    filer->writeInt64(static_cast<OdInt64>(bits));
    break;
  case kSoftOwnershipId:
    filer->writeSoftOwnershipId(OdDbObjectId(reinterpret_cast<OdDbStub*>(bits)));
    break;
  case kHardOwnershipId:
    filer->writeHardOwnershipId(OdDbObjectId(reinterpret_cast<OdDbStub*>(bits)));
    break;
  case kSoftPointerId:
    filer->writeSoftPointerId(OdDbObjectId(reinterpret_cast<OdDbStub*>(bits)));
    break;
  case kHardPointerId:
    filer->writeHardPointerId(OdDbObjectId(reinterpret_cast<OdDbStub*>(bits)));
    break;
  case kString:
    filer->writeString(item.text());
    break;
  case kBinaryChunk: {
    // The low half is the position in m_bytes and the high half the length: 0x0000000400000010 is
    // 4 bytes from position 16.
    const OdUInt32 offset = static_cast<OdUInt32>(bits);
    const OdUInt32 length = static_cast<OdUInt32>(bits >> 32);
    filer->writeInt32(static_cast<OdInt32>(length));
    if (length)
      filer->writeBytes(m_bytes.data() + offset, length);
    break;
  }
  case kDouble: {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    filer->writeDouble(value);
    break;
  }
  case kHandle:
    filer->writeDbHandle(OdDbHandle(bits));
    break;
  case kPoint2d:
    filer->writePoint2d(m_points2d[bits]);
    break;
  case kVector2d:
    filer->writeVector2d(m_points2d[bits].asVector());
    break;
  case kPoint3d:
    filer->writePoint3d(m_points3d[bits]);
    break;
  case kVector3d:
    filer->writeVector3d(m_points3d[bits].asVector());
    break;
  case kScale3d: {
    const OdGePoint3d& p = m_points3d[bits];
    filer->writeScale3d(OdGeScale3d(p.x, p.y, p.z));
    break;
  }
  default:
    // kNone is the kind byte alone.
    break;
  }
}

// The counterpart of writeItemTo: reads a kind and its value and inserts the item at index,
// shifting the later ones up. A kind outside the known range is refused before the list is
// touched.
void OdDbUndoObjFiler::readItemFrom(OdUInt32 index, OdDbDwgFiler* filer) {
  const OdInt32 kind = filer->readInt8();
  if (kind < kNone || kind > kScale3d)
    throw OdError(eInvalidInput);
  insertItem(index, kind);
  Item& item = m_pItems[index];
  switch (kind) {
  case kBool:
    item.setBits(filer->readBool() ? 1 : 0);
    break;
  case kInt8:
    // Sign-extended just as writeInt8 does it. itemEquals compares all 64 bits, so a value read
    // back must have the same upper bits as one written directly.
    item.setBits(static_cast<OdUInt64>(static_cast<OdInt64>(filer->readInt8())));
    break;
  case kUInt8:
    item.setBits(filer->readUInt8());
    break;
  case kInt16:
    item.setBits(static_cast<OdUInt64>(static_cast<OdInt64>(filer->readInt16())));
    break;
  case kInt32:
    item.setBits(static_cast<OdUInt64>(static_cast<OdInt64>(filer->readInt32())));
    break;
  case kInt64:
    item.setBits(static_cast<OdUInt64>(filer->readInt64()));
    break;
  case kSoftOwnershipId:
    item.setBits(reinterpret_cast<OdUInt64>(filer->readSoftOwnershipId().stub()));
    break;
  case kHardOwnershipId:
    item.setBits(reinterpret_cast<OdUInt64>(filer->readHardOwnershipId().stub()));
    break;
  case kSoftPointerId:
    item.setBits(reinterpret_cast<OdUInt64>(filer->readSoftPointerId().stub()));
    break;
  case kHardPointerId:
    item.setBits(reinterpret_cast<OdUInt64>(filer->readHardPointerId().stub()));
    break;
  case kString:
    // insertItem has already constructed the empty string that is assigned here.
    item.text() = filer->readString();
    break;
  case kBinaryChunk: {
    const OdUInt32 length = static_cast<OdUInt32>(filer->readInt32());
    // The bytes go to the end of m_bytes wherever the item itself is inserted, so the order of the
    // bytes need not follow that of the items.
    const OdUInt32 offset = static_cast<OdUInt32>(m_bytes.size());
    m_bytes.resize(offset + std::size_t(length));
    if (length)
      filer->readBytes(m_bytes.data() + offset, length);
    item.setBits(OdUInt64(offset) | (OdUInt64(length) << 32));
    break;
  }
  case kDouble: {
    const double value = filer->readDouble();
    OdUInt64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    item.setBits(bits);
    break;
  }
  case kHandle:
    item.setBits(static_cast<OdUInt64>(filer->readDbHandle()));
    break;
  case kPoint2d:
    // The size before the push is the position the new point will have.
    item.setBits(m_points2d.size());
    m_points2d.push_back(filer->readPoint2d());
    break;
  case kVector2d:
    item.setBits(m_points2d.size());
    m_points2d.push_back(pointOf(filer->readVector2d()));
    break;
  case kPoint3d:
    item.setBits(m_points3d.size());
    m_points3d.push_back(filer->readPoint3d());
    break;
  case kVector3d:
    item.setBits(m_points3d.size());
    m_points3d.push_back(pointOf(filer->readVector3d()));
    break;
  case kScale3d: {
    const OdGeScale3d scale = filer->readScale3d();
    item.setBits(m_points3d.size());
    m_points3d.emplace_back(scale.sx, scale.sy, scale.sz);
    break;
  }
  default:
    break;
  }
}

// Compares what two items hold, across two filers. Items of different kinds are unequal even if
// their bits agree.
bool OdDbUndoObjFiler::itemEquals(OdUInt32 index, const OdDbUndoObjFiler& other,
                                  OdUInt32 otherIndex) const {
  if (index >= m_count || otherIndex >= other.m_count)
    throwInvalidIndex();
  const Item& a = m_pItems[index];
  const Item& b = other.m_pItems[otherIndex];
  if (a.kind != b.kind)
    return false;
  switch (a.kind) {
  case kString:
    return a.text() == b.text();
  case kBinaryChunk: {
    // Only the lengths are compared from the bits: the same bytes may lie at different positions
    // in the two filers.
    const OdUInt32 length = static_cast<OdUInt32>(a.bits() >> 32);
    if (length != static_cast<OdUInt32>(b.bits() >> 32))
      return false;
    return length == 0 ||
           std::memcmp(m_bytes.data() + static_cast<OdUInt32>(a.bits()),
                       other.m_bytes.data() + static_cast<OdUInt32>(b.bits()), length) == 0;
  }
  case kPoint2d:
  case kVector2d:
    // The comparison is bitwise, so 0 and -0 differ and a change of sign alone is recorded for
    // undo.
    return std::memcmp(&m_points2d[a.bits()], &other.m_points2d[b.bits()], sizeof(OdGePoint2d)) ==
           0;
  case kPoint3d:
  case kVector3d:
  case kScale3d:
    return std::memcmp(&m_points3d[a.bits()], &other.m_points3d[b.bits()], sizeof(OdGePoint3d)) ==
           0;
  default:
    // These kinds hold the whole value in the item. A double is compared by its bits here, so a
    // NaN equals the same NaN.
    return a.bits() == b.bits();
  }
}

// --- reads ---

bool OdDbUndoObjFiler::readBool() {
  return current(kBool).bits() != 0;
}
OdInt8 OdDbUndoObjFiler::readInt8() {
  return static_cast<OdInt8>(current(kInt8).bits());
}
OdUInt8 OdDbUndoObjFiler::readUInt8() {
  return static_cast<OdUInt8>(current(kUInt8).bits());
}
OdInt16 OdDbUndoObjFiler::readInt16() {
  return static_cast<OdInt16>(current(kInt16).bits());
}
// Unsigned values share the signed kind of their width. 65535 is stored as the 16-bit -1,
// sign-extended to 64 bits, and the cast back gives 65535.
OdUInt16 OdDbUndoObjFiler::readUInt16() {
  return static_cast<OdUInt16>(current(kInt16).bits());
}
OdInt32 OdDbUndoObjFiler::readInt32() {
  return static_cast<OdInt32>(current(kInt32).bits());
}
OdUInt32 OdDbUndoObjFiler::readUInt32() {
  return static_cast<OdUInt32>(current(kInt32).bits());
}
OdInt64 OdDbUndoObjFiler::readInt64() {
  return static_cast<OdInt64>(current(kInt64).bits());
}
OdUInt64 OdDbUndoObjFiler::readUInt64() {
  return current(kInt64).bits();
}
double OdDbUndoObjFiler::readDouble() {
  const OdUInt64 bits = current(kDouble).bits();
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
OdString OdDbUndoObjFiler::readString() {
  const Item& item = current(kString);
  // The kind is checked because the bytes of any other item are no OdString; such an item reads as
  // an empty string.
  return item.kind == kString ? item.text() : OdString();
}
void OdDbUndoObjFiler::readBinaryChunk(OdBinaryData& buffer) {
  const Item& item = current(kBinaryChunk);
  // An item of another kind gives an empty buffer, as its bits are no position and length.
  const OdUInt32 length = item.kind == kBinaryChunk ? static_cast<OdUInt32>(item.bits() >> 32) : 0;
  buffer.resize(length);
  if (length)
    std::memcpy(buffer.asArrayPtr(), m_bytes.data() + static_cast<OdUInt32>(item.bits()), length);
}
// Fills numBytes from the chunks at the cursor, and m_chunkOffset remembers how far the current
// chunk is used up. With chunks of 4 and 6 bytes, a read of 5 takes 4 and 1 and leaves the offset
// at 1; another read of 5 finishes the second chunk and moves the cursor past it. Running out of
// items before the buffer is full throws.
void OdDbUndoObjFiler::readBytes(void* buffer, OdUInt32 numBytes) {
  // One chunk may be read in several pieces, and one read may span consecutive chunks.
  auto* out = static_cast<OdUInt8*>(buffer);
  while (numBytes) {
    if (m_cursor >= m_count)
      throwInvalidIndex();
    const Item& item = m_pItems[m_cursor];
    if (item.kind != kBinaryChunk) {
      if (m_chunkOffset)
        throwInvalidIndex();
      // Another kind of item reads as zero bytes.
      ++m_cursor;
      std::memset(out, 0, numBytes);
      return;
    }
    const OdUInt32 length = static_cast<OdUInt32>(item.bits() >> 32);
    const OdUInt32 copied = std::min(length - m_chunkOffset, numBytes);
    if (copied)
      std::memcpy(out, m_bytes.data() + static_cast<OdUInt32>(item.bits()) + m_chunkOffset, copied);
    out += copied;
    numBytes -= copied;
    m_chunkOffset += copied;
    // An empty chunk also ends here, with 0 equal to 0, so the loop steps over it.
    if (m_chunkOffset == length) {
      ++m_cursor;
      m_chunkOffset = 0;
    }
  }
}
OdDbHandle OdDbUndoObjFiler::readDbHandle() {
  return OdDbHandle(current(kHandle).bits());
}
OdDbObjectId OdDbUndoObjFiler::readSoftOwnershipId() {
  // The item holds the address of the id's stub, so it is meaningful only as long as that stub
  // exists.
  return OdDbObjectId(reinterpret_cast<OdDbStub*>(current(kSoftOwnershipId).bits()));
}
OdDbObjectId OdDbUndoObjFiler::readHardOwnershipId() {
  return OdDbObjectId(reinterpret_cast<OdDbStub*>(current(kHardOwnershipId).bits()));
}
OdDbObjectId OdDbUndoObjFiler::readSoftPointerId() {
  return OdDbObjectId(reinterpret_cast<OdDbStub*>(current(kSoftPointerId).bits()));
}
OdDbObjectId OdDbUndoObjFiler::readHardPointerId() {
  return OdDbObjectId(reinterpret_cast<OdDbStub*>(current(kHardPointerId).bits()));
}
OdGePoint2d OdDbUndoObjFiler::readPoint2d() {
  const Item& item = current(kPoint2d);
  // The item may be of another kind, whose bits are no position in the array; one out of range
  // reads as a default point.
  return item.bits() < m_points2d.size() ? m_points2d[item.bits()] : OdGePoint2d();
}
OdGeVector2d OdDbUndoObjFiler::readVector2d() {
  const Item& item = current(kVector2d);
  return item.bits() < m_points2d.size() ? m_points2d[item.bits()].asVector() : OdGeVector2d();
}
OdGePoint3d OdDbUndoObjFiler::readPoint3d() {
  const Item& item = current(kPoint3d);
  return item.bits() < m_points3d.size() ? m_points3d[item.bits()] : OdGePoint3d();
}
OdGeVector3d OdDbUndoObjFiler::readVector3d() {
  const Item& item = current(kVector3d);
  return item.bits() < m_points3d.size() ? m_points3d[item.bits()].asVector() : OdGeVector3d();
}
OdGeScale3d OdDbUndoObjFiler::readScale3d() {
  const Item& item = current(kScale3d);
  // Falls back to a scale of one on each axis rather than to zeros.
  if (item.bits() >= m_points3d.size())
    return OdGeScale3d(1.0, 1.0, 1.0);
  const OdGePoint3d& p = m_points3d[item.bits()];
  return OdGeScale3d(p.x, p.y, p.z);
}
void* OdDbUndoObjFiler::readAddress() {
  return reinterpret_cast<void*>(current(kInt64).bits());
}

// --- writes ---

void OdDbUndoObjFiler::writeBool(bool value) {
  append(kBool).setBits(value ? 1 : 0);
}
void OdDbUndoObjFiler::writeInt8(OdInt8 value) {
  // Sign-extended to the full 64 bits, in step with readItemFrom, so that equal values have equal
  // items.
  append(kInt8).setBits(static_cast<OdUInt64>(static_cast<OdInt64>(value)));
}
void OdDbUndoObjFiler::writeUInt8(OdUInt8 value) {
  append(kUInt8).setBits(value);
}
void OdDbUndoObjFiler::writeInt16(OdInt16 value) {
  append(kInt16).setBits(static_cast<OdUInt64>(static_cast<OdInt64>(value)));
}
void OdDbUndoObjFiler::writeUInt16(OdUInt16 value) {
  writeInt16(static_cast<OdInt16>(value));
}
void OdDbUndoObjFiler::writeInt32(OdInt32 value) {
  append(kInt32).setBits(static_cast<OdUInt64>(static_cast<OdInt64>(value)));
}
void OdDbUndoObjFiler::writeUInt32(OdUInt32 value) {
  writeInt32(static_cast<OdInt32>(value));
}
void OdDbUndoObjFiler::writeInt64(OdInt64 value) {
  append(kInt64).setBits(static_cast<OdUInt64>(value));
}
void OdDbUndoObjFiler::writeUInt64(OdUInt64 value) {
  append(kInt64).setBits(value);
}
void OdDbUndoObjFiler::writeDouble(double value) {
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  append(kDouble).setBits(bits);
}
void OdDbUndoObjFiler::writeString(const OdString& value) {
  append(kString).text() = value;
}
void OdDbUndoObjFiler::writeBinaryChunk(const OdUInt8* buffer, OdUInt32 numBytes) {
  // An empty chunk does become an item here, unlike in writeBytes, because readBinaryChunk always
  // takes one item.
  appendBytes(buffer, numBytes);
}
void OdDbUndoObjFiler::writeBytes(const void* buffer, OdUInt32 numBytes) {
  // As in a byte stream, no bytes are no item: a reader of zero bytes reads nothing.
  if (numBytes)
    appendBytes(buffer, numBytes);
}
void OdDbUndoObjFiler::appendBytes(const void* buffer, OdUInt32 numBytes) {
  const OdUInt32 offset = static_cast<OdUInt32>(m_bytes.size());
  const auto* bytes = static_cast<const OdUInt8*>(buffer);
  m_bytes.insert(m_bytes.end(), bytes, bytes + numBytes);
  // numBytes goes into the high half and the position in m_bytes into the low half, as the readers
  // split them.
  append(kBinaryChunk).setBits(OdUInt64(offset) | (OdUInt64(numBytes) << 32));
}
void OdDbUndoObjFiler::writeDbHandle(const OdDbHandle& handle) {
  append(kHandle).setBits(static_cast<OdUInt64>(handle));
}
void OdDbUndoObjFiler::writeSoftOwnershipId(const OdDbObjectId& id) {
  append(kSoftOwnershipId).setBits(reinterpret_cast<OdUInt64>(id.stub()));
}
void OdDbUndoObjFiler::writeHardOwnershipId(const OdDbObjectId& id) {
  append(kHardOwnershipId).setBits(reinterpret_cast<OdUInt64>(id.stub()));
}
void OdDbUndoObjFiler::writeSoftPointerId(const OdDbObjectId& id) {
  append(kSoftPointerId).setBits(reinterpret_cast<OdUInt64>(id.stub()));
}
void OdDbUndoObjFiler::writeHardPointerId(const OdDbObjectId& id) {
  append(kHardPointerId).setBits(reinterpret_cast<OdUInt64>(id.stub()));
}
void OdDbUndoObjFiler::writePoint2d(const OdGePoint2d& value) {
  // The position is taken before the push, so it names the point added next. Vectors share this
  // array with points and are told apart by the kind alone.
  append(kPoint2d).setBits(m_points2d.size());
  m_points2d.push_back(value);
}
void OdDbUndoObjFiler::writeVector2d(const OdGeVector2d& value) {
  append(kVector2d).setBits(m_points2d.size());
  m_points2d.push_back(pointOf(value));
}
void OdDbUndoObjFiler::writePoint3d(const OdGePoint3d& value) {
  append(kPoint3d).setBits(m_points3d.size());
  m_points3d.push_back(value);
}
void OdDbUndoObjFiler::writeVector3d(const OdGeVector3d& value) {
  append(kVector3d).setBits(m_points3d.size());
  m_points3d.push_back(pointOf(value));
}
void OdDbUndoObjFiler::writeScale3d(const OdGeScale3d& value) {
  // A scale is kept in the array of 3D points, its three factors as x, y and z.
  append(kScale3d).setBits(m_points3d.size());
  m_points3d.emplace_back(value.sx, value.sy, value.sz);
}
void OdDbUndoObjFiler::writeAddress(const void* address) {
  append(kInt64).setBits(reinterpret_cast<OdUInt64>(address));
}

// --- difference records ---

void oddbWriteUndoDiff(const OdDbUndoObjFiler& snapshot, OdDbDwgFiler* undoFiler,
                       const OdDbObject* object) {
  // The object is filed out a second time, as it is now, so that its present items can be set
  // against the older ones.
  const OdDbUndoObjFilerPtr present = OdDbUndoObjFiler::createForDatabase(snapshot.database());
  object->dwgOut(present.get());
  oddbWriteUndoDiffItems(snapshot, *present, undoFiler);
}

// Finds the common items at the start and at the end and writes only what lies between. With old
// items A B C D and new items A X Y D, prefix and suffix are both 1, and the script is: insert B C
// at 1, remove two at 1, end. When nothing old is missing it is the end mark alone.
void oddbWriteUndoDiffItems(const OdDbUndoObjFiler& snapshot, const OdDbUndoObjFiler& present,
                            OdDbDwgFiler* undoFiler) {
  const OdUInt32 oldCount = snapshot.count();
  const OdUInt32 newCount = present.count();
  const OdUInt32 shorter = std::min(oldCount, newCount);
  OdUInt32 prefix = 0;
  while (prefix < shorter && present.itemEquals(prefix, snapshot, prefix))
    ++prefix;
  // Once every old item is accounted for nothing more is compared: a reader of the old state
  // never reaches new items that follow them.
  if (prefix < oldCount) {
    OdUInt32 suffix = 0;
    // The limit keeps the suffix from counting items the prefix already has. For old A A A and new
    // A A the prefix is 2 and the suffix must stay 0; otherwise the middle's unsigned length, 3 -
    // 2 - 2, would wrap.
    while (suffix < shorter - prefix &&
           present.itemEquals(newCount - 1 - suffix, snapshot, oldCount - 1 - suffix))
      ++suffix;
    const OdUInt32 oldMiddle = oldCount - suffix - prefix;
    const OdUInt32 newMiddle = newCount - suffix - prefix;
    if (oldMiddle == 1) {
      undoFiler->writeInt8(kInsertOne);
    } else {
      // This form also covers a count of 0, when items were only added in the middle: old A C
      // against new A B C inserts nothing and then removes one at 1.
      undoFiler->writeInt8(kInsertMany);
      undoFiler->writeInt32(static_cast<OdInt32>(oldMiddle));
    }
    undoFiler->writeInt32(static_cast<OdInt32>(prefix));
    for (OdUInt32 i = 0; i < oldMiddle; ++i)
      snapshot.writeItemTo(prefix + i, undoFiler);
    // New items in between only matter when old items follow them.
    if (suffix > 0 && newMiddle > 0) {
      if (newMiddle == 1) {
        undoFiler->writeInt8(kRemoveOne);
      } else {
        undoFiler->writeInt8(kRemoveMany);
        undoFiler->writeInt32(static_cast<OdInt32>(newMiddle));
      }
      // The same index as for the insertion, though the old items now stand before those to be
      // removed. The applier adds the shift itself.
      undoFiler->writeInt32(static_cast<OdInt32>(prefix));
    }
  }
  undoFiler->writeInt8(kEnd);
}

// Rebuilds the older list from the object's present one and the script read from undoFiler. New
// items behind the last old one may remain at the end of the result.
OdDbUndoObjFilerPtr oddbApplyUndoDiff(OdDbDwgFiler* undoFiler, const OdDbObject* object) {
  const OdDbUndoObjFilerPtr state = OdDbUndoObjFiler::createForDatabase(undoFiler->database());
  object->dwgOut(state.get());
  // How far the edits so far have shifted the later items, needed because the script's indexes
  // count in the unedited list. In the example of A X Y D, inserting two makes it 2, so the
  // removal given at 1 starts at 3 and takes out X Y.
  OdInt64 offset = 0;
  const auto position = [&](OdInt32 index) {
    // Computed in 64 bits so that a bad index cannot overflow. An index equal to the count is
    // allowed, as it means the end of the list.
    const OdInt64 at = OdInt64(index) + offset;
    if (at < 0 || at > OdInt64(state->count()))
      throw OdError(eInvalidIndex);
    return static_cast<OdUInt32>(at);
  };
  for (;;) {
    const OdInt8 op = undoFiler->readInt8();
    if (op == kEnd)
      break;
    switch (op) {
    case kInsertOne:
    case kInsertMany: {
      const OdInt32 count = op == kInsertOne ? 1 : undoFiler->readInt32();
      if (count < 0)
        throw OdError(eInvalidInput);
      const OdUInt32 at = position(undoFiler->readInt32());
      // Each item goes one place after the last, which keeps them in the order written.
      for (OdInt32 i = 0; i < count; ++i)
        state->readItemFrom(at + static_cast<OdUInt32>(i), undoFiler);
      offset += count;
      break;
    }
    case kRemoveOne:
    case kRemoveMany: {
      const OdInt32 count = op == kRemoveOne ? 1 : undoFiler->readInt32();
      if (count < 0)
        throw OdError(eInvalidInput);
      // The offset still has its value from before this removal when position() uses it; it is
      // lowered only afterwards.
      state->removeItems(position(undoFiler->readInt32()), static_cast<OdUInt32>(count));
      offset -= count;
      break;
    }
    default:
      throw OdError(eInvalidInput);
    }
  }
  // Filing out left the cursor at the end; the caller reads the state from its first item.
  state->setCursor(0);
  return state;
}
