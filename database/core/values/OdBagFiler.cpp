/*
 * Reads and writes DXF groups as a linked chain of result buffers held in memory, and builds such
 * a chain from a database object. Reading starts with init, then alternates nextItem, which moves
 * the cursor and gives the group code, with a value reader, which takes the value from the
 * cursor's buffer. Every writer makes one buffer and passes it to append, which links it after the
 * cursor and moves the cursor onto it. Reading and writing share that one cursor, so a write in
 * the middle of a chain cuts off what came after.
 */
#include "database/core/values/OdBagFiler.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdDbWildcardMatch.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdBagFiler, OdDbDxfFiler, &OdBagFiler::pseudoConstructor)

namespace {

constexpr int kObjectId = -1;
constexpr int kExtendedData = -3;
constexpr int kAppName = 1001;

} // namespace

OdRxObjectPtr OdBagFiler::pseudoConstructor() {
  return OdRxObjectImpl<OdBagFiler>::createObject();
}

OdBagFiler::~OdBagFiler() = default;

void OdBagFiler::init(OdDbDatabase* database, OdDb::DwgVersion version, OdResBuf* chain) {
  m_pDatabase = database;
  m_version = version;
  m_pHead = chain;
  m_pCurrent = chain;
  // Only the cursor passes over the id buffer; m_pHead still points at it, so head, tell and seek
  // count it.
  if (m_pCurrent && m_pCurrent->groupCode() == kObjectId)
    m_pCurrent = m_pCurrent->next();
  // Marks the cursor's buffer as not yet handed out, so the first nextItem returns it instead of
  // stepping over it.
  m_bFresh = true;
}

// --- OdDbFiler ---

OdDb::FilerType OdBagFiler::filerType() const {
  return OdDb::kBagFiler;
}

OdDb::DwgVersion OdBagFiler::dwgVersion(OdDb::MaintReleaseVer* /*maintReleaseVer*/) const {
  return m_version;
}

OdDbDatabase* OdBagFiler::database() const {
  return m_pDatabase;
}

OdDbFilerController* OdBagFiler::controller() const {
  return m_pController;
}

void OdBagFiler::setController(OdDbFilerController* controller) {
  m_pController = controller;
}

void OdBagFiler::seek(OdInt64 offset, OdDb::FilerSeekType whence) {
  switch (whence) {
  case OdDb::kSeekFromStart:
    if (offset < 0)
      throw OdError(eInvalidInput);
    m_pCurrent = m_pHead;
    // Testing next() before each step keeps the cursor on a real buffer: offset 10 in a chain of
    // three ends on the third.
    for (OdInt64 step = 0; step < offset && m_pCurrent && m_pCurrent->next(); ++step)
      m_pCurrent = m_pCurrent->next();
    return;
  case OdDb::kSeekFromEnd:
    if (offset != 0)
      throw OdError(eInvalidInput);
    // A write after this extends the chain. An empty chain gives a null cursor.
    m_pCurrent = m_pHead ? OdResBuf::lastInChain(m_pHead.get()) : OdResBufPtr();
    return;
  case OdDb::kSeekFromCurrent:
    throw OdError(eInvalidInput);
  }
}

// Walks from the head, so the cost grows with the position. An exhausted cursor is null and
// matches no buffer, so a read-out chain of three answers 3.
OdUInt64 OdBagFiler::tell() const {
  OdUInt64 steps = 0;
  for (OdResBufPtr buffer = m_pHead; buffer && buffer != m_pCurrent; buffer = buffer->next())
    ++steps;
  return steps;
}

// --- reading ---

int OdBagFiler::nextItem() {
  // For a chain with codes 0, 5 and 330, successive calls after init give 0, 5, 330 and then
  // kEndOfChain. The cursor is null from then on, so further calls repeat kEndOfChain.
  if (m_pCurrent) {
    if (m_bFresh)
      m_bFresh = false;
    else
      m_pCurrent = m_pCurrent->next();
  }
  return m_pCurrent ? m_pCurrent->groupCode() : kEndOfChain;
}

OdResBufPtr OdBagFiler::readResBuf() {
  nextItem();
  return m_pCurrent;
}

