// The system-variable dictionaries, the registration of every variable with its get, set and
// conversion functions, and the read of a variable by name.

#include "database/core/sysvars/OdSysVarInfo.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbScaleList.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbDatabaseUndo.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/dbimpl/OdDbUnitsFormatter.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/sysvars/OdSysVarConvert.h"
#include "database/core/sysvars/OdSysVarValueCheck.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/RxDictionaryImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/RxInit.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/values/OdJulianDateTime.h"
#include "runtime/values/OdRoundToInt.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

// Both dictionaries are kept in the system registry under these keys; oddbSysVarDisplayText finds
// them there, and the second one supplies format functions by variable name.
constexpr const OdChar* kSysVarDictionaryKey = u"ODDB_SYSVARDICT";
constexpr const OdChar* kSetVarDictionaryKey = u"ODDB_SETVARDICT";

using SysVarDictionary = OdRxDictionaryImpl<lessnocase<OdString>, OdMutex>;

// The module's plain pointer to the system-variable dictionary (the registry counts it).
OdRxDictionary* g_sysVarDictionary = nullptr;

// The internal form, put into a buffer that holds no value.
void fillCode(OdResBuf& buffer, int groupCode) {
  // The group code is set before the value, because it tells readers which kind of value the
  // buffer holds.
  buffer.setGroupCode(groupCode);
}

void fillInt16(OdResBuf& buffer, OdInt16 value) {
  fillCode(buffer, 5003);
  buffer.setInt16(value);
}

template <class T>
void fillBool16(OdResBuf& buffer, T value) {
  fillInt16(buffer, value ? 1 : 0);
}

template <class T>
void fillBool(OdResBuf& buffer, T value) {
  fillCode(buffer, 290);
  buffer.setBool(value != 0);
}

template <class T>
void fillInt8(OdResBuf& buffer, T value) {
  fillCode(buffer, 280);
  // The bits are kept, not the number: an unsigned 200 is stored as -56, and oddbConvertSysVarByte
  // gives 200 back to callers by name.
  buffer.setInt8(static_cast<OdInt8>(value));
}

template <class T>
void fillLow16(OdResBuf& buffer, T value) {
  // The first cast accepts an enumeration or a wider number, the second keeps its low 16 bits:
  // 70000 (0x11170) becomes 4464 (0x1170).
  fillInt16(buffer, static_cast<OdInt16>(static_cast<OdInt32>(value)));
}

void fillInt32(OdResBuf& buffer, OdInt32 value) {
  fillCode(buffer, 5010);
  buffer.setInt32(value);
}

void fillInt64(OdResBuf& buffer, OdUInt64 value) {
  fillCode(buffer, 160);
  buffer.setInt64(static_cast<OdInt64>(value));
}

void fillReal(OdResBuf& buffer, double value) {
  fillCode(buffer, 5001);
  buffer.setDouble(value);
}

void fillAngle(OdResBuf& buffer, double value) {
  // Stored like a plain real; the separate code is what lets a reader tell an angle from another
  // real.
  fillCode(buffer, 5008);
  buffer.setDouble(value);
}

void fillString(OdResBuf& buffer, const OdString& value) {
  fillCode(buffer, 5005);
  buffer.setString(value);
}

void fillId(OdResBuf& buffer, const OdDbObjectId& value) {
  fillCode(buffer, 330);
  buffer.setObjectId(value);
}

void fillColor(OdResBuf& buffer, const OdCmColor& value) {
  fillCode(buffer, 5011);
  buffer.setColor(value);
}

void fillDate(OdResBuf& buffer, const OdJulianDateTime& value) {
  fillReal(buffer, value.asJulianDouble());
}

void fillPoint2d(OdResBuf& buffer, const OdGePoint2d& value) {
  fillCode(buffer, 5002);
  // The buffer holds three coordinates, so z is padded with 0; the set functions for points drop
  // it again.
  buffer.setPoint3d(OdGePoint3d(value.x, value.y, 0.0));
}

void fillTransparency(OdResBuf& buffer, OdUInt32 value) {
  // The call sets code 5005 itself: the packed number goes out as text such as "ByLayer" or "50".
  oddbTransparencyToResBuf(value, &buffer);
}

void fillUndoMarks(OdResBuf& buffer, OdInt32 value) {
  fillInt32(buffer, value);
}

// The overload is chosen by the type of the implementation's member, so one get kind serves both
// string and 16-bit members that are read without a getter.
void fillField(OdResBuf& buffer, const OdString& value) {
  fillString(buffer, value);
}

void fillField(OdResBuf& buffer, OdInt16 value) {
  fillInt16(buffer, value);
}

using FillFn = void (*)(OdDbDatabase* database, OdResBuf& buffer);

// A get function: a new buffer, filled.
OdResBufPtr filledBuffer(OdDbDatabase* database, FillFn fill) {
  // A new buffer per call lets the caller convert the result in place without touching the
  // database.
  OdResBufPtr buffer = OdResBuf::newRb();
  fill(database, *buffer);
  return buffer;
}

// Calls a setter with the value converted to its parameter's type.
template <class Object, class Param, class Value>
void callSetter(Object* object, void (Object::*setter)(Param), const Value& value) {
  using Plain = std::remove_cv_t<std::remove_reference_t<Param>>;
  (object->*setter)(static_cast<Plain>(value));
}

// Readings of the set functions.
double readReal(const OdResBuf* value) {
  return value->getDouble();
}
// The set macros paste "read" in front of a row's set kind, so a reader's name has to match the
// kind used in the table.
bool readBool(const OdResBuf* value) {
  return value->getBool();
}
OdInt16 readInt16(const OdResBuf* value) {
  return value->getInt16();
}
// Reads 16 bits and widens with the sign, for setters that take a 32-bit number or an enumeration:
// -3 stays -3.
OdInt32 readInt16To32(const OdResBuf* value) {
  return value->getInt16();
}
OdInt8 readInt8(const OdResBuf* value) {
  return value->getInt8();
}
OdInt32 readInt8To32(const OdResBuf* value) {
  return value->getInt8();
}
OdInt32 readInt32(const OdResBuf* value) {
  return value->getInt32();
}
OdString readString(const OdResBuf* value) {
  return value->getString();
}

