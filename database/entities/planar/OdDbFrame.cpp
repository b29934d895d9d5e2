// Frames of OLE items: the OLE block, the drawing's OLE counter, drawing, transform and filing.

#include "database/entities/planar/OdDbFrame.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHeaderConversion.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/planar/OdDbFrameImpl.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <algorithm>
#include <cstring>

// Keeps OLE frames as four corners plus an item handler, and files, draws and transforms them.
// Saving goes through writeOleData into a memory buffer, which DWG stores as a length and bytes
// and DXF as a 90 length with 310 chunks; both readers gather the bytes again and pass them to
// readOleBlock. Item numbers are tied to a counter kept in the drawing: a new frame takes the next
// number when it is closed, and a frame read from a file raises the counter to its own number.
// Read errors in the block end in failOleRead.
OD_DB_DEFINE_CLASS(OdDbFrame, OdDbEntity, .dwgVersion = 19, .className = u"AcDbFrame")
OD_DB_DEFINE_CONCRETE_CLASS(OdDbOleFrame, OdDbFrame, OdDbOleFrameImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbOle2Frame, OdDbOleFrame, OdDbOle2FrameImpl)

namespace {

const OdChar kOle2FrameMarker[] = u"AcDbOle2Frame";
const OdChar kOleCounter[] = u"OLE COUNTER";
const OdChar kAcad[] = u"ACAD";
constexpr OdUInt32 kOleDataPageSize = 2048;
// Bytes per 310 group: a block of 70 bytes goes out as 32, 32 and 6.
constexpr OdUInt32 kDxfChunkSize = 32;

// Shifting instead of copying memory gives the same bytes on a host of either byte order: 0x0102
// in two bytes is 02 01. At most 8 bytes, the size of the buffer.
void putLittleEndian(OdStreamBuf& stream, OdUInt64 value, int bytes) {
  OdUInt8 buffer[8];
  for (int i = 0; i < bytes; ++i)
    buffer[i] = OdUInt8(value >> (8 * i));
  stream.putBytes(buffer, OdUInt32(bytes));
}

// The result is zero-extended, so a caller wanting a signed value must narrow it: FF FF reads as
// 65535 and becomes -1 once cast to OdInt16.
OdUInt64 getLittleEndian(OdStreamBuf& stream, int bytes) {
  OdUInt8 buffer[8];
  stream.getBytes(buffer, OdUInt32(bytes));
  OdUInt64 value = 0;
  for (int i = 0; i < bytes; ++i)
    value |= OdUInt64(buffer[i]) << (8 * i);
  return value;
}

// The bit pattern is copied, not converted, so a value comes back from getDouble bit for bit.
void putDouble(OdStreamBuf& stream, double value) {
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, 8);
  putLittleEndian(stream, bits, 8);
}

double getDouble(OdStreamBuf& stream) {
  const OdUInt64 bits = getLittleEndian(stream, 8);
  double value = 0.0;
  std::memcpy(&value, &bits, 8);
  return value;
}

// Null when there is no handler or it is of another class; such frames carry no item number, so
// callers test the result.
OdOleItemSimplestHandler* simplestHandler(const OdDbOle2FrameImpl* impl) {
  return dynamic_cast<OdOleItemSimplestHandler*>(impl->m_itemHandler.get());
}

