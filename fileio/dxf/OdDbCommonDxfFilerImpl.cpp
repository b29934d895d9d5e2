/*
 * Answers the questions that do not depend on whether a DXF file is text or binary, and leaves the
 * reading and writing of single groups to the derived filer. Database, release and stream all come
 * from the controller, so setController has to precede any use that needs them. Reading works on
 * one current group: nextItem fetches it, a typed reader takes its value, and pushBackItem lets
 * the look-ahead tests inspect it without losing it. Object ids travel as handles and are resolved
 * through the database, with ownership groups also linking objects or queueing them for writing.
 * Text is converted by release, and damaged values are reported to the database's host.
 */
#include "fileio/dxf/OdDbCommonDxfFilerImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdString.h"

#include <array>

OD_RX_DEFINE_CLASS(OdDbCommonDxfFilerImpl, OdDbDxfFiler, nullptr)

namespace {

// The value of each byte as a hexadecimal digit (oddbHexDigitValue's), -1 for other bytes.
constexpr auto kHexDigitValues = [] {
  std::array<OdInt8, 256> values{};
  for (int byte = 0; byte < 256; ++byte) {
    // For example 'b' is 98, so it gives 98 - 97 + 10 = 11. The -1 entries let one lookup both
    // convert a digit and refuse a byte.
    values[byte] = byte >= '0' && byte <= '9'   ? OdInt8(byte - '0')
                   : byte >= 'A' && byte <= 'F' ? OdInt8(byte - 'A' + 10)
                   : byte >= 'a' && byte <= 'f' ? OdInt8(byte - 'a' + 10)
                                                : OdInt8(-1);
  }
  return values;
}();

// Only these two kinds set an owner on reading and queue a reference on writing; pointer kinds do
// neither.
bool isOwnership(OdDxfValueKind kind) {
  return kind == OdDxfValueKind::SoftOwner || kind == OdDxfValueKind::HardOwner;
}

// HandleText is left out on purpose of this list: such a group is handled as a string and never
// resolved to an object.
bool isIdKind(OdDxfValueKind kind) {
  switch (kind) {
  case OdDxfValueKind::ObjectHandle:
  case OdDxfValueKind::SoftPointer:
  case OdDxfValueKind::HardPointer:
  case OdDxfValueKind::SoftOwner:
  case OdDxfValueKind::HardOwner:
    return true;
  default:
    return false;
  }
}

} // namespace

OdDb::FilerType OdDbCommonDxfFilerImpl::filerType() const {
  return OdDb::kFileFiler;
}

OdDbDatabase* OdDbCommonDxfFilerImpl::database() const {
  return m_pController ? m_pController->database() : nullptr;
}

OdDb::DwgVersion OdDbCommonDxfFilerImpl::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  if (m_pController)
    return m_pController->dwgVersion(maintReleaseVer);
  if (maintReleaseVer)
    *maintReleaseVer = OdDb::kCurrentMaintRelease;
  return OdDb::kCurrentVersion;
}

OdDbFilerController* OdDbCommonDxfFilerImpl::controller() const {
  return m_pController;
}

void OdDbCommonDxfFilerImpl::setController(OdDbFilerController* controller) {
  m_pController = controller;
}

bool OdDbCommonDxfFilerImpl::includesDefaultValues() const {
  return false;
}

OdStreamBuf* OdDbCommonDxfFilerImpl::controllerStream() const {
  // Both a missing controller and a controller without a stream end in the same error, so callers
  // get a usable pointer or an exception.
  OdStreamBuf* stream = m_pController ? m_pController->stream() : nullptr;
  if (!stream)
    throw OdError(eInvalidFiler);
  return stream;
}