void OdBagFiler::pushBackItem() {
  if (m_pCurrent == m_pHead)
    return;
  // The chain is walked forward from the head to find the buffer before the cursor. Once the chain
  // is exhausted the cursor is null, and the search stops at the last buffer, whose next is null
  // too.
  OdResBufPtr previous = m_pHead;
  while (previous && previous->next() != m_pCurrent)
    previous = previous->next();
  if (previous)
    m_pCurrent = previous;
}

OdResBuf* OdBagFiler::following() const {
  return m_pCurrent ? m_pCurrent->next().get() : nullptr;
}

bool OdBagFiler::atEndOfObject() {
  const OdResBuf* next = following();
  return !next || next->groupCode() == 0;
}

bool OdBagFiler::atSubclassDataEnd() {
  const OdResBuf* next = following();
  if (!next)
    return true;
  const int code = next->groupCode();
  // Code 0 starts another object, 100 another subclass and 1001 an application's extended data.
  // The buffer is only looked at, so the caller can still read it.
  return code == 0 || code == 100 || code == kAppName;
}

bool OdBagFiler::atExtendedData() {
  const OdResBuf* next = following();
  if (!next)
    return false;
  if (next->groupCode() == kAppName)
    return true;
  if (next->groupCode() == kExtendedData) {
    // Steps onto the -3 marker, which has no value of its own, so that the application name behind
    // it is the next item. A 1001 found directly is left unread for the same reason.
    nextItem();
    return true;
  }
  return false;
}

bool OdBagFiler::atSubclassData(const OdString& subClassName) {
  const OdResBuf* next = following();
  // A different marker is left in place, so a caller can test for another subclass name.
  if (!next || next->groupCode() != 100 || next->getString() != subClassName)
    return false;
  nextItem();
  return true;
}

bool OdBagFiler::includesDefaultValues() const {
  return false;
}

const OdResBuf& OdBagFiler::cursor() const {
  // Callers test nextItem first; an exhausted chain has no value to give.
  if (!m_pCurrent)
    throw OdError(eInvalidInput);
  return *m_pCurrent;
}

void OdBagFiler::readString(OdString& value) {
  if (m_pCurrent)
    value = m_pCurrent->getString();
}

bool OdBagFiler::readBool() {
  return cursor().getBool();
}

OdInt8 OdBagFiler::readInt8() {
  return cursor().getInt8();
}

OdUInt8 OdBagFiler::readUInt8() {
  // Unsigned values are kept in the signed type of the same width and cast back here: 200 is
  // stored by writeUInt8 as -56 and read again as 200. The 16, 32 and 64-bit pairs work the same
  // way.
  return static_cast<OdUInt8>(cursor().getInt8());
}

OdInt16 OdBagFiler::readInt16() {
  return cursor().getInt16();
}

OdUInt16 OdBagFiler::readUInt16() {
  return static_cast<OdUInt16>(cursor().getInt16());
}

OdInt32 OdBagFiler::readInt32() {
  return cursor().getInt32();
}

OdUInt32 OdBagFiler::readUInt32() {
  return static_cast<OdUInt32>(cursor().getInt32());
}

OdInt64 OdBagFiler::readInt64() {
  return cursor().getInt64();
}

OdUInt64 OdBagFiler::readUInt64() {
  return static_cast<OdUInt64>(cursor().getInt64());
}

double OdBagFiler::readDouble() {
  return cursor().getDouble();
}

double OdBagFiler::readAngle() {
  return cursor().getDouble();
}

OdDbHandle OdBagFiler::readHandle() {
  return cursor().getHandle();
}

OdDbObjectId OdBagFiler::readObjectId() {
  return cursor().getObjectId(m_pDatabase);
}

void OdBagFiler::readPoint2d(OdGePoint2d& value) {
  if (!m_pCurrent)
    return;
  // Two-dimensional values are read through the buffer's 3D point, and z is ignored.
  const OdGePoint3d& point = m_pCurrent->getPoint3d();
  value = OdGePoint2d(point.x, point.y);
}

