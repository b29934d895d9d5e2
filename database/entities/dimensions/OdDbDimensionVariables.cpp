// The dimension variables of a dimension: effective values through the overrides of its
// "DSTYLE" section, the whole effective set as a style record, and the arrow flips.

#include "database/entities/dimensions/OdDbDimension.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "runtime/objects/OdError.h"

#include <string_view>

namespace {

// The bit of a fit variable kept per annotation scale; 0 for the others.
constexpr OdUInt8 perScaleBit(std::string_view key) {
  // The accessor macro evaluates this at compile time with the key text of each row, so a string
  // must match its key exactly. A further per-scale variable needs a branch here and a case in
  // both switches below, because their default branch handles Dimtmove.
  if (key == "Dimtofl")
    return OdDbDimensionObjectContextData::kDimtofl;
  if (key == "Dimsoxd")
    return OdDbDimensionObjectContextData::kDimsoxd;
  if (key == "Dimatfit")
    return OdDbDimensionObjectContextData::kDimatfit;
  if (key == "Dimtix")
    return OdDbDimensionObjectContextData::kDimtix;
  if (key == "Dimtmove")
    return OdDbDimensionObjectContextData::kDimtmove;
  return 0;
}

// The value a non-default scale keeps for the variable; false when it keeps none.
template <class T>
bool perScaleValue(const OdDbDimension* dimension, OdUInt8 bit, T& value) {
  // Without such a context, or with one that has no override for this bit, the accessor goes on to
  // the value from the style and the entity's own overrides.
  const OdDbDimensionObjectContextDataPtr context = OdDbDimensionImpl::nonDefaultContext(dimension);
  if (context.isNull() || !context->hasOverride(bit))
    return false;
  switch (bit) {
  case OdDbDimensionObjectContextData::kDimtofl:
    value = T(context->dimtofl());
    break;
  case OdDbDimensionObjectContextData::kDimsoxd:
    value = T(context->dimsoxd());
    break;
  case OdDbDimensionObjectContextData::kDimatfit:
    value = T(context->dimatfit());
    break;
  case OdDbDimensionObjectContextData::kDimtix:
    value = T(context->dimtix());
    break;
  // Only Dimtmove arrives here: the bits come from perScaleBit, and the accessors skip this call
  // when the bit is 0.
  default:
    value = T(context->dimtmove());
    break;
  }
  return true;
}

// Stores the value in the current scale's data (range-checked unless undoing); true when the
// entity-level override is to be set as well (no current scale, or the default one).
template <class T>
bool setPerScaleValue(OdDbDimension* dimension, OdUInt8 bit, T value) {
  // Unlike the read path, this takes the current context even when it is the default one, so the
  // default scale's data is kept in step with the entity-level override.
  const OdDbDimensionObjectContextDataPtr context = OdDbDimensionImpl::currentContext(dimension);
  if (context.isNull())
    return true;
  // The check runs before the store, so a refused value leaves both the data and its override bit
  // as they were. Dimatfit accepts 0 to 3, so 4 throws; Dimtmove accepts 0 to 2, so 3 throws.
  const auto checkRange = [&](const char16_t* name, int upper) {
    if (!dimension->isUndoing() && (int(value) < 0 || int(value) > upper))
      throw OdError_InvalidSysvarValue(OdString(name), 0, upper);
  };
  switch (bit) {
  case OdDbDimensionObjectContextData::kDimtofl:
    context->setDimtofl(bool(value));
    break;
  case OdDbDimensionObjectContextData::kDimsoxd:
    context->setDimsoxd(bool(value));
    break;
  case OdDbDimensionObjectContextData::kDimatfit:
    checkRange(u"Dimatfit", 3);
    context->setDimatfit(OdInt16(value));
    break;
  case OdDbDimensionObjectContextData::kDimtix:
    context->setDimtix(bool(value));
    break;
  default:
    checkRange(u"Dimtmove", 2);
    context->setDimtmove(OdInt16(value));
    break;
  }
  // perScaleValue looks at this bit before it reads the value, so without it the stored number
  // would be ignored.
  context->setOverride(bit, true);
  // For any other scale the result is false and the setter stops, which leaves the entity-level
  // override, and with it the other scales, unchanged.
  return context->isDefaultContext();
}

} // namespace