OdResBufPtr OdDbCommonDxfFilerImpl::readResBuf() {
  // The group must be fetched first, because every typed reader below takes its value from the
  // current group.
  const int code = nextItem();
  const OdResBufPtr buffer = OdResBuf::newRb(code);
  switch (oddbDxfCodeValueType(code)) {
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
  case OdDxfValueKind::HandleText:
    buffer->setString(readStringValue());
    break;
  case OdDxfValueKind::Boolean:
    buffer->setBool(readBool());
    break;
  case OdDxfValueKind::Int8:
    buffer->setInt8(readInt8());
    break;
  case OdDxfValueKind::Int16:
    buffer->setInt16(readInt16());
    break;
  case OdDxfValueKind::Int32:
    buffer->setInt32(readInt32());
    break;
  case OdDxfValueKind::Int64:
    buffer->setInt64(readInt64());
    break;
  case OdDxfValueKind::Real:
    buffer->setDouble(readDouble());
    break;
  case OdDxfValueKind::Angle:
    buffer->setDouble(readAngle());
    break;
  case OdDxfValueKind::Point: {
    OdGePoint3d point(0.0, 0.0, 0.0);
    // This can consume more than one group, since a filer may have to gather the coordinates from
    // the groups that follow.
    readPoint3d(point);
    buffer->setPoint3d(point);
    break;
  }
  case OdDxfValueKind::Binary: {
    OdBinaryData bytes;
    readBinaryChunk(bytes);
    buffer->setBinaryChunk(bytes);
    break;
  }
  case OdDxfValueKind::ObjectHandle:
  case OdDxfValueKind::SoftPointer:
  case OdDxfValueKind::HardPointer:
  case OdDxfValueKind::SoftOwner:
  case OdDxfValueKind::HardOwner:
    // The id codes of the engine's own buffers keep the id; every other keeps the handle.
    buffer->setObjectId(readObjectId());
    break;
  // The buffer then carries its group code alone.
  case OdDxfValueKind::NoValue:
    break;
  }
  return buffer;
}

void OdDbCommonDxfFilerImpl::writeResBuf(const OdResBuf& value) {
  // Kinds that are not ids go to the base class. Of the id kinds, -1, -2 and 5006 hold an id in
  // the buffer itself, while the others hold a handle that must be looked up in the database;
  // without a database they are written from a null id.
  const int code = value.groupCode();
  if (!isIdKind(oddbDxfCodeValueType(code))) {
    OdDbDxfFiler::writeResBuf(value);
    return;
  }
  OdDbDatabase* db = database();
  if (code == -1 || code == -2 || code == 5006)
    writeObjectId(code, value.storedObjectId());
  else
    writeObjectId(code, db ? db->getObjectIdByHandle(value.getHandle()) : OdDbObjectId());
}

void OdDbCommonDxfFilerImpl::reportBadValue(const char* text, std::size_t length,
                                            const char16_t* what, const char16_t* done) const {
  OdDbDatabase* db = database();
  OdDbHostAppServices* host = db ? db->appServices() : nullptr;
  if (!host)
    return;
  // The start of the value, its bytes as they are (a damaged value may be any length).
  constexpr std::size_t kShown = 40;
  // Bytes of 0x80 and above become '?', because the code page of a damaged value cannot be relied
  // on. A value of 45 bytes shows its first 40 and then "...".
  OdString shown;
  for (std::size_t i = 0; i < length && i < kShown; ++i)
    shown += OdChar(static_cast<unsigned char>(text[i]) < 0x80 ? text[i] : '?');
  if (length > kShown)
    shown += u"...";
  OdString message;
  message.format(u"%ls: group %d holds \"%ls\", %ls: %ls", valuePlace().wideChars(),
                 currentGroupCode(), shown.wideChars(), what, done);
  host->warning(message);
}

OdDbHandle OdDbCommonDxfFilerImpl::checkedHandle(const char* text, const char* end,
                                                 bool leadingBlanks, bool* valid) const {
  // Only blanks in front are skipped, and only on request; a blank after the digits makes the
  // value no handle. The original start is kept in text, so a report shows the value with its
  // blanks.
  const char* start = text;
  while (leadingBlanks && start != end && (*start == ' ' || *start == '\t'))
    ++start;
  OdUInt64 value = 0;
  // Sixteen digits of four bits fill the 64-bit value exactly, so the shift below cannot lose any.
  // Leading zeros count as digits too. An empty range passes and gives handle 0.
  bool hex = end - start <= 16;
  for (const char* c = start; hex && c != end; ++c) {
    // The cast to unsigned char keeps bytes above 0x7F from becoming negative indexes.
    const OdInt32 digit = kHexDigitValues[static_cast<unsigned char>(*c)];
    hex = digit >= 0;
    // "1F" runs 0, then 1, then 1 * 16 + 15 = 31. A bad digit adds 0 here and ends the loop, and
    // the partial value is not returned.
    value = (value << 4) | static_cast<OdUInt64>(digit < 0 ? 0 : digit);
  }
  if (valid)
    *valid = hex;
  if (hex)
    return OdDbHandle(value);
  // A caller that passed valid learns of the failure there, so the host is not told as well.
  if (!valid)
    reportBadValue(text, std::size_t(end - text), u"no handle", u"dropped");
  return OdDbHandle();
}

