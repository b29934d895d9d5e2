/*
 * Keeps one typed value in eight raw bytes and lets the group code alone decide what those bytes
 * are. Tables built at compile time map a code to its kind, which most getters and setters check,
 * and to its storage, which steers construction, release, copying and comparison. Colors and
 * points live on the heap behind an owned pointer in those bytes. The code must therefore be set
 * before the value, and setGroupCode is the one place where one storage is exchanged for another.
 * Buffers also link into chains through a counted next pointer, which the chain functions and the
 * destructor follow in loops.
 */
#include "database/core/values/OdResBuf.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdDxfCodeKindTable.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <array>
#include <cmath>
#include <cstring>
#include <new>

OD_RX_DEFINE_CLASS(OdResBuf, OdRxObject, OdResBuf::pseudoConstructor)

// How a code's value is kept in the 8 value bytes.
enum class OdResBuf::Storage : OdUInt8 {
  Plain,    // 8 bytes, both words 0 when made
  Id,       // an OdDbObjectId (-2, -1, 5006)
  RxObject, // a counted object pointer (5007, 5023)
  Color,    // a pointer to an owned OdCmColor (5011)
  String,   // an OdString (the text kinds)
  Point,    // a pointer to an owned OdGePoint3d (the point kind)
  Binary    // an OdBinaryData (the binary kind)
};