void OdBagFiler::readVector2d(OdGeVector2d& value) {
  if (!m_pCurrent)
    return;
  const OdGePoint3d& point = m_pCurrent->getPoint3d();
  value = OdGeVector2d(point.x, point.y);
}

void OdBagFiler::readPoint3d(OdGePoint3d& value) {
  if (m_pCurrent)
    value = m_pCurrent->getPoint3d();
}

void OdBagFiler::readVector3d(OdGeVector3d& value) {
  if (!m_pCurrent)
    return;
  const OdGePoint3d& point = m_pCurrent->getPoint3d();
  value = OdGeVector3d(point.x, point.y, point.z);
}

void OdBagFiler::readScale3d(OdGeScale3d& value) {
  if (!m_pCurrent)
    return;
  const OdGePoint3d& point = m_pCurrent->getPoint3d();
  value = OdGeScale3d(point.x, point.y, point.z);
}

void OdBagFiler::readBinaryChunk(OdBinaryData& buffer) {
  if (m_pCurrent)
    buffer = m_pCurrent->getBinaryChunk();
}

// --- writing ---

void OdBagFiler::append(const OdResBufPtr& buffer) {
  if (m_pCurrent) {
    // Replaces the cursor's link, which drops any buffers that followed it.
    m_pCurrent->setNext(buffer.get());
  } else if (m_pHead.isNull()) {
    // The first write to an empty chain also sets the head, so head() gives the whole chain
    // afterwards.
    m_pHead = buffer;
  }
  m_pCurrent = buffer;
}

void OdBagFiler::writeString(int groupCode, const OdString& value) {
  append(OdResBuf::newRbFromOdString(groupCode, value));
}

void OdBagFiler::writeBool(int groupCode, bool value) {
  append(OdResBuf::newRbBool(groupCode, value));
}

void OdBagFiler::writeInt8(int groupCode, OdInt8 value) {
  append(OdResBuf::newRbInt8(groupCode, value));
}

void OdBagFiler::writeUInt8(int groupCode, OdUInt8 value) {
  append(OdResBuf::newRbInt8(groupCode, static_cast<OdInt8>(value)));
}

void OdBagFiler::writeInt16(int groupCode, OdInt16 value) {
  append(OdResBuf::newRbInt16(groupCode, value));
}

void OdBagFiler::writeUInt16(int groupCode, OdUInt16 value) {
  append(OdResBuf::newRbInt16(groupCode, static_cast<OdInt16>(value)));
}

void OdBagFiler::writeInt32(int groupCode, OdInt32 value) {
  append(OdResBuf::newRbInt32(groupCode, value));
}

void OdBagFiler::writeUInt32(int groupCode, OdUInt32 value) {
  append(OdResBuf::newRbInt32(groupCode, static_cast<OdInt32>(value)));
}

void OdBagFiler::writeInt64(int groupCode, OdInt64 value) {
  append(OdResBuf::newRbInt64(groupCode, value));
}

void OdBagFiler::writeUInt64(int groupCode, OdUInt64 value) {
  append(OdResBuf::newRbInt64(groupCode, static_cast<OdInt64>(value)));
}

void OdBagFiler::writeHandle(int groupCode, const OdDbHandle& value) {
  OdResBufPtr buffer = OdResBuf::newRb(groupCode);
  buffer->setHandle(value);
  append(buffer);
}

void OdBagFiler::writeObjectId(int groupCode, const OdDbObjectId& value) {
  append(OdResBuf::newRbObjectId(groupCode, value));
}

void OdBagFiler::writeAngle(int groupCode, double value, int /*precision*/) {
  append(OdResBuf::newRbDouble(groupCode, value));
}

void OdBagFiler::writeDouble(int groupCode, double value, int /*precision*/) {
  append(OdResBuf::newRbDouble(groupCode, value));
}

void OdBagFiler::writePoint2d(int groupCode, const OdGePoint2d& value, int /*precision*/) {
  append(OdResBuf::newRbPoint2d(groupCode, value));
}

void OdBagFiler::writeVector2d(int groupCode, const OdGeVector2d& value, int /*precision*/) {
  append(OdResBuf::newRbVector2d(groupCode, value));
}

