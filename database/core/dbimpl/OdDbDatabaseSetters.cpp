// The setters of the header and dimension variables of OdDbDatabase, generated from
// OdDbHeaderVars.def and OdDimVars.def, and the replay of their undo records.
//
// A setter checks the new value (not while the database is being undone) and returns at once when
// it equals the stored one. The general family then sends its will-change notices (by name to the
// database reactors, per variable, and to the event object's editor reactors), passes the write
// gate, records the old value, stores and sends the changed notices. The dimension family passes
// the write gate and records first, then notifies, stores and notifies. An undo record is the
// class of OdDbDatabase, the 16-bit opcode of the variable and the old value in the form of its
// kind.

#include "database/core/dbimpl/OdDbDatabase.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbObjectContext.h"
#include "database/core/contexts/OdDbScaleList.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbDatabaseUndo.h"
#include "database/core/dbimpl/OdDbHeaderCheck.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/sysvars/OdSysVarValueCheck.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

#include <cassert>
#include <cstddef>
#include <type_traits>

namespace {

using Notice = void (OdDbDatabaseImpl::*)(OdDbDatabase*);

// What a generated setter hands to the protocol.
struct SetterInfo {
  const OdChar* name;      // the notices' name, upper case
  const OdChar* errorName; // the refusals' name: upper case, lower case for dimension variables
  OdInt16 opcode;
  Notice willChange;
  Notice changed;
};

// The opcodes of the general setters that do more than the protocol.
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  [[maybe_unused]] constexpr OdInt16 kOpcode##name = opcode;
#include "database/core/dbimpl/OdDbHeaderVars.def"

// A dimension variable's name as its refusals give it.
template <std::size_t N>
struct LowerCaseName {
  constexpr explicit LowerCaseName(const OdChar (&upperName)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      text[i] =
          (upperName[i] >= u'A' && upperName[i] <= u'Z') ? OdChar(upperName[i] + 32) : upperName[i];
  }
  OdChar text[N] = {};
};

// Value kinds: how a value is compared with the stored one, recorded for undo and read back.
struct KindReal {
  using Value = double;
  // A NaN is never equal, so setting one always changes the variable.
  static bool equal(double stored, double value) { return stored == value; }
  static void write(OdDbDwgFiler* filer, double value) { filer->writeDouble(value); }
  static double read(OdDbDatabase*, OdDbDwgFiler* filer) { return filer->readDouble(); }
};
using KindAngle = KindReal;

// TEXTSIZE: equal within 1e-10; a NaN compares neither way, so it changes nothing.
struct KindTextSize : KindReal {
  static bool equal(double stored, double value) {
    const double difference = stored - value;
    return !(difference > 1e-10 || difference < -1e-10);
  }
};

// A flag byte may hold any value; its record holds 1 for every non-zero byte.
struct KindFlag {
  using Value = OdUInt8;
  static bool equal(OdUInt8 stored, OdUInt8 value) { return stored == value; }
  static void write(OdDbDwgFiler* filer, OdUInt8 value) { filer->writeBool(value != 0); }
  static OdUInt8 read(OdDbDatabase*, OdDbDwgFiler* filer) { return filer->readBool() ? 1 : 0; }
};

struct KindInt8 {
  using Value = OdInt8;
  static bool equal(OdInt8 stored, OdInt8 value) { return stored == value; }
  static void write(OdDbDwgFiler* filer, OdInt8 value) { filer->writeInt8(value); }
  static OdInt8 read(OdDbDatabase*, OdDbDwgFiler* filer) { return filer->readInt8(); }
};

// The unsigned bytes of the dimension block, recorded as their bit pattern.
struct KindByte {
  using Value = OdUInt8;
  static bool equal(OdUInt8 stored, OdUInt8 value) { return stored == value; }
  static void write(OdDbDwgFiler* filer, OdUInt8 value) { filer->writeInt8(OdInt8(value)); }
  static OdUInt8 read(OdDbDatabase*, OdDbDwgFiler* filer) { return OdUInt8(filer->readInt8()); }
};

struct KindInt16 {
  using Value = OdInt16;
  static bool equal(OdInt16 stored, OdInt16 value) { return stored == value; }
  static void write(OdDbDwgFiler* filer, OdInt16 value) { filer->writeInt16(value); }
  static OdInt16 read(OdDbDatabase*, OdDbDwgFiler* filer) { return filer->readInt16(); }
};

// 32-bit enumerations and lineweights are recorded in 16 bits and widened with their sign.
struct KindEnum32 {
  using Value = OdInt32;
  static bool equal(OdInt32 stored, OdInt32 value) { return stored == value; }
  static void write(OdDbDwgFiler* filer, OdInt32 value) { filer->writeInt16(OdInt16(value)); }
  static OdInt32 read(OdDbDatabase*, OdDbDwgFiler* filer) { return filer->readInt16(); }
};
using KindLineWeight = KindEnum32;

// Points are equal within the global tolerance.
struct KindPoint3d {
  using Value = OdGePoint3d;
  static bool equal(const OdGePoint3d& stored, const OdGePoint3d& value) {
    return stored.isEqualTo(value);
  }
  static void write(OdDbDwgFiler* filer, const OdGePoint3d& value) { filer->writePoint3d(value); }
  static OdGePoint3d read(OdDbDatabase*, OdDbDwgFiler* filer) { return filer->readPoint3d(); }
};

struct KindPoint2d {
  using Value = OdGePoint2d;
  static bool equal(const OdGePoint2d& stored, const OdGePoint2d& value) {
    return stored.isEqualTo(value);
  }
  static void write(OdDbDwgFiler* filer, const OdGePoint2d& value) { filer->writePoint2d(value); }
  static OdGePoint2d read(OdDbDatabase*, OdDbDwgFiler* filer) { return filer->readPoint2d(); }
};

struct KindObjectId {
  using Value = OdDbObjectId;
  static bool equal(const OdDbObjectId& stored, const OdDbObjectId& value) {
    return stored == value;
  }
  static void write(OdDbDwgFiler* filer, const OdDbObjectId& value) {
    filer->writeSoftPointerId(value);
  }
  static OdDbObjectId read(OdDbDatabase*, OdDbDwgFiler* filer) {
    return filer->readSoftPointerId();
  }
};

// The whole colour (word, colour name and book name): the undo filer's version asks for the
// full form.
struct KindColor {
  using Value = OdCmColor;
  static bool equal(const OdCmColor& stored, const OdCmColor& value) { return stored == value; }
  static void write(OdDbDwgFiler* filer, const OdCmColor& value) { value.dwgOutColor(filer); }
  static OdCmColor read(OdDbDatabase*, OdDbDwgFiler* filer) {
    OdCmColor color;
    color.dwgInColor(filer);
    return color;
  }
};

// Compared by code unit: a change of letter case is a change.
struct KindString {
  using Value = OdString;
  static bool equal(const OdString& stored, const OdString& value) {
    return stored.compare(value) == 0;
  }
  static void write(OdDbDwgFiler* filer, const OdString& value) { filer->writeString(value); }
  static OdString read(OdDbDatabase*, OdDbDwgFiler* filer) { return filer->readString(); }
};

struct KindTransparency {
  using Value = OdUInt32;
  static bool equal(OdUInt32 stored, OdUInt32 value) { return stored == value; }
  static void write(OdDbDwgFiler* filer, OdUInt32 value) {
    oddbDwgOutTransparency(OdCmPackedTransparency(value), filer);
  }
  static OdUInt32 read(OdDbDatabase*, OdDbDwgFiler* filer) {
    OdCmPackedTransparency transparency;
    oddbDwgInTransparency(transparency, filer);
    return transparency.value();
  }
};

// CANNOSCALE is recorded by the scale's name and comes back as the scale of that name in the
// annotation-scale collection (null when it has none).
struct KindAnnoScale {
  using Value = OdDbAnnotationScalePtr;
  static OdDbAnnotationScalePtr read(OdDbDatabase* database, OdDbDwgFiler* filer) {
    const OdString scaleName = filer->readString();
    const OdDbObjectContextManagerPtr manager = database->objectContextManager();
    const OdDbObjectContextCollection* scales =
        manager.isNull() ? nullptr
                         : manager->getContextCollection(OdString(kAnnotationScalesCollectionName));
    if (!scales)
      return OdDbAnnotationScalePtr();
    const OdDbObjectContextPtr context = scales->getContext(scaleName);
    if (context.isNull())
      return OdDbAnnotationScalePtr();
    return OdDbAnnotationScale::castChecked(context.get());
  }
};

[[noreturn]] void refuse(const OdChar* name) {
  throw OdError_InvalidSysvarValue(OdString(name));
}

[[noreturn]] void refuseRange(const OdChar* name, const OdDbHeaderCheck& check) {
  throw OdError_InvalidSysvarValue(OdString(name), OdInt32(check.min()), OdInt32(check.max()));
}

template <class T>
void checkInteger(const OdDbHeaderCheck& check, const OdChar* name, OdDbDatabase* database,
                  T value) {
  switch (check.form()) {
  case OdDbHeaderCheck::kNone:
    return;
  case OdDbHeaderCheck::kRange:
    if (double(value) < check.min() || double(value) > check.max())
      refuseRange(name, check);
    return;
  case OdDbHeaderCheck::kUnsignedRange: {
    const auto unsignedValue = static_cast<std::make_unsigned_t<T>>(value);
    if (double(unsignedValue) < check.min() || double(unsignedValue) > check.max())
      refuseRange(name, check);
    return;
  }
  case OdDbHeaderCheck::kPointMode: {
    // The point style bits 32 and 64 may be added to the shapes 0..4.
    const OdUInt32 shape = OdUInt32(OdInt32(value)) & ~OdUInt32(32 | 64);
    if (shape > 4)
      refuse(name);
    return;
  }
  case OdDbHeaderCheck::kLineWeightSet:
    OdSysVarValueCheck<OdDb::LineWeight>(name, database, OdDb::LineWeight(value)).validate();
    return;
  default:
    assert(false && "check form of another kind on an integer variable");
    return;
  }
}

void checkReal(const OdDbHeaderCheck& check, const OdChar* name, OdDbDatabase* database,
               double value) {
  // Five degrees and a right angle, each widened by 1e-10 (the error gives them unwidened).
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kJogMin = 5.0 * kPi / 180.0 - 1e-10;
  constexpr double kJogMax = kPi / 2.0 + 1e-10;
  // The comparisons are written so that a NaN passes every form.
  switch (check.form()) {
  case OdDbHeaderCheck::kNone:
    return;
  case OdDbHeaderCheck::kRealRange:
    OdSysVarValueCheck<double>(name, database, value).validateRange(check.min(), check.max());
    return;
  case OdDbHeaderCheck::kPositive:
    if (value <= 0.0)
      refuse(name);
    return;
  case OdDbHeaderCheck::kNotNegative:
    if (value < 0.0)
      refuse(name);
    return;
  case OdDbHeaderCheck::kJogAngle:
    if (value < kJogMin || value > kJogMax)
      throw OdError_InvalidSysvarValue(OdString(name), check.min(), check.max());
    return;
  default:
    assert(false && "check form of another kind on a real variable");
    return;
  }
}

void checkId(const OdDbHeaderCheck& check, const OdChar* name, OdDbDatabase* database,
             const OdDbObjectId& value) {
  const OdSysVarIdCheck idCheck(name, database, value);
  switch (check.form()) {
  case OdDbHeaderCheck::kNone:
    return;
  case OdDbHeaderCheck::kLayerId:
    oddbCheckLayerId(idCheck);
    return;
  case OdDbHeaderCheck::kLinetypeRecord:
    idCheck.validateTableMember(database->getLinetypeTableId(), /*allowNull=*/false);
    return;
  case OdDbHeaderCheck::kLinetypeId:
    oddbCheckLinetypeId(idCheck);
    return;
  case OdDbHeaderCheck::kDimStyleId:
    oddbCheckDimStyleId(idCheck);
    return;
  case OdDbHeaderCheck::kUcsId:
    oddbCheckUcsId(idCheck);
    return;
  case OdDbHeaderCheck::kTextStyleRecord:
    oddbCheckTextStyleId(idCheck, /*allowNull=*/false);
    return;
  case OdDbHeaderCheck::kTextStyleId:
    oddbCheckTextStyleId(idCheck, /*allowNull=*/true);
    return;
  case OdDbHeaderCheck::kBlockId:
    oddbCheckBlockId(idCheck);
    return;
  case OdDbHeaderCheck::kMLineStyleId:
    oddbCheckMLineStyleId(idCheck);
    return;
  case OdDbHeaderCheck::kPlotStyleNameId:
    oddbCheckPlotStyleNameId(idCheck);
    return;
  case OdDbHeaderCheck::kTableStyleId:
    oddbCheckTableStyleId(idCheck);
    return;
  case OdDbHeaderCheck::kMLeaderStyleId:
    oddbCheckMLeaderStyleId(idCheck);
    return;
  case OdDbHeaderCheck::kDetailViewStyleId:
    oddbCheckDetailViewStyleId(idCheck);
    return;
  case OdDbHeaderCheck::kSectionViewStyleId:
    oddbCheckSectionViewStyleId(idCheck);
    return;
  case OdDbHeaderCheck::kVisualStyleId:
    oddbCheckVisualStyleId(idCheck);
    return;
  case OdDbHeaderCheck::kMaterialId:
    oddbCheckMaterialId(idCheck);
    return;
  default:
    assert(false && "check form of another kind on an id variable");
    return;
  }
}

// Throws OdError_InvalidSysvarValue (or an id check's open error) when the check refuses the
// value; nothing has changed then.
template <class T>
void checkValue(const OdDbHeaderCheck& check, const OdChar* name, OdDbDatabase* database,
                const T& value) {
  if constexpr (std::is_integral_v<T>)
    checkInteger(check, name, database, value);
  else if constexpr (std::is_same_v<T, double>)
    checkReal(check, name, database, value);
  else if constexpr (std::is_same_v<T, OdDbObjectId>)
    checkId(check, name, database, value);
  else
    assert(check.form() == OdDbHeaderCheck::kNone && "no check for this kind of value");
}

void notifyWillChange(OdDbDatabase* database, OdDbDatabaseImpl* impl, const OdString& name,
                      Notice notice) {
  impl->fireVariableWillChange(database, name);
  (impl->*notice)(database);
  if (const OdRxEventImplPtr event = odrxGetEventImpl())
    event->fireVariableWillChange(database, name);
}

void notifyChanged(OdDbDatabase* database, OdDbDatabaseImpl* impl, const OdString& name,
                   Notice notice) {
  impl->fireVariableChanged(database, name);
  (impl->*notice)(database);
  if (const OdRxEventImplPtr event = odrxGetEventImpl())
    event->fireVariableChanged(database, name);
}

// Starts the undo record of the opcode when the write that just passed the gate is recorded:
// the filer to write the old value to, else null.
OdDbDwgFiler* startRecord(OdDbDatabaseImpl* impl, OdInt16 opcode) {
  OdDbUndoFiler* undoFiler = impl->partialUndoFiler();
  if (!undoFiler)
    return nullptr;
  undoFiler->writeClass(OdDbDatabase::classDescriptor());
  undoFiler->writeInt16(opcode);
  return undoFiler;
}

// The general family after the check; false when the value equals the stored one.
template <class Kind>
bool setGeneral(OdDbDatabase* database, typename Kind::Value& field,
                const typename Kind::Value& value, const SetterInfo& setter) {
  if (Kind::equal(field, value))
    return false;
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  const OdString name(setter.name);
  notifyWillChange(database, impl, name, setter.willChange);
  database->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  if (OdDbDwgFiler* undoFiler = startRecord(impl, setter.opcode))
    Kind::write(undoFiler, field);
  field = value;
  notifyChanged(database, impl, name, setter.changed);
  return true;
}

// The dimension family after the check: the write gate and the undo record come first.
template <class Kind>
void setDimension(OdDbDatabase* database, typename Kind::Value& field,
                  const typename Kind::Value& value, const SetterInfo& setter) {
  if (Kind::equal(field, value))
    return;
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  const OdString name(setter.name);
  database->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  if (OdDbDwgFiler* undoFiler = startRecord(impl, setter.opcode))
    Kind::write(undoFiler, field);
  notifyWillChange(database, impl, name, setter.willChange);
  field = value;
  notifyChanged(database, impl, name, setter.changed);
}

// The current text style record, opened as asked; the open's error, or
// OdError_NotThatKindOfClass for another kind of object.
OdDbTextStyleTableRecordPtr openCurrentTextStyle(const OdDbDatabase* database,
                                                 OdDb::OpenMode mode) {
  const OdDbObjectPtr object = database->getTEXTSTYLE().openObjectOrThrow(mode);
  return OdDbTextStyleTableRecord::castChecked(object.get());
}

// CANNOSCALE: the scale list and its collections are made ready first, on every call; the scale
// is compared by identity, recorded by name ("" for none) and stored as the collection's current
// context too.
void setAnnotationScale(OdDbDatabase* database, const OdDbAnnotationScalePtr& scale,
                        const SetterInfo& setter) {
  odDbSyncScaleCollections(database->getScaleListDictionaryId(/*createIfNotFound=*/true));
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  const OdDbAnnotationScalePtr current = impl->currentAnnoScale();
  if (current.get() == scale.get())
    return;
  const OdString name(setter.name);
  notifyWillChange(database, impl, name, setter.willChange);
  database->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  if (OdDbDwgFiler* undoFiler = startRecord(impl, setter.opcode))
    undoFiler->writeString(current.isNull() ? OdString() : current->getName());
  impl->setCurrentAnnoScale(scale);
  notifyChanged(database, impl, name, setter.changed);
}

// A general row's setter after the check. TEXTSIZE and TEXTSTYLE keep the current text style's
// last height used in step; CANNOSCALE holds an object.
template <class Kind, OdInt16 Opcode, class Field, class Value>
void setGeneralRow(OdDbDatabase* database, Field& field, const Value& value,
                   const SetterInfo& setter) {
  if constexpr (Opcode == kOpcodeCANNOSCALE) {
    setAnnotationScale(database, value, setter);
  } else if constexpr (Opcode == kOpcodeTEXTSIZE) {
    // The new size becomes the style's last height used, through the style's own write gate.
    if (setGeneral<KindTextSize>(database, field, value, setter))
      openCurrentTextStyle(database, OdDb::kForWrite)->setLastHeightUsed(value);
  } else if constexpr (Opcode == kOpcodeTEXTSTYLE) {
    // The style's last height used becomes TEXTSIZE without TEXTSIZE's notices or record.
    if (setGeneral<Kind>(database, field, value, setter))
      OdDbDatabaseImpl::getImpl(database)->m_header.m_TEXTSIZE =
          openCurrentTextStyle(database, OdDb::kForRead)->lastHeightUsed();
  } else {
    setGeneral<Kind>(database, field, value, setter);
  }
}

} // namespace