namespace {

constexpr int kRtEntityName = -1;
constexpr int kRtBlockEntityName = -2;
constexpr int kRtObjectId = 5006;
constexpr int kRtSelectionSet = 5007;
constexpr int kRtColor = 5011;
constexpr int kRtResBuf = 5023;
// Absolute, not relative, so it stops mattering for large values: near 1e7 neighbouring doubles
// are already about 1.9e-9 apart, and equality there means exact equality.
constexpr double kRealTolerance = 1e-10;

bool isIdCode(int code) {
  return code == kRtEntityName || code == kRtBlockEntityName || code == kRtObjectId;
}

// These are the four kinds to which buildTraits gives string storage. The two lists must agree,
// because getString and setString treat the value bytes as an OdString on this answer alone.
bool isTextKind(OdDxfValueKind kind) {
  return kind == OdDxfValueKind::SymbolName || kind == OdDxfValueKind::Text ||
         kind == OdDxfValueKind::LayerName || kind == OdDxfValueKind::HandleText;
}

// A range test, so it depends on the order of the enumerators: a kind inserted between
// ObjectHandle and HardOwner would be taken for a handle.
bool isHandleKind(OdDxfValueKind kind) {
  return kind >= OdDxfValueKind::ObjectHandle && kind <= OdDxfValueKind::HardOwner;
}

// 8-bit values count as 16-bit ones because setInt8 stores them widened, so one 16-bit read serves
// both kinds.
bool isInt16Kind(OdDxfValueKind kind) {
  return kind == OdDxfValueKind::Int8 || kind == OdDxfValueKind::Int16;
}

bool isRealKind(OdDxfValueKind kind) {
  return kind == OdDxfValueKind::Real || kind == OdDxfValueKind::Angle;
}

// 5000 and the engine codes that never carry a value.
bool isValuelessCode(int code) {
  // Asked only once the kind is known to be NoValue: copyFrom and isEqualTo accept these codes as
  // empty and throw for the others.
  return code == OdResBuf::kRtNone || code == 5014 || (code >= 5016 && code <= 5019) ||
         code == 5021;
}

[[noreturn]] void throwInvalidResBuf() {
  throw OdError_InvalidResBuf();
}

[[noreturn]] void throwInvalidGroupCode() {
  throw OdError(eInvalidGroupCode);
}

// A code's value kind (oddbDxfCodeValueType's) and storage (OdResBuf::Storage's value), found
// by one look-up: a buffer asks for them at each change, read and release of its value.
struct ResBufCodeTraits {
  OdDxfValueKind kind = OdDxfValueKind::NoValue;
  // 0 is kStorePlain, so a code that matches no rule in buildTraits needs no assignment.
  OdUInt8 storage = 0;
};

// The engine codes' table reaches past the codes with kinds, to the codes of a storage of their
// own.
constexpr int kCodeEngineLast = kRtResBuf;

// OdResBuf::Storage's values, in its order.
enum ResBufStorageValue : OdUInt8 {
  // OdResBuf::Storage is private, so the free functions here cannot name it and use these numbers
  // instead; storageOf checks that the two lists agree.
  kStorePlain,
  kStoreId,
  kStoreRxObject,
  kStoreColor,
  kStoreString,
  kStorePoint,
  kStoreBinary
};

// Fills one table for a closed range of codes, with each code in slot code - First: were First
// 5000, code 5011 would sit in slot 11.
template <int First, int Last>
constexpr std::array<ResBufCodeTraits, Last - First + 1> buildTraits() {
  std::array<ResBufCodeTraits, Last - First + 1> table{};
  constexpr auto kinds = oddbDxfKindTable<First, Last>();
  for (int code = First; code <= Last; ++code) {
    ResBufCodeTraits& traits = table[code - First];
    const OdDxfValueKind kind = kinds[code - First];
    traits.kind = kind;
    // Codes are tested before kinds, so an engine code gets its own storage whatever kind the
    // look-up reports for it.
    if (code == kRtEntityName || code == kRtBlockEntityName || code == kRtObjectId)
      traits.storage = kStoreId;
    else if (code == kRtSelectionSet || code == kRtResBuf)
      traits.storage = kStoreRxObject;
    else if (code == kRtColor)
      traits.storage = kStoreColor;
    else if (kind == OdDxfValueKind::SymbolName || kind == OdDxfValueKind::Text ||
             kind == OdDxfValueKind::LayerName || kind == OdDxfValueKind::HandleText)
      traits.storage = kStoreString;
    else if (kind == OdDxfValueKind::Point)
      traits.storage = kStorePoint;
    else if (kind == OdDxfValueKind::Binary)
      traits.storage = kStoreBinary;
  }
  return table;
}

constexpr auto kLowTraits = buildTraits<kOdDxfKindLowFirst, kOdDxfKindLowLast>();
constexpr auto kXDataTraits = buildTraits<kOdDxfKindXDataFirst, kOdDxfKindXDataLast>();
constexpr auto kEngineTraits = buildTraits<kOdDxfKindEngineFirst, kCodeEngineLast>();

inline ResBufCodeTraits traitsOf(int code) {
  if (code >= kOdDxfKindLowFirst && code <= kOdDxfKindLowLast)
    return kLowTraits[code - kOdDxfKindLowFirst];
  if (code >= kOdDxfKindEngineFirst && code <= kCodeEngineLast)
    return kEngineTraits[code - kOdDxfKindEngineFirst];
  if (code >= kOdDxfKindXDataFirst && code <= kOdDxfKindXDataLast)
    return kXDataTraits[code - kOdDxfKindXDataFirst];
  // A code outside the three ranges gets NoValue and plain storage: nothing is built or released
  // for it, and the accessors that test the kind reject it.
  return ResBufCodeTraits();
}

// oddbDxfCodeValueType without the call.
inline OdDxfValueKind kindOf(int code) {
  return traitsOf(code).kind;
}

} // namespace

OdResBuf::Storage OdResBuf::storageOf(int groupCode) {
  // The tables keep the storage as a bare number that is cast back below. Reordering either enum
  // alone must stop the build, or values would be released as the wrong type.
  static_assert(static_cast<OdUInt8>(Storage::Plain) == kStorePlain &&
                static_cast<OdUInt8>(Storage::Id) == kStoreId &&
                static_cast<OdUInt8>(Storage::RxObject) == kStoreRxObject &&
                static_cast<OdUInt8>(Storage::Color) == kStoreColor &&
                static_cast<OdUInt8>(Storage::String) == kStoreString &&
                static_cast<OdUInt8>(Storage::Point) == kStorePoint &&
                static_cast<OdUInt8>(Storage::Binary) == kStoreBinary);
  return static_cast<Storage>(traitsOf(groupCode).storage);
}

OdResBuf::OdResBuf() noexcept {
  // Code 5000 has plain storage, whose empty value is zero bytes, so constructValue is not needed
  // here.
  std::memset(m_value, 0, sizeof(m_value));
}