void OdBagFiler::writePoint3d(int groupCode, const OdGePoint3d& value, int /*precision*/) {
  append(OdResBuf::newRbPoint(groupCode, value));
}

void OdBagFiler::writeVector3d(int groupCode, const OdGeVector3d& value, int /*precision*/) {
  // Vectors and scales are stored as points because their readers fetch them with getPoint3d.
  append(OdResBuf::newRbPoint(groupCode, OdGePoint3d(value.x, value.y, value.z)));
}

void OdBagFiler::writeScale3d(int groupCode, const OdGeScale3d& value, int /*precision*/) {
  append(OdResBuf::newRbPoint(groupCode, OdGePoint3d(value.sx, value.sy, value.sz)));
}

void OdBagFiler::writeBinaryChunk(int groupCode, const OdUInt8* buffer, OdUInt32 numBytes) {
  OdBinaryData bytes;
  // The bytes are copied, so the caller may reuse its buffer afterwards. With numBytes 0 the
  // buffer is not touched and an empty chunk is written.
  bytes.resize(numBytes);
  for (OdUInt32 i = 0; i < numBytes; ++i)
    bytes[i] = buffer[i];
  OdResBufPtr result = OdResBuf::newRb(groupCode);
  result->setBinaryChunk(bytes);
  append(result);
}

void OdBagFiler::writeResBuf(const OdResBuf& value) {
  // Appending a copy leaves the source buffer's own link intact, so a caller can write buffers
  // while walking another chain.
  OdResBufPtr copy = OdResBuf::newRb();
  copy->copyFrom(&value);
  append(copy);
  // With the flag cleared, a nextItem after this steps past the copy instead of handing it out.
  m_bFresh = false;
}

void OdBagFiler::dxfHookB() {
  append(OdResBuf::newRb(kExtendedData));
}

// --- an object's group list ---

namespace {

// The characters that make an application name a pattern.
bool isPattern(const OdString& name) {
  // findAnyOf gives a position, so 0, a match on the first character, counts too. Hyphen, dot and
  // comma are in the set, so a name such as A-B is handled as a pattern.
  return name.findAnyOf(u"[]*,@#~-.?`") >= 0;
}

} // namespace

// The object must not be null. Extended data has to come last, since both branches below add it at
// the end of the DXF fields.
OdResBufPtr oddbObjectToResBufChain(const OdDbObject* object, const OdString& appNamePattern) {
  const OdBagFilerPtr filer = OdBagFiler::createObject();
  // Starting with no chain makes the -1 buffer written next the head.
  filer->init(object->database(), OdDb::kAC1027, nullptr);
  filer->writeObjectId(kObjectId, object->objectId());
  OdRxClass* filingClass = object->classForFiling(object->getRxClass());
  // The 0 group is written even without a filing class, with an empty name, so the chain keeps its
  // shape.
  filer->writeString(0, filingClass ? filingClass->dxfClassName() : OdString());
  object->writeDxfFields(filer.get());

  if (appNamePattern.isEmpty())
    return filer->head();
  if (!isPattern(appNamePattern)) {
    const OdResBufPtr xdata = object->getXData(appNamePattern);
    // The -3 marker is written only when there is data to follow it.
    if (xdata) {
      filer->dxfHookB();
      // The last buffer is now the -3 marker, and the application's chain is linked on whole,
      // without copying its buffers.
      OdResBuf::lastInChain(filer->head().get())->setNext(xdata.get());
    }
    return filer->head();
  }
  bool listed = false;
  // False until the first 1001, so buffers ahead of any application name are left out.
  bool matching = false;
  for (OdResBufPtr buffer = object->getXData(); buffer; buffer = buffer->next()) {
    if (buffer->groupCode() == kAppName) {
      // The answer holds for the buffers that follow, up to the next 1001. With applications A1, B
      // and A2 and the pattern A*, the groups of A1 and A2 are copied behind a single -3, and
      // those of B are skipped.
      matching = oddbWildcardMatch(buffer->getString(), appNamePattern);
      if (matching && !listed) {
        filer->dxfHookB();
        listed = true;
      }
    }
    if (matching)
      filer->writeResBuf(*buffer);
  }
  return filer->head();
}