// The counter buffer of the drawing's "ACAD" data, made when missing. The chain's head in
// `head`.
OdResBufPtr findCounter(OdDbDatabase* database, OdResBufPtr& head) {
  // The returned buffer is a link of the chain at `head`. Setting it edits that chain, which must
  // then go back to the drawing through storeCounter.
  head = database->getXData(OdString(kAcad));
  if (head.isNull()) {
    head = OdResBuf::newRbFromWideChars(1001, kAcad);
    const OdResBufPtr marker = head->setNext(OdResBuf::newRbFromWideChars(1000, kOleCounter).get());
    return marker->setNext(OdResBuf::newRbInt32(1071, 0).get());
  }
  for (OdResBufPtr item = head; !item.isNull(); item = item->next()) {
    // The value has to stand directly after its marker. A marker at the end of the chain or before
    // another group throws, so no second counter is added beside a damaged one.
    if (item->groupCode() == 1000 && item->getString() == OdString(kOleCounter)) {
      const OdResBufPtr counter = item->next();
      if (counter.isNull() || counter->groupCode() != 1071)
        throw OdError(eInvalidResBuf);
      return counter;
    }
  }
  // The drawing has "ACAD" data but no counter: the pair is added at the end, leaving the other
  // items in place.
  const OdResBufPtr last = OdResBuf::lastInChain(head.get());
  const OdResBufPtr marker = last->setNext(OdResBuf::newRbFromWideChars(1000, kOleCounter).get());
  return marker->setNext(OdResBuf::newRbInt32(1071, 0).get());
}

void storeCounter(OdDbDatabase* database, const OdResBuf* head) {
  database->suspendUndoRecording(true);
  // A throw from setXData must not leave undo recording suspended for the database, so it is
  // resumed on both ways out.
  try {
    database->setXData(head);
  } catch (...) {
    database->suspendUndoRecording(false);
    throw;
  }
  database->suspendUndoRecording(false);
}

// A failed read of the OLE data, called from the handler of its error: under an audit the error
// goes on; otherwise the host is warned, the frame erased and the read answers 312.
OdResult failOleRead(OdDbOle2Frame* frame, OdDbFiler* filer, const OdError& error) {
  // The bare throw passes on the error being handled; with no error being handled it would end the
  // program. Call this from inside a catch block.
  if (filer->getAuditInfo())
    throw;
  // A frame outside a database has no host to warn, but is still erased.
  OdDbDatabase* database = frame->database();
  if (OdDbHostAppServices* host = database ? database->appServices() : nullptr)
    host->warning(error.description());
  frame->erase(true);
  return eExtendedError;
}

// Reads the OLE block of a frame from its bytes.
OdResult readOleBlock(OdDbOle2Frame* frame, OdDbOle2FrameImpl* impl, OdBinaryData& data,
                      OdDbFiler* filer) {
  // Only OdError is turned into a result here; other exceptions pass through to the caller.
  try {
    const OdFlatMemStreamPtr stream = OdFlatMemStream::createNew(data.asArrayPtr(), data.length());
    impl->readOleData(*stream);
  } catch (const OdError& error) {
    return failOleRead(frame, filer, error);
  }
  return eOk;
}

void raiseCounterAfterRead(OdDbOle2Frame* frame, const OdDbOle2FrameImpl* impl, OdDbFiler* filer) {
  // Reads through other kinds of filer leave the counter alone. After a file with items 3, 7 and 5
  // the counter is at least 7, so the next new frame gets 8 or more.
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  OdOleItemSimplestHandler* handler = simplestHandler(impl);
  OdDbDatabase* database = filer->database() ? filer->database() : frame->database();
  if (handler && database)
    oddbRaiseOleItemNumber(database, int(handler->headerValue()));
}