OdRxObjectPtr OdResBuf::pseudoConstructor() {
  return OdRxObjectImpl<OdResBuf>::createObject();
}

// Expects bytes that hold no live value, since it overwrites them without releasing anything;
// setGroupCode calls destroyValue first. Ids, object pointers, strings and binary arrays are built
// in place inside m_value, while a color or a point is allocated and only its pointer is kept
// there.
void OdResBuf::constructValue(Storage storage) {
  std::memset(m_value, 0, sizeof(m_value));
  switch (storage) {
  case Storage::Plain:
    return;
  case Storage::Id:
    new (m_value) OdDbObjectId();
    return;
  case Storage::RxObject:
    new (m_value) OdRxObjectPtr();
    return;
  case Storage::Color:
    valueAs<OdCmColor*>() = new OdCmColor();
    return;
  case Storage::String:
    new (m_value) OdString();
    return;
  case Storage::Point:
    valueAs<OdGePoint3d*>() = new OdGePoint3d(0.0, 0.0, 0.0);
    return;
  case Storage::Binary:
    new (m_value) OdBinaryData();
    return;
  }
}

void OdResBuf::destroyValue(Storage storage) noexcept {
  switch (storage) {
  case Storage::Plain:
  // No destructor runs for an id, so this relies on OdDbObjectId having nothing to release.
  case Storage::Id:
    break;
  case Storage::RxObject:
    valueAs<OdRxObjectPtr>().~OdRxObjectPtr();
    break;
  case Storage::Color:
    delete valueAs<OdCmColor*>();
    break;
  case Storage::String:
    valueAs<OdString>().~OdString();
    break;
  case Storage::Point:
    delete valueAs<OdGePoint3d*>();
    break;
  case Storage::Binary:
    valueAs<OdBinaryData>().~OdBinaryData();
    break;
  }
  // Clears the dead pointer or object bytes, so the buffer can pass for an empty plain one until
  // constructValue runs.
  std::memset(m_value, 0, sizeof(m_value));
}

OdResBuf::~OdResBuf() {
  // A nested chain of code 5023 is released here through its counted pointer. If this was its last
  // holder, its destructor runs inside this one, so deep nesting uses the stack although long
  // chains do not.
  destroyValue(storageOf(m_groupCode));
  // A chain may be very long: release it by walking, not by recursion. Each buffer that only
  // the walk holds dies with its next buffer still held here, so its own destructor stops at once.
  OdResBufPtr current = m_pNext;
  // Until this call both current and m_pNext count the next buffer. Without it the count would be
  // at least 2 and the loop would never start.
  m_pNext.release();
  // A count above 1 means that something else holds the buffer, so the walk stops and the rest of
  // the chain lives on with that holder. With A, B, C, D and C also held outside, destroying A
  // frees B and leaves C and D linked.
  while (!current.isNull() && current->getReferenceCount() == 1) {
    // Taken before current is reassigned, because that assignment destroys the buffer and its
    // m_pNext with it.
    OdResBufPtr following = current->m_pNext;
    current = following;
  }
}

void OdResBuf::setGroupCode(int groupCode) {
  const Storage oldStorage = storageOf(m_groupCode);
  const Storage newStorage = storageOf(groupCode);
  // Kinds that share a storage keep the old bytes unconverted. An integer 1 seen through a real
  // code afterwards is not 1.0 but whatever double those bytes spell, so set the value again after
  // changing the kind.
  if (oldStorage != newStorage) {
    destroyValue(oldStorage);
    // A failed allocation leaves a valid empty buffer of code 5000.
    m_groupCode = kRtNone;
    constructValue(newStorage);
  }
  // Reached only when the new storage is ready, so the code and the bytes agree on every way out.
  m_groupCode = groupCode;
}

// ---------------------------------------------------------------------------------------------
// Creation

OdResBufPtr OdResBuf::newRb(int groupCode) {
  OdResBufPtr buffer = createObject();
  // The code comes first in each factory, because it builds the storage that the typed setter then
  // checks and writes to.
  buffer->setGroupCode(groupCode);
  return buffer;
}