// Checks of the host-kept variables.
struct Any {};
// These small types carry a row's check to checkValue, where the type picks the overload. Both
// limits are themselves accepted values.
struct Range {
  OdInt32 min;
  OdInt32 max;
};
struct RealRange {
  double min;
  double max;
};
struct LineWeight {};

template <class T>
void checkValue(const OdChar*, OdDbDatabase*, const T&, Any) {}

template <class T>
void checkValue(const OdChar* name, OdDbDatabase*, const T& value, Range range) {
  // The comparison is made in 32 bits whatever the value's type, and the limits travel in the
  // error: Range{0, 1} passes 1 and throws for 2.
  const auto number = static_cast<OdInt32>(value);
  if (number < range.min || number > range.max)
    throw OdError_InvalidSysvarValue(OdString(name), range.min, range.max);
}

inline void checkValue(const OdChar* name, OdDbDatabase*, double value, RealRange range) {
  // Written as two refusals, so a value that compares with nothing (NaN) passes, as it does in the
  // audit checks.
  if (value < range.min || value > range.max)
    throw OdError_InvalidSysvarValue(OdString(name), range.min, range.max);
}

inline void checkValue(const OdChar* name, OdDbDatabase* database, OdInt32 value, LineWeight) {
  // Lineweights are separate values and not one range, so the number is cast to the enumeration
  // and left to the value check.
  OdSysVarValueCheck<OdDb::LineWeight>(name, database, static_cast<OdDb::LineWeight>(value))
      .validate();
}

// The event object's will-change and changed notices (none without an event object).
void noticeWillChange(OdDbDatabase* database, const OdString& name) {
  // The two notices bracket the store: this one goes out while the old value can still be read,
  // the other after the new one is in place.
  if (const OdRxEventImplPtr event = odrxGetEventImpl())
    event->fireVariableWillChange(database, name);
}

void noticeChanged(OdDbDatabase* database, const OdString& name) {
  if (const OdRxEventImplPtr event = odrxGetEventImpl())
    event->fireVariableChanged(database, name);
}

// The write gate and, while undo is recorded, the old value under the opcode.
OdDbUndoFiler* passWriteGate(OdDbDatabase* database, OdInt16 opcode) {
  // No full copy of the object is recorded, since the class, the opcode and the old value describe
  // the change of one variable. The caller has to write the old value next, before it stores the
  // new one; a null result means there is nothing to write to.
  database->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  OdDbUndoFiler* undoFiler = OdDbDatabaseImpl::getImpl(database)->partialUndoFiler();
  if (undoFiler) {
    undoFiler->writeClass(OdDbDatabase::classDescriptor());
    undoFiler->writeInt16(opcode);
  }
  return undoFiler;
}

// USERS1 to USERS5. The string is read before anything is recorded or announced.
void setUserString(OdDbDatabase* database, const OdResBuf* value, OdString OdDbDatabaseImpl::*field,
                   int index) {
  if (!database)
    return;
  const OdString text = value->getString();
  OdString notice;
  notice.formatPrintf(u"*USERS%d", index);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // Index 3 gives kUndoUsers1 + 2, so the opcodes of the five strings have to be consecutive. The
  // old string is written while the field still holds it.
  if (OdDbUndoFiler* undoFiler = passWriteGate(database, OdInt16(kUndoUsers1 + index - 1)))
    undoFiler->writeString(impl->*field);
  noticeWillChange(database, notice);
  impl->*field = text;
  noticeChanged(database, notice);
}

void setBindType(OdDbDatabase* database, const OdResBuf* value) {
  if (!database)
    return;
  const OdInt16 bindType = value->getInt16();
  // The check comes before the write gate, so a refused value leaves no undo record, no notice and
  // no modified mark.
  checkValue(u"BINDTYPE", database, bindType, Range{0, 1});
  const OdString notice(u"BINDTYPE");
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  if (OdDbUndoFiler* undoFiler = passWriteGate(database, kUndoBindType))
    undoFiler->writeInt16(impl->m_BINDTYPE);
  noticeWillChange(database, notice);
  impl->m_BINDTYPE = bindType;
  noticeChanged(database, notice);
}

// DIMADEC by name accepts -1 to 8; -1 takes the current DIMDEC.
void setDimAdec(OdDbDatabase* database, const OdResBuf* value) {
  if (!database)
    return;
  OdInt16 places = value->getInt16();
  if (places < -1 || places > 8)
    throw OdError_InvalidSysvarValue(OdString(u"dimadec"), OdInt32(-1), OdInt32(8));
  // The -1 is resolved now and not kept: with DIMDEC 4 the setter receives 4, and nothing records
  // that it came from DIMDEC.
  if (places == -1)
    places = database->getDIMDEC();
  database->setDIMADEC(places);
}

void setTransparency(OdDbDatabase* database, const OdResBuf* value) {
  if (!database)
    return;
  // The text is parsed in full before the setter runs, so bad text throws with the database
  // unchanged.
  database->setCETRANSPARENCY(oddbTransparencyFromResBuf(value));
}

// The database's host services; a database made without them (its class's pseudo-constructor)
// keeps no host variables: OdError 254.
OdDbHostAppServices* hostServices(const OdDbDatabase* database) {
  OdDbHostAppServices* services = database->appServices();
  if (!services)
    throw OdError(eNotInitializedYet);
  return services;
}

// Host variables are announced under the same upper-case spelling that keyOf gives their
// dictionary keys.
OdString upperName(const OdChar* name) {
  OdString key(name);
  key.convertToUpper();
  return key;
}

// The get functions: one per row, but CANNOSCALE's is its own.
#define ODDB_SOURCE_Dim(name) database->get##name()
// A row's group decides which object is asked: the host services for Host rows, the database
// itself for the other groups.
#define ODDB_SOURCE_Header(name) database->get##name()
#define ODDB_SOURCE_Host(name) hostServices(database)->get##name()
#define ODDB_SOURCE_Extra(name) database->get##name()