// The integer a variable's text holds; the fallback for text that is not one.
OdInt32 integerOf(const OdString& text, OdInt32 fallback) {
  // The whole text must be a number with an optional sign: "+1" gives 1, while "", "-", " 1" and
  // "1.5" give the fallback.
  const OdChar* units = text.wideChars();
  const int length = text.length();
  int i = 0;
  bool negative = false;
  if (i < length && (units[i] == u'-' || units[i] == u'+'))
    negative = units[i++] == u'-';
  if (i == length)
    return fallback;
  OdInt64 value = 0;
  for (; i < length; ++i) {
    if (units[i] < u'0' || units[i] > u'9' || value > 0x7fffffff)
      return fallback;
    value = value * 10 + (units[i] - u'0');
  }
  return OdInt32(negative ? -value : value);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OLE counter

int oddbNextOleItemNumber(OdDbDatabase* database) {
  // A missing counter starts at 0, so the first number handed out is 1. The raised value is stored
  // before it is returned, so the next call goes on from it.
  OdResBufPtr head;
  const OdResBufPtr counter = findCounter(database, head);
  const OdInt32 next = counter->getInt32() + 1;
  counter->setInt32(next);
  storeCounter(database, head.get());
  return next;
}

void oddbRaiseOleItemNumber(OdDbDatabase* database, int n) {
  OdResBufPtr head;
  const OdResBufPtr counter = findCounter(database, head);
  // Leaving early avoids a needless write to the database. It also means that a missing counter is
  // not created for an n of 0 or less.
  if (counter->getInt32() >= n)
    return;
  counter->setInt32(n);
  storeCounter(database, head.get());
}

// ---------------------------------------------------------------------------------------------
// Implementation

OdDbOle2FrameImpl::OdDbOle2FrameImpl() {
  // The handler exists from the start, since writeOleData and the drawing use it without a null
  // test.
  createHandler();
}

OdDbOle2FrameImpl* OdDbOle2FrameImpl::getImpl(const OdDbOle2Frame* frame) {
  // The cast is unchecked. It relies on the class definition above, which pairs OdDbOle2Frame with
  // this implementation.
  return static_cast<OdDbOle2FrameImpl*>(OdDbObjectImpl::getImpl(frame));
}

void OdDbOle2FrameImpl::createHandler() {
  m_itemHandler = OdOleItemHandler::createObject();
}

bool OdDbOle2FrameImpl::isInModelSpace() const {
  // A null owner is ruled out first, so that it can't match a null model space id. A frame not yet
  // in a database counts as outside model space.
  return m_pDatabase && !ownerId().isNull() && ownerId() == m_pDatabase->getModelSpaceId();
}

// The fixed part takes 2 + 96 + 2 + 2 + 4 = 106 bytes, and the handler's data follows. readOleData
// takes the fields in the same order, so a change here needs the same change there.
void OdDbOle2FrameImpl::writeOleData(OdStreamBuf& stream) const {
  stream.putByte(m_headerByte1);
  stream.putByte(m_headerByte2);
  for (const OdGePoint3d& corner : m_corners) {
    putDouble(stream, corner.x);
    putDouble(stream, corner.y);
    putDouble(stream, corner.z);
  }
  putLittleEndian(stream, OdUInt16(m_headerValue1), 2);
  putLittleEndian(stream, OdUInt16(m_headerValue2), 2);
  // The flag is worked out from the owner at the time of writing; no member holds it.
  putLittleEndian(stream, isInModelSpace() ? 1 : 0, 4);
  m_itemHandler->save(stream);
}

void OdDbOle2FrameImpl::readOleData(OdStreamBuf& stream) {
  // Members are set as the bytes arrive, so a block that ends early leaves the frame partly
  // updated. The callers then erase the frame or pass the error on.
  m_headerByte1 = stream.getByte();
  m_headerByte2 = stream.getByte();
  for (OdGePoint3d& corner : m_corners) {
    corner.x = getDouble(stream);
    corner.y = getDouble(stream);
    corner.z = getDouble(stream);
  }
  m_headerValue1 = OdInt16(getLittleEndian(stream, 2));
  m_headerValue2 = OdInt16(getLittleEndian(stream, 2));
  // The model-space flag is dropped because the owner decides it, but its four bytes must still be
  // consumed or the handler would start loading at the wrong place.
  getLittleEndian(stream, 4);
  if (m_itemHandler.isNull())
    createHandler();
  m_itemHandler->load(stream);
}

OdBinaryData OdDbOle2FrameImpl::oleData() const {
  // Both file formats put the length before the bytes, and the handler's share is known only after
  // saving, so the block is first built in memory.
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(kOleDataPageSize);
  writeOleData(*stream);
  OdBinaryData data;
  data.resize(OdUInt32(stream->length()));
  // Writing leaves the position at the end; without the rewind there would be nothing to read
  // back.
  stream->rewind();
  if (!data.isEmpty())
    stream->getBytes(data.asArrayPtr(), data.length());
  return data;
}

// ---------------------------------------------------------------------------------------------
// OdDbOle2Frame: data

void OdDbOle2Frame::getCornerPoints(OdRectangle3d& corners) const {
  requireOpenForRead();
  const OdDbOle2FrameImpl* impl = OdDbOle2FrameImpl::getImpl(this);
  // The array runs around the outline, whereas OdRectangle3d declares lowLeft before lowRight. The
  // corners are matched by name, as a plain memory copy would swap the two lower ones.
  corners.upLeft = impl->m_corners[0];
  corners.upRight = impl->m_corners[1];
  corners.lowRight = impl->m_corners[2];
  corners.lowLeft = impl->m_corners[3];
}

void OdDbOle2Frame::setCornerPoints(const OdRectangle3d& corners) {
  requireOpenForWrite();
  OdDbOle2FrameImpl* impl = OdDbOle2FrameImpl::getImpl(this);
  impl->m_corners[0] = corners.upLeft;
  impl->m_corners[1] = corners.upRight;
  impl->m_corners[2] = corners.lowRight;
  impl->m_corners[3] = corners.lowLeft;
}

OdString OdDbOle2Frame::userType() const {
  requireOpenForRead();
  const OdDbOle2FrameImpl* impl = OdDbOle2FrameImpl::getImpl(this);
  // The handler's answer wins; m_userType is what DXF group 3 supplied.
  const OdString fromHandler =
      impl->m_itemHandler.isNull() ? OdString() : impl->m_itemHandler->userType();
  return fromHandler.isEmpty() ? impl->m_userType : fromHandler;
}

OdOleItemHandler* OdDbOle2Frame::getItemHandler() const {
  requireOpenForRead();
  return OdDbOle2FrameImpl::getImpl(this)->m_itemHandler.get();
}

// ---------------------------------------------------------------------------------------------
// OdDbOle2Frame: entity operations

bool OdDbOle2Frame::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbOle2FrameImpl* impl = OdDbOle2FrameImpl::getImpl(this);
  OdGeExtents3d extents;
  for (const OdGePoint3d& corner : impl->m_corners)
    extents.addPoint(corner);
  worldDraw->geometry().setExtents(extents);
  // False asks for the per-viewport pass, where the item and its border are drawn. For an extents
  // regeneration the box is enough.
  return worldDraw->regenType() == kOdGiRegenForExtents;
}