OdResBufPtr OdResBuf::newRbBool(int groupCode, bool value) {
  OdResBufPtr buffer = newRb(groupCode);
  buffer->setBool(value);
  return buffer;
}

OdResBufPtr OdResBuf::newRbInt8(int groupCode, OdInt8 value) {
  OdResBufPtr buffer = newRb(groupCode);
  buffer->setInt8(value);
  return buffer;
}

OdResBufPtr OdResBuf::newRbInt16(int groupCode, OdInt16 value) {
  OdResBufPtr buffer = newRb(groupCode);
  buffer->setInt16(value);
  return buffer;
}

OdResBufPtr OdResBuf::newRbInt32(int groupCode, OdInt32 value) {
  OdResBufPtr buffer = newRb(groupCode);
  buffer->setInt32(value);
  return buffer;
}

OdResBufPtr OdResBuf::newRbInt64(int groupCode, OdInt64 value) {
  OdResBufPtr buffer = newRb(groupCode);
  buffer->setInt64(value);
  return buffer;
}

OdResBufPtr OdResBuf::newRbDouble(int groupCode, double value) {
  OdResBufPtr buffer = newRb(groupCode);
  buffer->setDouble(value);
  return buffer;
}

OdResBufPtr OdResBuf::newRbPoint(int groupCode, const OdGePoint3d& value) {
  OdResBufPtr buffer = newRb(groupCode);
  buffer->setPoint3d(value);
  return buffer;
}

OdResBufPtr OdResBuf::newRbPoint2d(int groupCode, const OdGePoint2d& value) {
  OdResBufPtr buffer = newRb(groupCode);
  // z stays 0: the new point starts at the origin and setPoint2d leaves z alone.
  buffer->setPoint2d(value);
  return buffer;
}

OdResBufPtr OdResBuf::newRbVector2d(int groupCode, const OdGeVector2d& value) {
  OdResBufPtr buffer = newRb(groupCode);
  buffer->setVector2d(value);
  return buffer;
}

OdResBufPtr OdResBuf::newRbVector3d(int groupCode, const OdGeVector3d& value) {
  OdResBufPtr buffer = newRb(groupCode);
  buffer->setVector3d(value);
  return buffer;
}

OdResBufPtr OdResBuf::newRbObjectId(int groupCode, const OdDbObjectId& value) {
  OdResBufPtr buffer = newRb(groupCode);
  buffer->setObjectId(value);
  return buffer;
}

OdResBufPtr OdResBuf::newRbFromOdString(int groupCode, const OdString& value) {
  OdResBufPtr buffer = newRb(groupCode);
  buffer->setString(value);
  return buffer;
}

OdResBufPtr OdResBuf::newRbFromWideChars(int groupCode, const OdChar* value) {
  return newRbFromOdString(groupCode, OdString(value));
}

// ---------------------------------------------------------------------------------------------
// Values. The plain bytes are read and written through memcpy: a boolean is the first byte, 8-
// and 16-bit integers the first 16 bits, 32-bit integers the first 32, the rest all 8 bytes.