// Pastes the fill function from the get kind and the source from the group: a Host row of kind
// Int16 becomes fillInt16 applied to the host services' getter of the row's name.
#define ODDB_GET_BODY(group, name, getKind) fill##getKind(buffer, ODDB_SOURCE_##group(name))
// One alias per kind lets a few kinds have a body of their own. A new get kind needs an entry here
// and in the DEFINE_GET, GET_FN and FILL_FN lists below, or its rows do not compile.
#define ODDB_GET_Int16 ODDB_GET_BODY
#define ODDB_GET_Bool16 ODDB_GET_BODY
#define ODDB_GET_Bool ODDB_GET_BODY
#define ODDB_GET_Int8 ODDB_GET_BODY
#define ODDB_GET_Low16 ODDB_GET_BODY
#define ODDB_GET_Int32 ODDB_GET_BODY
#define ODDB_GET_Int64 ODDB_GET_BODY
#define ODDB_GET_Real ODDB_GET_BODY
#define ODDB_GET_Angle ODDB_GET_BODY
#define ODDB_GET_String ODDB_GET_BODY
#define ODDB_GET_Id ODDB_GET_BODY
#define ODDB_GET_Color ODDB_GET_BODY
#define ODDB_GET_Date ODDB_GET_BODY
#define ODDB_GET_Point2d ODDB_GET_BODY
#define ODDB_GET_Transparency ODDB_GET_BODY
// Ignores the row's name and group: the value comes from undoMarkCount() instead of a getter named
// after the row.
#define ODDB_GET_UndoMarks(group, name, getKind) fillUndoMarks(buffer, database->undoMarkCount())
#define ODDB_GET_Field(group, name, getKind)                                                       \
  fillField(buffer, OdDbDatabaseImpl::getImpl(database)->m_##name)

// The table is expanded four times, with ODDB_SYSVAR defined anew for each pass: the get functions
// here, then the set functions, the kRows array and the list of fill functions.
#define ODDB_SYSVAR(group, name, getKind, setKind, convert, check)                                 \
  ODDB_DEFINE_GET_##getKind(group, name, getKind)
// Makes two functions per row. The fill function writes into a buffer it is given and needs a
// database; the get function makes the buffer and returns a null pointer when there is no
// database.
#define ODDB_DEFINE_GET(group, name, getKind)                                                      \
  void sysVarFill_##name(OdDbDatabase* database, OdResBuf& buffer) {                               \
    ODDB_GET_##getKind(group, name, getKind);                                                      \
  }                                                                                                \
  OdResBufPtr sysVarGet_##name(OdDbDatabase* database) {                                           \
    if (!database)                                                                                 \
      return OdResBufPtr();                                                                        \
    return filledBuffer(database, &sysVarFill_##name);                                             \
  }
#define ODDB_DEFINE_GET_Int16 ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Bool16 ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Bool ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Int8 ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Low16 ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Int32 ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Int64 ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Real ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Angle ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_String ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Id ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Color ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Date ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Point2d ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Transparency ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_UndoMarks ODDB_DEFINE_GET
#define ODDB_DEFINE_GET_Field ODDB_DEFINE_GET
// Defines nothing: CANNOSCALE's get function stands near the end of the file, because it has to
// bring the scale collection up to date first.
#define ODDB_DEFINE_GET_AnnoScale(group, name, getKind)
#include "database/core/sysvars/OdSysVarTable.def"

// The set functions of the database's setters: read, then the setter checks and stores.
#define ODDB_SYSVAR(group, name, getKind, setKind, convert, check)                                 \
  ODDB_DEFINE_SET_##group##_##setKind(name, setKind, check)
// callSetter takes the setter's address and deduces its parameter type from it, so a database
// setter used here must not be overloaded.
#define ODDB_DEFINE_DB_SET(name, setKind, check)                                                   \
  void sysVarSet_##name(OdDbDatabase* database, const OdResBuf* value) {                           \
    if (!database)                                                                                 \
      return;                                                                                      \
    callSetter(database, &OdDbDatabase::set##name, read##setKind(value));                          \
  }
// The buffer's id is resolved against this database, which is why the plain read functions, having
// no database argument, do not cover ids.
#define ODDB_DEFINE_ID_SET(name, setKind, check)                                                   \
  void sysVarSet_##name(OdDbDatabase* database, const OdResBuf* value) {                           \
    if (!database)                                                                                 \
      return;                                                                                      \
    database->set##name(value->getObjectId(database));                                             \
  }
#define ODDB_DEFINE_COLOR_SET(name, setKind, check)                                                \
  void sysVarSet_##name(OdDbDatabase* database, const OdResBuf* value) {                           \
    if (!database)                                                                                 \
      return;                                                                                      \
    database->set##name(oddbColorFromResBuf(value));                                               \
  }
// The z coordinate is dropped: (3, 4, 5) is stored as (3, 4).
#define ODDB_DEFINE_POINT_SET(name, setKind, check)                                                \
  void sysVarSet_##name(OdDbDatabase* database, const OdResBuf* value) {                           \
    if (!database)                                                                                 \
      return;                                                                                      \
    const OdGePoint3d& point = value->getPoint3d();                                                \
    database->set##name(OdGePoint2d(point.x, point.y));                                            \
  }