void OdDbOle2Frame::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  const OdDbOle2FrameImpl* impl = OdDbOle2FrameImpl::getImpl(this);
  const OdGePoint3d& upLeft = impl->m_corners[0];
  const OdGePoint3d& upRight = impl->m_corners[1];
  const OdGePoint3d& lowRight = impl->m_corners[2];
  const OdGePoint3d& lowLeft = impl->m_corners[3];
  // The item is placed by an origin and two edge vectors: corners (0,0), (4,0) and (0,3) give u =
  // (4,0) and v = (0,3). The upper right corner is not passed. During a drag the item is left out
  // and just the border can appear.
  if (!viewportDraw->isDragging())
    viewportDraw->geometry().ownerDrawDc(lowLeft, lowRight - lowLeft, upLeft - lowLeft,
                                         impl->m_itemHandler.get(), true, false);

  // This value stands when the context, database, dictionary or variable is missing, or the text
  // is no number.
  OdInt32 oleFrame = 2;
  OdGiContext* context = viewportDraw->context();
  if (OdDbDatabase* database = context ? OdDbDatabase::cast(context->database()).get() : nullptr) {
    const OdDbDictionaryPtr namedObjects =
        OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrNull().get());
    OdDbDictionaryPtr variables =
        namedObjects.isNull()
            ? OdDbDictionaryPtr()
            : OdDbDictionary::cast(namedObjects->openEntryByName(kVariableDictKey));
    if (!variables.isNull()) {
      const OdSmartPtr<OdDbDictionaryVar> variable =
          oddbGetDictionaryVariable(database, variables, OdString(u"OLEFRAME"), false);
      if (!variable.isNull())
        oleFrame = integerOf(variable->value(), oleFrame);
    }
  }
  // 0 gives no border, 1 gives one on screen and in plots, and other values give one except while
  // plotting. Without a context the drawing is taken as not plotting.
  const bool border = oleFrame == 1 || (oleFrame != 0 && !(context && context->isPlotGeneration()));
  if (!border)
    return;
  // The first corner is repeated to close the outline: five points for four sides.
  const OdGePoint3d outline[5] = {lowLeft, upLeft, upRight, lowRight, lowLeft};
  viewportDraw->geometry().polyline(5, outline);
}