OdDbObjectId OdDbCommonDxfFilerImpl::readObjectId() {
  const OdDbHandle handle = readObjectHandle();
  OdDbDatabase* db = database();
  if (handle.isNull() || !db)
    return OdDbObjectId();
  // Creating the missing entry lets a group refer to an object that comes later in the file.
  const OdDbObjectId id = db->getObjectIdByHandle(handle, /*createIfNotFound=*/true);
  if (m_pController && isOwnership(oddbDxfCodeValueType(currentGroupCode()))) {
    const OdDbObjectId current = m_pController->dxfLoaderObjectId();
    // The object being read becomes the owner only where none is set, so an earlier owner stays.
    // The test above keeps an object from owning itself.
    if (!current.isNull() && current != id)
      id.stub()->setOwnerIfNone(current);
  }
  return id;
}

void OdDbCommonDxfFilerImpl::writeObjectId(int groupCode, const OdDbObjectId& value) {
  // This returns before the reference is queued, so an erased object is not pulled into the output
  // through its owner.
  if (value.isErased()) {
    writeHandle(groupCode, OdDbHandle());
    return;
  }
  writeHandle(groupCode, value.getHandle());
  const OdDxfValueKind kind = oddbDxfCodeValueType(groupCode);
  // A DXF loader is a controller as well but reads, so it is excluded from receiving references.
  if (m_pController && isOwnership(kind) && OdDbDxfLoader::cast(m_pController).isNull())
    m_pController->addReference(value, kind == OdDxfValueKind::HardOwner ? OdDb::kHardOwnershipRef
                                                                         : OdDb::kSoftOwnershipRef);
}

int OdDbCommonDxfFilerImpl::peekGroupCode() {
  // The pushed-back group stays current, so its code and value can still be examined, and repeated
  // peeks see the same group.
  const int code = nextItem();
  pushBackItem();
  return code;
}

bool OdDbCommonDxfFilerImpl::atEndOfObject() {
  return peekGroupCode() == 0;
}

bool OdDbCommonDxfFilerImpl::atSubclassDataEnd() {
  const int code = peekGroupCode();
  return code == 0 || code == 100 || code == 1001;
}

bool OdDbCommonDxfFilerImpl::atExtendedData() {
  return peekGroupCode() == 1001;
}

bool OdDbCommonDxfFilerImpl::atSubclassData(const OdString& subClassName) {
  if (peekGroupCode() != 100)
    return false;
  // The value is compared while the group is still pending, so a mismatch leaves the marker for
  // the next question.
  if (!valueEquals(subClassName)) {
    // A reader may ask for one of several markers; one that no reader takes is stray.
    if (!m_strayNoted) {
      // Only the first mismatch is kept. With "AcDbLine" in the file, asking for "AcDbArc" notes
      // it, and asking for "AcDbLine" afterwards drops the note and takes the group. The mark and
      // name are copied now because the current group will have moved on when the text is wanted.
      m_strayNoted = true;
      m_strayMark = valueMark();
      m_strayName = readStringValue();
      m_strayWanted = subClassName;
    }
    return false;
  }
  dropStrayMarker();
  nextItem();
  return true;
}