namespace {

// Copying into a real T avoids reading the byte array through a pointer to another type, which the
// language's aliasing rules do not allow.
template <class T>
T readPlain(const unsigned char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

// Bytes past sizeof(T) keep what they held, so a value must be read at the width it was written.
// After a 16-bit -1 is written over zero bytes, a 32-bit read on a little-endian machine gives
// 65535.
template <class T>
void writePlain(unsigned char* bytes, T value) {
  std::memcpy(bytes, &value, sizeof(T));
}

} // namespace

OdString OdResBuf::getString() const {
  if (!isTextKind(kindOf(m_groupCode)))
    throwInvalidResBuf();
  return valueAs<OdString>();
}

void OdResBuf::setString(const OdString& value) {
  if (!isTextKind(kindOf(m_groupCode)))
    throwInvalidResBuf();
  valueAs<OdString>() = value;
}

bool OdResBuf::getBool() const {
  switch (kindOf(m_groupCode)) {
  case OdDxfValueKind::Boolean:
    return m_value[0] != 0;
  case OdDxfValueKind::Int16:
    // All 16 bits are tested, so 256, whose low byte is 0, still reads as true. setBool has no
    // such case: it takes boolean codes only.
    return readPlain<OdInt16>(m_value) != 0;
  default:
    throwInvalidResBuf();
  }
}

void OdResBuf::setBool(bool value) {
  if (kindOf(m_groupCode) != OdDxfValueKind::Boolean)
    throwInvalidResBuf();
  m_value[0] = value ? 1 : 0;
}

OdInt8 OdResBuf::getInt8() const {
  if (!isInt16Kind(kindOf(m_groupCode)))
    throwInvalidResBuf();
  // 16-bit codes are accepted too, and their value is cut to the low 8 bits: 300 comes back as 44.
  return OdInt8(readPlain<OdInt16>(m_value));
}

void OdResBuf::setInt8(OdInt8 value) {
  if (kindOf(m_groupCode) != OdDxfValueKind::Int8)
    throwInvalidResBuf();
  // Widening carries the sign, which lets the wider getters read an 8-bit code: -1 is stored as
  // 0xFFFF and reads as -1 from getInt16, getInt32 and getInt64.
  writePlain<OdInt16>(m_value, OdInt16(value));
}

OdInt16 OdResBuf::getInt16() const {
  if (!isInt16Kind(kindOf(m_groupCode)))
    throwInvalidResBuf();
  return readPlain<OdInt16>(m_value);
}

void OdResBuf::setInt16(OdInt16 value) {
  if (kindOf(m_groupCode) != OdDxfValueKind::Int16)
    throwInvalidResBuf();
  writePlain<OdInt16>(m_value, value);
}

OdInt32 OdResBuf::getInt32() const {
  const OdDxfValueKind kind = kindOf(m_groupCode);
  // Narrower values are widened with their sign, but a 64-bit code throws rather than lose its
  // upper half.
  if (isInt16Kind(kind))
    return readPlain<OdInt16>(m_value);
  if (kind == OdDxfValueKind::Int32)
    return readPlain<OdInt32>(m_value);
  throwInvalidResBuf();
}

void OdResBuf::setInt32(OdInt32 value) {
  if (kindOf(m_groupCode) != OdDxfValueKind::Int32)
    throwInvalidResBuf();
  writePlain<OdInt32>(m_value, value);
}

OdInt64 OdResBuf::getInt64() const {
  const OdDxfValueKind kind = kindOf(m_groupCode);
  // Each kind is read at the width its setter wrote and widened only afterwards, since the
  // remaining bytes are not part of the value.
  if (isInt16Kind(kind))
    return readPlain<OdInt16>(m_value);
  if (kind == OdDxfValueKind::Int32)
    return readPlain<OdInt32>(m_value);
  if (kind == OdDxfValueKind::Int64)
    return readPlain<OdInt64>(m_value);
  throwInvalidResBuf();
}

void OdResBuf::setInt64(OdInt64 value) {
  if (kindOf(m_groupCode) != OdDxfValueKind::Int64)
    throwInvalidResBuf();
  writePlain<OdInt64>(m_value, value);
}

double OdResBuf::getDouble() const {
  if (!isRealKind(kindOf(m_groupCode)))
    throwInvalidResBuf();
  return readPlain<double>(m_value);
}

void OdResBuf::setDouble(double value) {
  if (!isRealKind(kindOf(m_groupCode)))
    throwInvalidResBuf();
  // Angles take the same path as other reals and are kept as given, without unit conversion or
  // wrapping to one turn.
  writePlain<double>(m_value, value);
}

// The reference leads to the point this buffer owns, and it dangles once the code moves to another
// storage or the buffer dies. The references from getBinaryChunk and storedObjectId, which point
// into m_value, have the same limit.
const OdGePoint3d& OdResBuf::getPoint3d() const {
  if (kindOf(m_groupCode) != OdDxfValueKind::Point)
    throwInvalidGroupCode();
  return *valueAs<OdGePoint3d*>();
}

void OdResBuf::setPoint3d(const OdGePoint3d& value) {
  if (kindOf(m_groupCode) != OdDxfValueKind::Point)
    throwInvalidResBuf();
  *valueAs<OdGePoint3d*>() = value;
}

void OdResBuf::setVector3d(const OdGeVector3d& value) {
  setPoint3d(OdGePoint3d(value.x, value.y, value.z));
}

void OdResBuf::setPoint2d(const OdGePoint2d& value) {
  if (kindOf(m_groupCode) != OdDxfValueKind::Point)
    throwInvalidResBuf();
  OdGePoint3d& stored = *valueAs<OdGePoint3d*>();
  stored.x = value.x;
  stored.y = value.y;
}

void OdResBuf::setVector2d(const OdGeVector2d& value) {
  setPoint2d(OdGePoint2d(value.x, value.y));
}

const OdBinaryData& OdResBuf::getBinaryChunk() const {
  if (kindOf(m_groupCode) != OdDxfValueKind::Binary)
    throwInvalidGroupCode();
  return valueAs<OdBinaryData>();
}

void OdResBuf::setBinaryChunk(const OdBinaryData& value) {
  if (kindOf(m_groupCode) != OdDxfValueKind::Binary)
    throwInvalidResBuf();
  valueAs<OdBinaryData>() = value;
}

OdDbHandle OdResBuf::getHandle() const {
  const OdDxfValueKind kind = kindOf(m_groupCode);
  // Text codes are parsed here although setHandle refuses to write them. SymbolName codes hold a
  // string as well, but both methods reject them.
  if (kind == OdDxfValueKind::Text || kind == OdDxfValueKind::LayerName ||
      kind == OdDxfValueKind::HandleText)
    return OdDbHandle::parseHex(valueAs<OdString>().wideChars());
  // The id codes keep an id, whose bytes are no handle.
  if (isHandleKind(kind) && !isIdCode(m_groupCode))
    return OdDbHandle(readPlain<OdUInt64>(m_value));
  throwInvalidResBuf();
}

void OdResBuf::setHandle(const OdDbHandle& value) {
  const OdDxfValueKind kind = kindOf(m_groupCode);
  if (kind == OdDxfValueKind::LayerName || kind == OdDxfValueKind::HandleText) {
    valueAs<OdString>() = value.toHexString();
    return;
  }
  if (isHandleKind(kind) && !isIdCode(m_groupCode)) {
    writePlain<OdUInt64>(m_value, OdUInt64(value));
    return;
  }
  throwInvalidResBuf();
}

const OdDbObjectId& OdResBuf::storedObjectId() const {
  if (!isIdCode(m_groupCode))
    throwInvalidResBuf();
  return valueAs<OdDbObjectId>();
}

OdDbObjectId& OdResBuf::storedObjectId() {
  if (!isIdCode(m_groupCode))
    throwInvalidResBuf();
  return valueAs<OdDbObjectId>();
}

void OdResBuf::setObjectId(const OdDbObjectId& value) {
  if (isIdCode(m_groupCode)) {
    valueAs<OdDbObjectId>() = value;
    return;
  }
  // LayerName and handle-text codes thus receive hexadecimal text and handle codes the 64-bit
  // value; for other codes setHandle throws.
  setHandle(value.getHandle());
}

OdCmColor* OdResBuf::getColor() const {
  if (m_groupCode != kRtColor)
    throwInvalidResBuf();
  // This is the buffer's own color, writable even through a const buffer. Callers must not delete
  // it, since destroyValue does.
  return valueAs<OdCmColor*>();
}

void OdResBuf::setColor(const OdCmColor& value) {
  if (m_groupCode != kRtColor)
    throwInvalidResBuf();
  *valueAs<OdCmColor*>() = value;
}

OdRxObjectPtr OdResBuf::getSelectionSet() const {
  if (m_groupCode != kRtSelectionSet)
    throwInvalidResBuf();
  return valueAs<OdRxObjectPtr>();
}

void OdResBuf::setSelectionSet(OdRxObject* value) {
  if (m_groupCode != kRtSelectionSet)
    throwInvalidResBuf();
  OdRxObjectPtr& stored = valueAs<OdRxObjectPtr>();
  // Storing the object already held is skipped, which leaves its reference count alone.
  if (stored.get() != value)
    stored = value;
}

OdResBufPtr OdResBuf::getResBuf() const {
  if (m_groupCode != kRtResBuf)
    throwInvalidResBuf();
  const OdRxObjectPtr& stored = valueAs<OdRxObjectPtr>();
  if (stored.isNull())
    return OdResBufPtr();
  // Codes 5007 and 5023 share one storage, so a change from one to the other keeps the stored
  // object, which then need not be a buffer. Hence the check on reading.
  const auto* nested = dynamic_cast<const OdResBuf*>(stored.get());
  if (!nested)
    throw OdError_NotThatKindOfClass(stored->getRxClass(), classDescriptor());
  return OdResBufPtr(const_cast<OdResBuf*>(nested));
}

void OdResBuf::setResBuf(OdResBuf* value) {
  if (m_groupCode != kRtResBuf)
    throwInvalidResBuf();
  OdRxObjectPtr& stored = valueAs<OdRxObjectPtr>();
  if (stored.get() != value)
    stored = value;
}

// ---------------------------------------------------------------------------------------------
// Chains

OdResBufPtr OdResBuf::next() const {
  return m_pNext;
}

// Replacing the link releases the former tail unless something else holds it, so keep a pointer to
// a tail that is still needed. Links are counted, and a chain closed into a ring would keep itself
// alive and make lastInChain loop forever.
OdResBufPtr OdResBuf::setNext(OdResBuf* next) {
  m_pNext = next;
  return m_pNext;
}

OdResBufPtr OdResBuf::lastInChain(OdResBuf* chain) {
  if (!chain)
    throw OdError(eNullObjectPointer);
  OdResBuf* last = chain;
  while (!last->m_pNext.isNull())
    last = last->m_pNext.get();
  return OdResBufPtr(last);
}

// Called on A of the chain A, B with the chain X, Y, it leaves A, X, Y, B and returns X. A null
// chain throws in lastInChain before any link changes. The chain must not contain this buffer, or
// the splice would close a ring.
OdResBufPtr OdResBuf::appendToChain(OdResBuf* chain) {
  OdResBufPtr head(chain);
  OdResBufPtr last = lastInChain(chain);
  // The old tail is hooked behind the chain before m_pNext changes. In the opposite order the tail
  // would lose this link and last would point back to the head.
  last->m_pNext = m_pNext;
  m_pNext = head;
  return head;
}

bool OdResBuf::findCodeWithString(OdResBuf* chain, int groupCode, const OdString& value,
                                  OdResBufPtr& found, OdResBufPtr& previous) {
  OdResBuf* before = nullptr;
  for (OdResBuf* buffer = chain; buffer; buffer = buffer->m_pNext.get()) {
    // The string is compared last because the value bytes are an OdString only for a text code.
    // Searching for a code of another kind therefore finds nothing instead of throwing.
    if (buffer->m_groupCode == groupCode && isTextKind(kindOf(groupCode)) &&
        buffer->valueAs<OdString>() == value) {
      found = buffer;
      previous = before;
      return true;
    }
    before = buffer;
  }
  // Without a match, found and previous keep what they held before the call.
  return false;
}

// ---------------------------------------------------------------------------------------------
// Copy and comparison

void OdResBuf::copyFrom(const OdRxObject* source) {
  if (!source)
    return;
  const auto* other = dynamic_cast<const OdResBuf*>(source);
  if (!other)
    throw OdError_NotThatKindOfClass(source->getRxClass(), classDescriptor());
  if (other == this)
    return;
  // Taking the code first gives this buffer the same storage as the source, so each case below can
  // assign one live value to another.
  setGroupCode(other->m_groupCode);
  switch (storageOf(m_groupCode)) {
  case Storage::Id:
    valueAs<OdDbObjectId>() = other->valueAs<OdDbObjectId>();
    return;
  case Storage::RxObject:
    valueAs<OdRxObjectPtr>() = other->valueAs<OdRxObjectPtr>();
    return;
  // The color, like the point below, is copied into this buffer's own allocation. Copying the
  // pointer would make both buffers delete the same object.
  case Storage::Color:
    *valueAs<OdCmColor*>() = *other->valueAs<OdCmColor*>();
    return;
  case Storage::String:
    valueAs<OdString>() = other->valueAs<OdString>();
    return;
  case Storage::Point:
    *valueAs<OdGePoint3d*>() = *other->valueAs<OdGePoint3d*>();
    return;
  case Storage::Binary:
    valueAs<OdBinaryData>() = other->valueAs<OdBinaryData>();
    return;
  case Storage::Plain:
    break;
  }
  if (kindOf(m_groupCode) != OdDxfValueKind::NoValue) {
    // All 8 bytes are copied whatever the kind's width, so no switch over the plain kinds is
    // needed.
    std::memcpy(m_value, other->m_value, sizeof(m_value));
    return;
  }
  // Valueless codes are complete without any bytes. For other codes of no kind the throw comes
  // after the code was taken over, so this buffer already carries it.
  if (!isValuelessCode(m_groupCode))
    throwInvalidGroupCode();
}

// Compares this one buffer only; the next buffers play no part. The first switch settles values
// with a storage of their own, the second compares plain bytes by kind.
bool OdResBuf::isEqualTo(const OdResBuf* other) const {
  if (other == this)
    return true;
  if (!other || other->m_groupCode != m_groupCode)
    return false;
  switch (storageOf(m_groupCode)) {
  case Storage::Id:
    return valueAs<OdDbObjectId>() == other->valueAs<OdDbObjectId>();
  case Storage::RxObject:
    // Compares identity, not content: two nested chains with equal values differ unless they are
    // the same object.
    return valueAs<OdRxObjectPtr>().get() == other->valueAs<OdRxObjectPtr>().get();
  case Storage::Color:
    return *valueAs<OdCmColor*>() == *other->valueAs<OdCmColor*>();
  case Storage::String:
    return valueAs<OdString>() == other->valueAs<OdString>();
  case Storage::Point:
    return valueAs<OdGePoint3d*>()->isEqualTo(*other->valueAs<OdGePoint3d*>(), OdGeContext::tol);
  case Storage::Binary: {
    const OdBinaryData& mine = valueAs<OdBinaryData>();
    const OdBinaryData& theirs = other->valueAs<OdBinaryData>();
    // Equal lengths keep memcmp inside both arrays, and empty arrays skip it because they may have
    // no data to point at.
    return mine.length() == theirs.length() &&
           (mine.isEmpty() || std::memcmp(mine.begin(), theirs.begin(), mine.length()) == 0);
  }
  case Storage::Plain:
    break;
  }
  switch (kindOf(m_groupCode)) {
  case OdDxfValueKind::Boolean:
    // Any nonzero byte means true, so bytes 1 and 2 compare equal.
    return (m_value[0] != 0) == (other->m_value[0] != 0);
  case OdDxfValueKind::Int8:
  case OdDxfValueKind::Int16:
    // Only the bytes of the value's own width count, since the others may be left over from an
    // earlier, wider value.
    return readPlain<OdInt16>(m_value) == readPlain<OdInt16>(other->m_value);
  case OdDxfValueKind::Int32:
    return readPlain<OdInt32>(m_value) == readPlain<OdInt32>(other->m_value);
  case OdDxfValueKind::Int64:
  case OdDxfValueKind::ObjectHandle:
  case OdDxfValueKind::SoftPointer:
  case OdDxfValueKind::HardPointer:
  case OdDxfValueKind::SoftOwner:
  case OdDxfValueKind::HardOwner:
    // Handles are written unsigned, but a test for equal bits gives the same answer through the
    // signed type.
    return readPlain<OdInt64>(m_value) == readPlain<OdInt64>(other->m_value);
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    // A NaN makes this false, and so do two equal infinities, whose difference is NaN. Such a
    // buffer equals only itself, through the pointer test at the top.
    return std::fabs(readPlain<double>(m_value) - readPlain<double>(other->m_value)) <=
           kRealTolerance;
  case OdDxfValueKind::NoValue:
    if (isValuelessCode(m_groupCode))
      return true;
    throwInvalidGroupCode();
  default:
    // The text, point and binary kinds have storage of their own, handled above.
    return false;
  }
}