void OdDbOle2Frame::handleClose() {
  OdDbOleFrame::handleClose();
  OdDbObjectImpl* base = OdDbObjectImpl::getImpl(this);
  OdDbDatabase* database = this->database();
  // A frame being loaded brings its own number, which raiseCounterAfterRead accounts for; giving
  // it a new one would change the item on each load.
  if (!base->isNewObject() || !database || OdDbDatabaseImpl::isLoading(database))
    return;
  // The number is drawn inside the test, so a frame whose handler can't hold one doesn't use one
  // up.
  if (OdOleItemSimplestHandler* handler = simplestHandler(OdDbOle2FrameImpl::getImpl(this)))
    handler->setHeaderValue(OdUInt32(oddbNextOleItemNumber(database)));
}

OdResult OdDbOle2Frame::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  for (OdGePoint3d& corner : OdDbOle2FrameImpl::getImpl(this)->m_corners)
    corner.transformBy(transform);
  // Extended data can hold points and distances of its own, which have to follow the corners.
  transformXDataBy(transform);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbOle2Frame: filing

void OdDbOle2Frame::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbOleFrame::writeDwgFields(filer);
  const OdDbOle2FrameImpl* impl = OdDbOle2FrameImpl::getImpl(this);
  // From R15 on there are two more fields, one before the length and one after the bytes.
  // readDwgFields must make the same test, or the fields after it shift.
  const bool r15 = filer->dwgVersion() >= OdDb::kAC1500;
  filer->writeInt32(impl->m_oleVersion);
  if (r15)
    filer->writeInt32(impl->m_dwgValue);
  const OdBinaryData data = impl->oleData();
  filer->writeInt32(OdInt32(data.length()));
  filer->writeBytes(data.asArrayPtr(), data.length());
  if (r15)
    filer->writeUInt8(impl->m_trailerFlag);
}

OdResult OdDbOle2Frame::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  // The OLE frame base adds no fields of its own and is read as the frame base.
  const OdResult base = OdDbFrame::readDwgFields(filer);
  if (base != eOk)
    return base;
  OdDbOle2FrameImpl* impl = OdDbOle2FrameImpl::getImpl(this);
  const bool r15 = filer->dwgVersion() >= OdDb::kAC1500;
  impl->m_oleVersion = filer->readInt32();
  // Older files lack this field and the trailer flag. Both are then set to their defaults, so a
  // reused object keeps no value from before.
  impl->m_dwgValue = r15 ? filer->readInt32() : 0;
  // The length sizes the buffer only once the bytes are known to be there.
  OdBinaryData data;
  try {
    const OdUInt32 length = filer->checkedCount(filer->readInt32(), 8);
    data.resize(length);
    if (length)
      filer->readBytes(data.asArrayPtr(), length);
  } catch (const OdError& error) {
    return failOleRead(this, filer, error);
  }
  // The trailer is read before the block is parsed, so a broken block still leaves the filer past
  // this frame's fields.
  impl->m_trailerFlag = r15 ? filer->readUInt8() : 1;
  const OdResult result = readOleBlock(this, impl, data, filer);
  if (result != eOk)
    return result;
  // Reached only when the block was read, so an erased frame doesn't raise the counter.
  raiseCounterAfterRead(this, impl, filer);
  return eOk;
}