// The five fit variables read and write the current annotation scale's value first.
#define ODDB_DIM_VAR_ROW(type, name, key, accessor, kind, imperial, metric, dxfCode, opcode,       \
                         check)                                                                    \
  ODDB_DIM_VAR_VALUE(kind) OdDbDimension::accessor() const {                                       \
    requireOpenForRead();                                                                          \
    if constexpr (perScaleBit(#key) != 0) {                                                        \
      ODDB_DIM_VAR_VALUE(kind) value{};                                                            \
      if (perScaleValue(this, perScaleBit(#key), value))                                           \
        return value;                                                                              \
    }                                                                                              \
    return oddb##key(OdDbDimensionImpl::getImpl(this)->dimStyleId(), this);                        \
  }                                                                                                \
  void OdDbDimension::set##key(ODDB_DIM_VAR_PARAM(kind) value) {                                   \
    requireOpenForWrite();                                                                         \
    if constexpr (perScaleBit(#key) != 0) {                                                        \
      if (!setPerScaleValue(this, perScaleBit(#key), value))                                       \
        return;                                                                                    \
    }                                                                                              \
    oddbSet##key(this, value, true);                                                               \
  }
#include "database/core/symboltables/OdDimVars.def"

void OdDbDimension::getDimstyleData(OdDbDimStyleTableRecord* record) const {
  requireOpenForRead();
  oddbGetDimStyleData(OdDbDimensionImpl::getImpl(this)->dimStyleId(), this, record);
}

// The style id is read at the time of the call, so code that also assigns a new style must do that
// first, as applyDatabaseDimStyle does.
void OdDbDimension::setDimstyleData(const OdDbDimStyleTableRecord* record) {
  requireOpenForWrite();
  oddbSetDimStyleData(OdDbDimensionImpl::getImpl(this)->dimStyleId(), this, record);
}

OdInt16 OdDbDimension::textFillSettings(OdCmColor& color) const {
  // The colour is written to the caller whatever the fill mode is. The extended data writer stores
  // it only for mode 2.
  color = dimtfillclr();
  return dimtfill();
}

bool OdDbDimension::dimfxlonValue() const {
  return dimfxlon();
}

double OdDbDimension::dimfxlValue() const {
  return dimfxl();
}

// The flips are plain flags of the dimension, with no style value or per-scale value behind them.
// They are saved through the kFlipArrow application of the extended data.
bool OdDbDimension::isArrowFirstFlipped() const {
  requireOpenForRead();
  return OdDbDimensionImpl::getImpl(this)->m_firstArrowFlipped;
}

bool OdDbDimension::isArrowSecondFlipped() const {
  requireOpenForRead();
  return OdDbDimensionImpl::getImpl(this)->m_secondArrowFlipped;
}

// The write request comes before the change, as in the other setters, so that the dimension is
// open for write when the flag is set.
void OdDbDimension::setArrowFirstIsFlipped(bool flipped) {
  requireOpenForWrite();
  OdDbDimensionImpl::getImpl(this)->m_firstArrowFlipped = flipped;
}

void OdDbDimension::setArrowSecondIsFlipped(bool flipped) {
  requireOpenForWrite();
  OdDbDimensionImpl::getImpl(this)->m_secondArrowFlipped = flipped;
}

// recomputeDimBlock calls this before it hands the dimension to the extension, so that a dimension
// in a database has a style to build from. A dimension outside a database is left as it is.
void OdDbDimension::ensureDimensionStyle() {
  OdDbDatabase* db = database();
  if (!db)
    return;
  OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(this);
  // An erased style counts as missing, although its id is not null.
  if (!impl->dimStyleId().isNull() && !impl->dimStyleId().isErased())
    return;
  applyDatabaseDimStyle(db);
}

// Gives the dimension the database's current style and then the header's variables. A null
// database leaves the dimension unchanged.
void OdDbDimension::applyDatabaseDimStyle(OdDbDatabase* database) {
  if (!database)
    return;
  requireOpenForWrite();
  OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(this);
  // The style id has to be set before the overrides, because the next call passes it on as the
  // base they are relative to. In the other order they would be worked out against the previous
  // style.
  impl->setDimStyleId(database->getDIMSTYLE());
  // The header's variables, as overrides relative to that style.
  oddbSetDimStyleData(impl->dimStyleId(), this, oddbHeaderDimStyleRecord(database).get());
}

namespace {

// The style record's own value of a linetype variable; null when the style does not open.
OdDbObjectId styleLinetype(const OdDbDimension* dimension,
                           OdDbObjectId (OdDbDimStyleTableRecord::*getter)() const) {
  // The cast turns both a failed open and an object of another class into a null pointer, so one
  // test covers both.
  const OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::cast(
      OdDbDimensionImpl::getImpl(dimension)->dimStyleId().openObjectOrNull().get());
  return style.isNull() ? OdDbObjectId() : (style.get()->*getter)();
}

} // namespace

// The effective value is tried first, and a null id there falls back to the style's own record.
// With a null override and a style linetype L the result is L; the result is null only if the
// style gives none either.
OdDbObjectId OdDbDimension::effectiveDimLinetype() const {
  const OdDbObjectId id = dimltype();
  return id.isNull() ? styleLinetype(this, &OdDbDimStyleTableRecord::dimltype) : id;
}

OdDbObjectId OdDbDimension::effectiveExt1Linetype() const {
  const OdDbObjectId id = dimltex1();
  return id.isNull() ? styleLinetype(this, &OdDbDimStyleTableRecord::dimltex1) : id;
}

OdDbObjectId OdDbDimension::effectiveExt2Linetype() const {
  const OdDbObjectId id = dimltex2();
  return id.isNull() ? styleLinetype(this, &OdDbDimStyleTableRecord::dimltex2) : id;
}

// Copies each header variable of the database into a new style record, which is not added to any
// table here. The smart pointer returned keeps it alive, and the database must not be null.
OdDbDimStyleTableRecordPtr oddbHeaderDimStyleRecord(OdDbDatabase* database) {
  // A value the record refuses keeps the record's own.
  const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::createObject();
// Each variable has its own try block, so one refused value does not stop the rows after it. Only
// OdError is caught; an exception of another type leaves the function.
#define ODDB_DIM_VAR_ROW(type, name, key, accessor, kind, imperial, metric, dxfCode, opcode,       \
                         check)                                                                    \
  try {                                                                                            \
    record->set##key(static_cast<ODDB_DIM_VAR_VALUE(kind)>(database->get##name()));                \
  } catch (const OdError&) {                                                                       \
  }
#include "database/core/symboltables/OdDimVars.def"
  return record;
}