// Host-kept variables: read, check, announce, store through the host services, announce.
#define ODDB_DEFINE_HOST_SET(name, setKind, check)                                                 \
  void sysVarSet_##name(OdDbDatabase* database, const OdResBuf* value) {                           \
    if (!database)                                                                                 \
      return;                                                                                      \
    OdDbHostAppServices* services = hostServices(database);                                        \
    const auto number = read##setKind(value);                                                      \
    checkValue(u"" #name, database, number, ODDB_CHECK_##check);                                   \
    const OdString notice = upperName(u"" #name);                                                  \
    noticeWillChange(database, notice);                                                            \
    callSetter(services, &OdDbHostAppServices::set##name, number);                                 \
    noticeChanged(database, notice);                                                               \
  }
// These macros turn the check column into an object of a check type: Range(0, 1) in a row becomes
// Range {0, 1} in the call of checkValue.
#define ODDB_CHECK_Any                                                                             \
  Any {}
#define ODDB_CHECK_Range(min, max)                                                                 \
  Range {                                                                                          \
    min, max                                                                                       \
  }
#define ODDB_CHECK_RealRange(min, max)                                                             \
  RealRange {                                                                                      \
    min, max                                                                                       \
  }
#define ODDB_CHECK_LineWeight                                                                      \
  LineWeight {}
// The pair of group and set kind picks the macro, so a Real goes to the database for a Dim or
// Header row and to the host services, with check and notices, for a Host row. A pair that is not
// listed does not compile.
#define ODDB_DEFINE_SET_Dim_Real ODDB_DEFINE_DB_SET
#define ODDB_DEFINE_SET_Dim_Bool ODDB_DEFINE_DB_SET
#define ODDB_DEFINE_SET_Dim_Int16 ODDB_DEFINE_DB_SET
#define ODDB_DEFINE_SET_Dim_Int16To32 ODDB_DEFINE_DB_SET
#define ODDB_DEFINE_SET_Dim_Int8 ODDB_DEFINE_DB_SET
#define ODDB_DEFINE_SET_Dim_String ODDB_DEFINE_DB_SET
#define ODDB_DEFINE_SET_Dim_Id ODDB_DEFINE_ID_SET
#define ODDB_DEFINE_SET_Dim_Color ODDB_DEFINE_COLOR_SET
#define ODDB_DEFINE_SET_Header_Real ODDB_DEFINE_DB_SET
#define ODDB_DEFINE_SET_Header_Bool ODDB_DEFINE_DB_SET
#define ODDB_DEFINE_SET_Header_Int16 ODDB_DEFINE_DB_SET
#define ODDB_DEFINE_SET_Header_Int16To32 ODDB_DEFINE_DB_SET
#define ODDB_DEFINE_SET_Header_Int8 ODDB_DEFINE_DB_SET
#define ODDB_DEFINE_SET_Header_Int8To32 ODDB_DEFINE_DB_SET
#define ODDB_DEFINE_SET_Header_String ODDB_DEFINE_DB_SET
#define ODDB_DEFINE_SET_Header_Id ODDB_DEFINE_ID_SET
#define ODDB_DEFINE_SET_Header_Color ODDB_DEFINE_COLOR_SET
#define ODDB_DEFINE_SET_Header_Point2d ODDB_DEFINE_POINT_SET
// This pair and the next two make no function: their rows use setTransparency, CANNOSCALE's own
// function or a null pointer instead.
#define ODDB_DEFINE_SET_Header_Transparency(name, setKind, check)
#define ODDB_DEFINE_SET_Header_AnnoScale(name, setKind, check)
#define ODDB_DEFINE_SET_Header_None(name, setKind, check)
#define ODDB_DEFINE_SET_Host_Bool ODDB_DEFINE_HOST_SET
#define ODDB_DEFINE_SET_Host_Int8 ODDB_DEFINE_HOST_SET
#define ODDB_DEFINE_SET_Host_Int16 ODDB_DEFINE_HOST_SET
#define ODDB_DEFINE_SET_Host_Int16To32 ODDB_DEFINE_HOST_SET
#define ODDB_DEFINE_SET_Host_Int32 ODDB_DEFINE_HOST_SET
#define ODDB_DEFINE_SET_Host_Real ODDB_DEFINE_HOST_SET
#define ODDB_DEFINE_SET_Host_String ODDB_DEFINE_HOST_SET
#define ODDB_DEFINE_SET_Extra_None(name, setKind, check)
// The sixth character of the row's name is the index: "USERS3"[5] - '0' is 3. The name must
// therefore keep its digit in that place.
#define ODDB_DEFINE_SET_Extra_Users(name, setKind, check)                                          \
  void sysVarSet_##name(OdDbDatabase* database, const OdResBuf* value) {                           \
    setUserString(database, value, &OdDbDatabaseImpl::m_##name, #name[5] - '0');                   \
  }
#define ODDB_DEFINE_SET_Extra_BindType(name, setKind, check)                                       \
  void sysVarSet_##name(OdDbDatabase* database, const OdResBuf* value) {                           \
    setBindType(database, value);                                                                  \
  }
#include "database/core/sysvars/OdSysVarTable.def"

// The functions of each row.
#define ODDB_GET_FN_AnnoScale(name) &sysVarGet_CANNOSCALE
// From here on the lists turn a row's kinds into function addresses for kRows, so a kind's entry
// must match the function that the passes above defined.
#define ODDB_GET_FN_OWN(name) &sysVarGet_##name
#define ODDB_GET_FN_Int16 ODDB_GET_FN_OWN
#define ODDB_GET_FN_Bool16 ODDB_GET_FN_OWN
#define ODDB_GET_FN_Bool ODDB_GET_FN_OWN
#define ODDB_GET_FN_Int8 ODDB_GET_FN_OWN
#define ODDB_GET_FN_Low16 ODDB_GET_FN_OWN
#define ODDB_GET_FN_Int32 ODDB_GET_FN_OWN
#define ODDB_GET_FN_Int64 ODDB_GET_FN_OWN
#define ODDB_GET_FN_Real ODDB_GET_FN_OWN
#define ODDB_GET_FN_Angle ODDB_GET_FN_OWN
#define ODDB_GET_FN_String ODDB_GET_FN_OWN
#define ODDB_GET_FN_Id ODDB_GET_FN_OWN
#define ODDB_GET_FN_Color ODDB_GET_FN_OWN
#define ODDB_GET_FN_Date ODDB_GET_FN_OWN
#define ODDB_GET_FN_Point2d ODDB_GET_FN_OWN
#define ODDB_GET_FN_Transparency ODDB_GET_FN_OWN
#define ODDB_GET_FN_UndoMarks ODDB_GET_FN_OWN
#define ODDB_GET_FN_Field ODDB_GET_FN_OWN
#define ODDB_SET_FN_OWN(name) &sysVarSet_##name
// A null pointer marks a variable without a set function, so code that calls setFn has to test it
// first.
#define ODDB_SET_FN_None(name) nullptr
// Bound to one variable: setTransparency calls the CETRANSPARENCY setter whatever row names this
// kind.
#define ODDB_SET_FN_Transparency(name) &setTransparency
#define ODDB_SET_FN_AnnoScale(name) &sysVarSet_CANNOSCALE
#define ODDB_SET_FN_Real ODDB_SET_FN_OWN
#define ODDB_SET_FN_Bool ODDB_SET_FN_OWN
#define ODDB_SET_FN_Int16 ODDB_SET_FN_OWN
#define ODDB_SET_FN_Int16To32 ODDB_SET_FN_OWN
#define ODDB_SET_FN_Int8 ODDB_SET_FN_OWN
#define ODDB_SET_FN_Int8To32 ODDB_SET_FN_OWN
#define ODDB_SET_FN_Int32 ODDB_SET_FN_OWN
#define ODDB_SET_FN_String ODDB_SET_FN_OWN
#define ODDB_SET_FN_Id ODDB_SET_FN_OWN
#define ODDB_SET_FN_Color ODDB_SET_FN_OWN
#define ODDB_SET_FN_Point2d ODDB_SET_FN_OWN
#define ODDB_SET_FN_Users ODDB_SET_FN_OWN
#define ODDB_SET_FN_BindType ODDB_SET_FN_OWN
// A null conversion leaves the get function's form as callers by name see it;
// oddbSysVarDisplayText tests for it before the call.
#define ODDB_CONVERT_FN_None nullptr
#define ODDB_CONVERT_FN_Bool &oddbConvertSysVarBool
#define ODDB_CONVERT_FN_Byte &oddbConvertSysVarByte
#define ODDB_CONVERT_FN_CodePage &oddbConvertSysVarCodePage
#define ODDB_CONVERT_FN_Color &oddbConvertSysVarColor
#define ODDB_CONVERT_FN_DimSeparator &oddbConvertSysVarDimSeparator
#define ODDB_CONVERT_FN_BlockName &oddbConvertSysVarBlockName
#define ODDB_CONVERT_FN_TextStyleName &oddbConvertSysVarTextStyleName
#define ODDB_CONVERT_FN_LayerName &oddbConvertSysVarLayerName
#define ODDB_CONVERT_FN_LinetypeName &oddbConvertSysVarLinetypeName
#define ODDB_CONVERT_FN_DimStyleName &oddbConvertSysVarDimStyleName
#define ODDB_CONVERT_FN_UcsName &oddbConvertSysVarUcsName
#define ODDB_CONVERT_FN_MlineStyleName &oddbConvertSysVarMlineStyleName
#define ODDB_CONVERT_FN_TableStyleName &oddbConvertSysVarTableStyleName
#define ODDB_CONVERT_FN_MLeaderStyleName &oddbConvertSysVarMLeaderStyleName
#define ODDB_CONVERT_FN_DetailViewStyleName &oddbConvertSysVarDetailViewStyleName
#define ODDB_CONVERT_FN_SectionViewStyleName &oddbConvertSysVarSectionViewStyleName
#define ODDB_CONVERT_FN_MaterialName &oddbConvertSysVarMaterialName
#define ODDB_CONVERT_FN_VisualStyleName &oddbConvertSysVarVisualStyleName
#define ODDB_CONVERT_FN_Nothing &oddbConvertSysVarNothing

// The enumerator's value is also its bit number in the group masks of registerGroups: kHost is 2,
// so its bit is 4.
enum Group { kDim, kHeader, kHost, kExtra };

struct SysVarRow {
  Group group;
  const OdChar* name;
  OdSysVarGetFn getFn;
  OdSysVarSetFn setFn;
  OdSysVarConvertFn convertFn;
};

// A row's position is its identity: the keys, key texts, entries, hashes and fill functions are
// parallel arrays indexed by it, so they have to follow the table's order.
constexpr SysVarRow kRows[] = {
#define ODDB_SYSVAR(group, name, getKind, setKind, convert, check)                                 \
  {k##group, u"" #name, ODDB_GET_FN_##getKind(name), ODDB_SET_FN_##setKind(name),                  \
   ODDB_CONVERT_FN_##convert},
#include "database/core/sysvars/OdSysVarTable.def"
};

constexpr std::size_t kRowCount = std::size(kRows);

// The rows' fill functions, in the rows' order (none for CANNOSCALE).
#define ODDB_FILL_FN_AnnoScale(name) nullptr
#define ODDB_FILL_FN_OWN(name) &sysVarFill_##name
// The functions listed here write into a buffer the caller already has; a null one sends the
// caller back to the get function.
#define ODDB_SYSVAR(group, name, getKind, setKind, convert, check) ODDB_FILL_FN_##getKind(name),
#define ODDB_FILL_FN_Int16 ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Bool16 ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Bool ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Int8 ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Low16 ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Int32 ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Int64 ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Real ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Angle ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_String ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Id ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Color ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Date ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Point2d ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Transparency ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_UndoMarks ODDB_FILL_FN_OWN
#define ODDB_FILL_FN_Field ODDB_FILL_FN_OWN
constexpr FillFn kFillFns[] = {
#include "database/core/sysvars/OdSysVarTable.def"
};
static_assert(std::size(kFillFns) == std::size(kRows), "a fill function per row");

// The size counts the closing zero, so the longest name has 31 characters.
constexpr std::size_t kKeyRoom = 32;

// A row's dictionary key: the dimension and host groups' names upper-cased (the names are ASCII).
struct SysVarKey {
  OdChar text[kKeyRoom] = {};
};

// Header and extra names keep the table's spelling. The loop does not test against kKeyRoom: kKeys
// is computed at compile time, where writing past the array is an error. The text starts zeroed,
// which closes the string.
constexpr SysVarKey keyOf(const SysVarRow& row) {
  SysVarKey key;
  for (std::size_t i = 0; row.name[i]; ++i) {
    const OdChar unit = row.name[i];
    const bool upper = row.group == kDim || row.group == kHost;
    key.text[i] = upper && unit >= u'a' && unit <= u'z' ? OdChar(unit - 0x20) : unit;
  }
  return key;
}

// The dictionaries' order for ASCII keys: by lower-case code units.
constexpr bool keyLess(const SysVarKey& first, const SysVarKey& second) {
  // Lowering rather than raising the case matters for '_' (0x5F), which sorts before 'a' (0x61)
  // but would sort after 'A' (0x41).
  const auto lower = [](OdChar unit) {
    return unit >= u'A' && unit <= u'Z' ? OdChar(unit + 0x20) : unit;
  };
  for (std::size_t i = 0;; ++i) {
    const OdChar a = lower(first.text[i]);
    const OdChar b = lower(second.text[i]);
    // Stops at the first difference or at the common end. A shorter name meets its zero first and
    // sorts before the longer one; for equal keys the result is false.
    if (a != b || !a)
      return a < b;
  }
}

struct SysVarKeys {
  SysVarKey keys[kRowCount];
  // Row indices in key order: registering in this order keeps the dictionary's index sorted.
  std::uint16_t order[kRowCount];
};

constexpr SysVarKeys makeKeys() {
  SysVarKeys table{};
  for (std::size_t i = 0; i < kRowCount; ++i) {
    table.keys[i] = keyOf(kRows[i]);
    table.order[i] = static_cast<std::uint16_t>(i);
  }
  // Sorts the indices, not the keys, so a row index stays valid in both arrays. The comparison has
  // to agree with the dictionary's own, or the rows would not arrive there in order.
  std::sort(
      std::begin(table.order), std::end(table.order),
      [&table](std::uint16_t a, std::uint16_t b) { return keyLess(table.keys[a], table.keys[b]); });
  return table;
}

constexpr SysVarKeys kKeys = makeKeys();

constexpr bool keysFitAndDiffer() {
  // A unit of 0x80 or more, or a 32nd character, refuses the name; the narrow keys and the ASCII
  // hashes depend on this.
  for (const SysVarRow& row : kRows) {
    std::size_t length = 0;
    while (row.name[length])
      if (row.name[length++] >= 0x80 || length >= kKeyRoom)
        return false;
  }
  // Neighbours in sorted order must be strictly increasing, which also rules out two names that
  // differ in case alone.
  for (std::size_t i = 1; i < kRowCount; ++i)
    if (!keyLess(kKeys.keys[kKeys.order[i - 1]], kKeys.keys[kKeys.order[i]]))
      return false;
  return true;
}
static_assert(keysFitAndDiffer(), "system-variable names are short ASCII names, each once");

// The rows' keys and entries in static storage: the dictionary shares the keys and keeps the
// entries without an allocation for either.
template <std::size_t... I>
constexpr std::array<OdSharedLiteral, kRowCount> makeKeyTexts(std::index_sequence<I...>) {
  return {OdSharedLiteral(kKeys.keys[I].text)...};
}
// Built before run time, so no start-up order has to be kept. The literals are made from the texts
// in kKeys, which therefore has to stay in static storage.
constinit std::array<OdSharedLiteral, kRowCount> g_keyTexts =
    makeKeyTexts(std::make_index_sequence<kRowCount>());
// Dictionary items point straight at these entries, and oddbSysVarFillValue and
// oddbVisitSysVarsInKeyOrder recognise a row by an address within this array.
constinit OdStaticRxObject<OdSysVarInfo> g_rowEntries[kRowCount];

// The rows' keys as ASCII text, for writers of narrow text.
struct SysVarNarrowKey {
  char text[kKeyRoom] = {};
  std::size_t length = 0;
};
constexpr std::array<SysVarNarrowKey, kRowCount> makeNarrowKeys() {
  std::array<SysVarNarrowKey, kRowCount> narrow{};
  for (std::size_t i = 0; i < kRowCount; ++i) {
    std::size_t length = 0;
    for (; kKeys.keys[i].text[length]; ++length)
      narrow[i].text[length] = static_cast<char>(kKeys.keys[i].text[length]);
    narrow[i].length = length;
  }
  return narrow;
}
constexpr std::array<SysVarNarrowKey, kRowCount> kNarrowKeys = makeNarrowKeys();

// The keys' hashes in the dictionaries' index.
constexpr std::array<OdUInt32, kRowCount> makeKeyHashes() {
  // registerGroups hands these hashes to the dictionary as they are, so they have to equal what
  // its index would compute for the same key, without regard to case.
  std::array<OdUInt32, kRowCount> hashes{};
  for (std::size_t i = 0; i < kRowCount; ++i)
    odrxAsciiHashNoCase(kKeys.keys[i].text, hashes[i]);
  return hashes;
}
constexpr std::array<OdUInt32, kRowCount> kKeyHashes = makeKeyHashes();

// Registers the rows of the groups in `groups` (a bit per group), in key order; a new dictionary
// is filled in one pass.
void registerGroups(unsigned groups, bool intoNewDictionary) {
  if (!g_sysVarDictionary)
    throw OdError(eNotInitializedYet);
  std::array<std::uint16_t, kRowCount> selected;
  OdUInt32 count = 0;
  for (const std::uint16_t index : kKeys.order) {
    const SysVarRow& row = kRows[index];
    // With groups equal to 1, the Dim bit, the Header, Host and Extra rows are passed over; the
    // rows that remain keep their key order.
    if (!(groups & (1u << row.group)))
      continue;
    // The functions as the row gives them, whatever an earlier run of the module set.
    OdSysVarInfo& entry = g_rowEntries[index];
    entry.getFn = row.getFn;
    entry.setFn = row.setFn;
    entry.convertFn = row.convertFn;
    selected[count++] = index;
  }
  auto* dictionary = static_cast<SysVarDictionary*>(g_sysVarDictionary);
  if (intoNewDictionary) {
    // The dictionary must still be empty. The callback completes one item at a time and returns
    // its hash; the item shares the static key text and points at the static entry.
    dictionary->fillEmpty(count, [&selected](OdUInt32 i, OdRxDictionaryItemImpl& item) {
      const std::uint16_t index = selected[i];
      g_keyTexts[index].shareInto(item.m_key);
      item.m_val = &g_rowEntries[index];
      return kKeyHashes[index];
    });
    return;
  }
  // One build of the dictionary's arrays for the whole walk.
  dictionary->putEntries(count, [&selected](OdUInt32 i) {
    // Unlike the callback of fillEmpty, this one supplies no hash, and the dictionary may already
    // hold the keys.
    const std::uint16_t index = selected[i];
    return std::pair<OdString, OdRxObject*>(g_keyTexts[index].string(), &g_rowEntries[index]);
  });
}

// Bits 1, 2 and 3, together 14. Dim is left out, so functions changed on the dimension entries
// after oddbInitSysVarDictionaries stay as they are when oddbRegisterSysVars runs.
constexpr unsigned kLaterGroups = (1u << kHeader) | (1u << kHost) | (1u << kExtra);

OdRxDictionaryPtr newSysVarDictionary() {
  return OdRxObjectImpl<SysVarDictionary, OdRxDictionary>::createObject();
}

} // namespace

OdSysVarInfoPtr OdSysVarInfo::newInstance() {
  return OdRxObjectImpl<OdSysVarInfo>::createObject();
}

OdRxDictionary* oddbSysVarDictionary() {
  // The pointer is borrowed and carries no reference of its own; it is null before the
  // initialisation and again after oddbUninitSysVarDictionaries.
  return g_sysVarDictionary;
}

void oddbVisitSysVarsInKeyOrder(void (*visit)(void* context, const OdString& name,
                                              std::string_view asciiName,
                                              const OdSysVarInfo* entry),
                                void* context) {
  if (!g_sysVarDictionary)
    return;
  static_cast<SysVarDictionary*>(g_sysVarDictionary)
      ->visitInKeyOrder([visit, context](const OdString& name, OdRxObject* entry) {
        // The dictionary holds variable entries only, as the database's own look-ups take it.
        const auto* info = static_cast<const OdSysVarInfo*>(entry);
        // A row's entry under the row's own key text has the row's ASCII name.
        std::string_view asciiName;
        // The built-in < promises no order for pointers into different objects, while std::less
        // does; entries made by oddbRegisterSysVar live outside the array.
        const std::less<const OdSysVarInfo*> before;
        if (!before(info, &g_rowEntries[0]) && before(info, &g_rowEntries[0] + kRowCount)) {
          // The difference has to count whole OdStaticRxObject elements, hence the cast before the
          // subtraction; stepping by the plain OdSysVarInfo could give a wrong index.
          const auto index = static_cast<std::size_t>(
              static_cast<const OdStaticRxObject<OdSysVarInfo>*>(info) - g_rowEntries);
          // When this test fails asciiName stays empty, so visit has to fall back on name.
          if (name.wideChars() == g_keyTexts[index].text())
            asciiName = std::string_view(kNarrowKeys[index].text, kNarrowKeys[index].length);
        }
        visit(context, name, asciiName, info);
      });
}

void oddbRegisterSysVar(const OdString& key, OdSysVarGetFn getFn, OdSysVarSetFn setFn,
                        OdSysVarConvertFn convertFn) {
  if (!g_sysVarDictionary)
    throw OdError(eNotInitializedYet);
  // A new object per call leaves an earlier entry under the same key unchanged for whoever still
  // holds it.
  const OdSysVarInfoPtr entry = OdSysVarInfo::newInstance();
  entry->getFn = getFn;
  entry->setFn = setFn;
  entry->convertFn = convertFn;
  g_sysVarDictionary->putByKey(key, entry.get());
}

void oddbRegisterSysVarRows(std::span<OdSysVarStaticRow> rows) {
  if (!g_sysVarDictionary)
    throw OdError(eNotInitializedYet);
  // The entries are completed before they go into the dictionary, which then points into the
  // caller's rows; the rows have to outlive that use.
  for (OdSysVarStaticRow& row : rows) {
    row.entry.getFn = row.getFn;
    row.entry.setFn = row.setFn;
    row.entry.convertFn = row.convertFn;
  }
  static_cast<SysVarDictionary*>(g_sysVarDictionary)
      ->putHashedEntries(OdUInt32(rows.size()), [rows](OdUInt32 i) {
        OdSysVarStaticRow& row = rows[i];
        OdString key = row.key.string();
        // A hash that comes with the row must be the one hashOf would give, or look-ups by that
        // key would miss it. It is settled before key is moved from.
        const OdUInt32 hash = row.keyHashed ? row.keyHash : OdRxKeyHashIndex::hashOf(key);
        return std::tuple<OdString, OdRxObject*, OdUInt32>(std::move(key), &row.entry, hash);
      });
}

bool oddbSysVarFillValue(const OdSysVarInfo* entry, OdDbDatabase* database, OdResBuf& value) {
  const std::less<const OdSysVarInfo*> before;
  // False tells the caller to use getFn instead. The range test comes first, since the index
  // computed below has a meaning for entries of the array alone.
  if (!database || before(entry, &g_rowEntries[0]) || before(&g_rowEntries[kRowCount - 1], entry))
    return false;
  // An entry of the rows' storage.
  const std::size_t index = static_cast<std::size_t>(
      static_cast<const OdStaticRxObject<OdSysVarInfo>*>(entry) - g_rowEntries);
  // A get function set since the row's registration is the variable's.
  if (!kFillFns[index] || entry->getFn != kRows[index].getFn)
    return false;
  kFillFns[index](database, value);
  return true;
}

void oddbInitSysVarDictionaries() {
  const OdRxDictionaryPtr registry = odrxGetSystemRegistry();
  if (registry.isNull())
    throw OdError(eNotInitializedYet);
  const OdRxDictionaryPtr sysVars = newSysVarDictionary();
  // The rows and the host's later variables.
  sysVars->reserveHint(OdUInt32(kRowCount + 64));
  // Set before registerGroups, which works through this pointer. The registry entry made next
  // keeps the dictionary alive when the local smart pointer goes out of scope.
  g_sysVarDictionary = sysVars.get();
  registry->putByKey(OdString(kSysVarDictionaryKey), sysVars.get());
  // This one starts empty; a formatter put here under a variable's name is picked up by
  // oddbSysVarDisplayText.
  const OdRxDictionaryPtr setVars = newSysVarDictionary();
  registry->putByKey(OdString(kSetVarDictionaryKey), setVars.get());
  // All groups in one walk (no name is in two groups): the keys arrive in order.
  registerGroups((1u << kDim) | kLaterGroups, /*intoNewDictionary=*/true);
  // Done after the registration, because registerGroups writes the row's own set function into the
  // entry. The get function is untouched, so the test in oddbSysVarFillValue still accepts
  // DIMADEC.
  const OdSysVarInfoPtr dimAdec = g_sysVarDictionary->getByKey(OdString(u"DIMADEC"));
  dimAdec->setFn = &setDimAdec;
  oddbRegisterExtraSysVars();
}

void oddbRegisterSysVars() {
  // The dictionary is already in use, so the rows go in by the path that copes with present keys;
  // entries of these groups get their table functions back.
  registerGroups(kLaterGroups, /*intoNewDictionary=*/false);
  oddbRegisterExtraSysVars();
}

void oddbRegisterExtraSysVars() {}

void oddbUninitSysVarDictionaries() {
  const OdRxDictionaryPtr registry = odrxGetSystemRegistry();
  if (registry.isNull())
    throw OdError(eNotInitializedYet);
  // Cleared before the registry lets go of the dictionary, so the plain pointer does not outlive
  // it.
  g_sysVarDictionary = nullptr;
  registry->removeByKey(OdString(kSysVarDictionaryKey));
  registry->removeByKey(OdString(kSetVarDictionaryKey));
}

OdResBufPtr OdDbDatabase::getSystemVariable(const OdString& name) {
  const OdSysVarInfoPtr entry =
      g_sysVarDictionary
          ? OdSysVarInfoPtr(static_cast<OdSysVarInfo*>(g_sysVarDictionary->getByKey(name).get()))
          : OdSysVarInfoPtr();
  // An unknown name and an absent dictionary end in the same error.
  if (entry.isNull())
    throw OdError(eInvalidInput);
  // The value comes back in the internal form; convertFn is not applied here, unlike in
  // oddbSysVarDisplayText.
  return entry->getFn(this);
}

bool oddbSysVarDisplayText(OdDbDatabase* database, const OdString& name, OdString& text) {
  // Works through the registry and answers false where getSystemVariable would throw, for an
  // absent dictionary or an unknown name.
  const OdRxDictionaryPtr registry = odrxGetSystemRegistry();
  if (registry.isNull())
    return false;
  const OdRxDictionaryPtr sysVars =
      OdRxDictionary::cast(registry->getByKey(OdString(kSysVarDictionaryKey)).get());
  if (sysVars.isNull())
    return false;
  const OdRxObjectPtr found = sysVars->getByKey(name);
  if (found.isNull())
    return false;
  const auto* entry = static_cast<const OdSysVarInfo*>(found.get());
  // Without a database the table's get functions give a null buffer, which ends the call with
  // false.
  const OdResBufPtr value = entry->getFn(database);
  if (value.isNull())
    return false;
  OdSysVarFormatFn formatFn = nullptr;
  const OdRxDictionaryPtr setVars =
      OdRxDictionary::cast(registry->getByKey(OdString(kSetVarDictionaryKey)).get());
  // Neither a missing second dictionary nor a missing formatter is a failure: formatFn stays null
  // and oddbFormatResBuf takes over below.
  if (!setVars.isNull()) {
    const OdRxObjectPtr formatter = setVars->getByKey(name);
    if (!formatter.isNull())
      formatFn = static_cast<const OdSysVarInfo*>(formatter.get())->formatFn();
  }
  // This has to come before the group code is tested: an object id turns into a name here and is
  // then returned as text, without passing through a formatter.
  if (entry->convertFn)
    entry->convertFn(database, value.get(), 0);
  if (!formatFn)
    formatFn = &oddbFormatResBuf;
  text = value->groupCode() == 5005 ? value->getString() : formatFn(database, value.get());
  return true;
}

// Transparency as text.
void oddbTransparencyToResBuf(OdUInt32 transparency, OdResBuf* value) {
  const OdCmPackedTransparency packed(transparency);
  OdString text;
  switch (packed.method()) {
  case OdCmPackedTransparency::kByLayer:
    text = u"ByLayer";
    break;
  case OdCmPackedTransparency::kByBlock:
    text = u"ByBlock";
    break;
  case OdCmPackedTransparency::kByAlpha:
    // The text is transparency in percent, the opposite of alpha: alpha 255 gives 0, alpha 128
    // gives 100 - 50 = 50, and alpha 25 gives 100 - 10 = 90.
    text.formatPrintf(u"%d", 100 - odrxRoundToInt(packed.alpha() / 255.0 * 100.0));
    break;
  default:
    break;
  }
  value->setGroupCode(5005);
  value->setString(text);
}

OdUInt32 oddbTransparencyFromResBuf(const OdResBuf* value) {
  if (value->groupCode() != 5005)
    throw OdError(eInvalidResBuf);
  OdString text = value->getString();
  // Trimming and raising the case make " bylayer " acceptable; a text of spaces alone becomes
  // empty and is refused below.
  text.trimLeadingChar(u' ');
  text.trimTrailingChar(u' ');
  text.convertToUpper();
  OdCmPackedTransparency transparency;
  if (text == u"BYLAYER") {
    transparency.setMethod(OdCmPackedTransparency::kByLayer);
    return transparency.value();
  }
  if (text == u"BYBLOCK") {
    transparency.setMethod(OdCmPackedTransparency::kByBlock);
    return transparency.value();
  }
  if (text.isEmpty())
    throw OdError(eInvalidInput);
  OdInt32 percent = 0;
  // Digits alone are accepted, so "-5" and "50%" throw.
  for (int index = 0; index < text.length(); ++index) {
    const OdChar ch = text.charAt(index);
    if (ch < u'0' || ch > u'9')
      throw OdError(eOutOfRange);
    percent = percent * 10 + (ch - u'0');
    // Testing after each digit refuses "91" and also prevents overflow: at most 90 goes into the
    // next step, so the number cannot pass 909 however long the text is.
    if (percent > 90)
      throw OdError(eOutOfRange);
  }
  // 30 percent transparent means an alpha fraction of 0.7; 0 gives 1.0, fully opaque.
  transparency.setAlphaFraction((100.0 - percent) / 100.0);
  return transparency.value();
}

// CANNOSCALE by name.
namespace {

OdDbObjectContextCollection* annotationScales(OdDbDatabase* database) {
  // The collections are synchronised with the database's scale list before one is fetched. Passing
  // true makes a missing list, so even a read of CANNOSCALE can add it to the database.
  odDbSyncScaleCollections(database->getScaleListDictionaryId(/*createIfNotFound=*/true));
  return database->objectContextManager()->getContextCollection(
      OdString(kAnnotationScalesCollectionName));
}

} // namespace

OdResBufPtr sysVarGet_CANNOSCALE(OdDbDatabase* database) {
  if (!database)
    return OdResBufPtr();
  // Called for the synchronising; the returned collection is not needed here.
  annotationScales(database);
  OdResBufPtr buffer = OdResBuf::newRb();
  const OdDbAnnotationScalePtr scale = database->getCANNOSCALE();
  buffer->setGroupCode(5005);
  buffer->setString(scale.isNull() ? OdString() : scale->getName());
  return buffer;
}

void sysVarSet_CANNOSCALE(OdDbDatabase* database, const OdResBuf* value) {
  if (!database)
    return;
  const OdDbObjectContextCollection* scales = annotationScales(database);
  const OdString name = value->getString();
  const OdDbObjectContextPtr context = scales ? scales->getContext(name) : OdDbObjectContextPtr();
  // A missing collection is treated like an unknown scale name. Names have no lower and upper
  // limit, so the error carries the variable's name alone.
  if (context.isNull())
    throw OdError_InvalidSysvarValue(OdString(u"CANNOSCALE"));
  auto* scale = dynamic_cast<OdDbAnnotationScale*>(context.get());
  if (!scale)
    throw OdError_NotThatKindOfClass(context->getRxClass(), OdDbAnnotationScale::classDescriptor());
  database->setCANNOSCALE(OdDbAnnotationScalePtr(scale));
}