#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  ODDB_HEADER_IF_SET(                                                                              \
      access, void OdDbDatabase::set##name(type value) {                                           \
        static constexpr SetterInfo kSetter{u"" #name, u"" #name, opcode,                          \
                                            &OdDbDatabaseImpl::fireWillChange##name,               \
                                            &OdDbDatabaseImpl::fireChanged##name};                 \
        if (!isUndoing())                                                                          \
          checkValue(OdDbHeaderChecks::check, kSetter.errorName, this, value);                     \
        setGeneralRow<Kind##kind, opcode>(this, impl()->m_header.m_##name, value, kSetter);        \
      })
#include "database/core/dbimpl/OdDbHeaderVars.def"

// Dimension setters skip their check while the database is being undone, as the general ones
// do: a value that reached the header unchecked (from a file) must come back on undo.
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  void OdDbDatabase::set##name(type value) {                                                       \
    static constexpr LowerCaseName kErrorName(u"" #name);                                          \
    static constexpr SetterInfo kSetter{u"" #name, kErrorName.text, opcode,                        \
                                        &OdDbDatabaseImpl::fireWillChange##name,                   \
                                        &OdDbDatabaseImpl::fireChanged##name};                     \
    if (!isUndoing())                                                                              \
      checkValue(OdDbHeaderChecks::check, kSetter.errorName, this, value);                         \
    setDimension<Kind##kind>(this, impl()->m_##name, value, kSetter);                              \
  }
#include "database/core/symboltables/OdDimVars.def"

void oddbCheckVariableValue(const OdDbHeaderCheck& check, const OdChar* name,
                            OdDbDatabase* database, OdUInt8 value) {
  checkValue(check, name, database, value);
}

void oddbCheckVariableValue(const OdDbHeaderCheck& check, const OdChar* name,
                            OdDbDatabase* database, OdInt16 value) {
  checkValue(check, name, database, value);
}

void oddbCheckVariableValue(const OdDbHeaderCheck& check, const OdChar* name,
                            OdDbDatabase* database, OdInt32 value) {
  checkValue(check, name, database, value);
}

void oddbCheckVariableValue(const OdDbHeaderCheck& check, const OdChar* name,
                            OdDbDatabase* database, double value) {
  checkValue(check, name, database, value);
}

void oddbCheckVariableValue(const OdDbHeaderCheck& check, const OdChar* name,
                            OdDbDatabase* database, const OdDbObjectId& value) {
  checkValue(check, name, database, value);
}

bool oddbReplayHeaderSetter(OdDbDatabase* database, OdInt16 opcode, OdDbDwgFiler* undoFiler) {
  // Each setter records the value it replaces, so the replay writes the inverse record.
#define ODDB_REPLAY_SETTER(name, kind, opcode)                                                     \
  case opcode:                                                                                     \
    database->set##name(Kind##kind::read(database, undoFiler));                                    \
    return true;
  switch (opcode) {
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  ODDB_HEADER_IF_SET(access, ODDB_REPLAY_SETTER(name, kind, opcode))
#include "database/core/dbimpl/OdDbHeaderVars.def"
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  ODDB_REPLAY_SETTER(name, kind, opcode)
#include "database/core/symboltables/OdDimVars.def"
  default:
    return false;
  }
#undef ODDB_REPLAY_SETTER
}