void OdDbOle2Frame::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbOleFrame::writeDxfFields(filer);
  const OdDbOle2FrameImpl* impl = OdDbOle2FrameImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(kOle2FrameMarker));
  filer->writeInt16(70, OdInt16(impl->m_oleVersion));
  OdString type;
  // A handler that can't name its type must not stop the save; the type is then treated as empty.
  try {
    type = userType();
  } catch (const OdError&) {
    type = OdString();
  }
  const bool defaults = filer->includesDefaultValues();
  if (!type.isEmpty() || defaults)
    filer->writeString(3, type);
  // Two opposite corners go out as plain groups. The reader ignores them and takes the four
  // corners from the 310 data.
  filer->writePoint3d(10, impl->m_corners[0]);
  filer->writePoint3d(11, impl->m_corners[2]);
  // The handler's type comes first; a zero falls back to the type read from group 71.
  OdInt32 objectType = impl->m_itemHandler.isNull() ? 0 : impl->m_itemHandler->itemType();
  if (objectType == 0)
    objectType = impl->m_objectType;
  if (objectType != 0 || defaults)
    filer->writeInt16(71, OdInt16(objectType));
  // The sense is opposite to the flag inside the OLE block: here 0 means model space, there 1
  // does.
  filer->writeInt16(72, impl->isInModelSpace() ? 0 : 1);
  if (filer->dwgVersion() > OdDb::kAC1014)
    filer->writeInt16(73, impl->m_trailerFlag);
  const OdBinaryData data = impl->oleData();
  filer->writeInt32(90, OdInt32(data.length()));
  for (OdUInt32 offset = 0; offset < data.length(); offset += kDxfChunkSize) {
    // The last chunk is cut to what remains, so no read goes past the end of the data.
    const OdUInt32 size = std::min(kDxfChunkSize, data.length() - offset);
    filer->writeBinaryChunk(310, data.asArrayPtr() + offset, size);
  }
  filer->writeString(1, OdString(u"OLE"));
}

OdResult OdDbOle2Frame::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult base = OdDbOleFrame::readDxfFields(filer);
  if (base != eOk)
    return base;
  // Without the marker there is no OLE data to read, and the frame keeps its present values.
  if (!filer->atSubclassData(OdString(kOle2FrameMarker)))
    return eOk;
  OdDbOle2FrameImpl* impl = OdDbOle2FrameImpl::getImpl(this);
  // Group 73 is absent from older files, so its default is set before the loop.
  impl->m_trailerFlag = 1;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 3:
      filer->readString(impl->m_userType);
      break;
    case 70:
      impl->m_oleVersion = filer->readInt16();
      break;
    case 71:
      impl->m_objectType = OdUInt8(filer->readInt16());
      break;
    case 73:
      impl->m_trailerFlag = OdUInt8(filer->readInt16());
      break;
    case 90: {
      // The declared length is not trusted to size anything: the 310 groups that follow
      // deliver the bytes, and the object's end before the length is reached is an error.
      const OdInt64 declared = OdInt64(OdUInt32(filer->readInt32()));
      OdBinaryData data;
      OdResult result = eOk;
      try {
        // The length was widened through unsigned: a written -1 counts as 4294967295, so the loop
        // runs into the end of the object and fails instead of passing for an empty block.
        while (OdInt64(data.length()) < declared) {
          if (filer->atEndOfObject() || filer->atSubclassDataEnd())
            throw OdError(eUnexpectedEndOfFile);
          if (filer->nextItem() != 310)
            continue;
          OdBinaryData chunk;
          filer->readBinaryChunk(chunk);
          // Bytes beyond the declared length are cut off: with 70 declared and three chunks of 32,
          // the takes are 32, 32 and 6.
          const OdUInt32 take =
              OdUInt32(std::min<OdInt64>(chunk.length(), declared - OdInt64(data.length())));
          const OdUInt32 at = data.length();
          data.resize(at + take);
          if (take)
            std::memcpy(data.asArrayPtr() + at, chunk.asArrayPtr(), take);
        }
      } catch (const OdError& error) {
        return failOleRead(this, filer, error);
      }
      // A declared length of 0 arrives here with no bytes and fails on the first header byte.
      result = readOleBlock(this, impl, data, filer);
      if (result != eOk)
        return result;
      break;
    }
    default:
      break;
    }
  }
  raiseCounterAfterRead(this, impl, filer);
  return eOk;
}