const OdString& OdDbCommonDxfFilerImpl::strayMarker() const {
  // The text is built on the first request and cached; dropping the note empties the cache, so a
  // later marker gets a text of its own.
  if (m_strayNoted && m_strayMarker.isEmpty())
    m_strayMarker.format(u"%ls: group 100 holds \"%ls\", not \"%ls\"",
                         placeOf(m_strayMark).wideChars(), m_strayName.wideChars(),
                         m_strayWanted.wideChars());
  return m_strayMarker;
}

bool OdDbCommonDxfFilerImpl::valueNamesRecord() {
  const OdString value = readStringValue();
  return oddbDxfNamesRecord(value.wideChars(), static_cast<std::size_t>(value.length()));
}

bool OdDbCommonDxfFilerImpl::valueEquals(const OdString& text) {
  return readStringValue() == text;
}

int OdDbCommonDxfFilerImpl::precision() const {
  return -1;
}

void OdDbCommonDxfFilerImpl::setPrecision(int) {}

void OdDbCommonDxfFilerImpl::restorePoint(OdUInt64& position, OdUInt64& line) {
  // Position and line belong together: restoring one without the other would make later reports
  // name the wrong line.
  position = tell();
  line = lineNumber();
}

void OdDbCommonDxfFilerImpl::restore(OdUInt64 position, OdUInt64 line) {
  seek(static_cast<OdInt64>(position), OdDb::kSeekFromStart);
  setLineNumber(line);
}

// ---------------------------------------------------------------------------------------------
// Text of the file

namespace {

// Releases from which text is UTF-8.
constexpr OdInt32 kFirstUtf8Version = 26;

} // namespace

bool OdDbCommonDxfFilerImpl::textIsUtf8() const {
  // Release 25 still uses the code page, release 26 is UTF-8. Without a controller the current
  // release decides.
  return dwgVersion() >= kFirstUtf8Version;
}

OdInt32 OdDbCommonDxfFilerImpl::textCodePage() const {
  return oddbDrawingCodePage(database());
}

void OdDbCommonDxfFilerImpl::decodeText(const char* bytes, std::size_t length,
                                        std::vector<OdChar>& wide) const {
  const bool utf8 = textIsUtf8();
  const auto* units = reinterpret_cast<const unsigned char*>(bytes);
  // Plain ASCII is widened unit by unit without a converter. A zero byte, a byte of 0x80 or more,
  // or a backslash in narrow text sends the whole value to the converter. Empty input counts as
  // plain and leaves wide empty.
  bool plain = true;
  for (std::size_t i = 0; i < length && plain; ++i)
    plain = units[i] < 0x80 && (utf8 || units[i] != '\\') && units[i] != 0;
  if (plain) {
    wide.resize(length);
    for (std::size_t i = 0; i < length; ++i)
      wide[i] = static_cast<OdChar>(units[i]);
    return;
  }
  OdWideCharArray converted;
  if (utf8)
    odrxUtf8ToWide(bytes, static_cast<OdInt32>(length), converted);
  else
    odrxNarrowToWide(static_cast<OdCodePageIndex>(textCodePage()), bytes,
                     static_cast<OdInt32>(length), converted);
  // The converters append a terminator.
  const std::size_t count = converted.isEmpty() ? 0 : converted.length() - 1;
  // The terminator is left off, so wide holds exactly the value's units and its size is the
  // length: 5 converted units give 4.
  wide.assign(converted.begin(), converted.begin() + count);
}

void OdDbCommonDxfFilerImpl::noteTextCut() const {
  OdDbDatabase* db = database();
  // The handle is known only once group 5 or 105 of the record has been written; a text cut before
  // that goes unnoted.
  if (!db || m_recordHandle == 0)
    return;
  // The object may fail to open, and then nothing is noted.
  if (const OdDbObjectPtr object =
          db->getObjectIdByHandle(OdDbHandle(m_recordHandle)).openObjectOrNull())
    oddbNoteCutAtNul(object.get());
}

void OdDbCommonDxfFilerImpl::encodeText(const OdString& text, OdAnsiCharArray& bytes) const {
  if (textIsUtf8())
    odrxWideToUtf8(text.wideChars(), text.length(), bytes);
  else
    odrxWideToNarrow(static_cast<OdCodePageIndex>(textCodePage()), text.wideChars(), text.length(),
                     bytes);
}
