// The dimension variables of a dimension: effective values through the overrides of its
// "DSTYLE" section, the whole effective set as a style record, and the arrow flips.

#include "database/entities/dimensions/OdDbDimension.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "runtime/objects/OdError.h"

#define ODDB_DIM_VAR_ROW(type, name, key, accessor, kind, imperial, metric, dxfCode, opcode,       \
                         check)                                                                    \
  ODDB_DIM_VAR_VALUE(kind) OdDbDimension::accessor() const {                                       \
    requireOpenForRead();                                                                          \
    return oddb##key(OdDbDimensionImpl::getImpl(this)->dimStyleId(), this);                        \
  }                                                                                                \
  void OdDbDimension::set##key(ODDB_DIM_VAR_PARAM(kind) value) {                                   \
    requireOpenForWrite();                                                                         \
    oddbSet##key(this, value, true);                                                               \
  }
#include "database/core/symboltables/OdDimVars.def"

void OdDbDimension::getDimstyleData(OdDbDimStyleTableRecord* record) const {
  requireOpenForRead();
  oddbGetDimStyleData(OdDbDimensionImpl::getImpl(this)->dimStyleId(), this, record);
}

void OdDbDimension::setDimstyleData(const OdDbDimStyleTableRecord* record) {
  requireOpenForWrite();
  oddbSetDimStyleData(OdDbDimensionImpl::getImpl(this)->dimStyleId(), this, record);
}

OdInt16 OdDbDimension::textFillSettings(OdCmColor& color) const {
  color = dimtfillclr();
  return dimtfill();
}

bool OdDbDimension::dimfxlonValue() const {
  return dimfxlon();
}

double OdDbDimension::dimfxlValue() const {
  return dimfxl();
}

bool OdDbDimension::isArrowFirstFlipped() const {
  requireOpenForRead();
  return OdDbDimensionImpl::getImpl(this)->m_firstArrowFlipped;
}

bool OdDbDimension::isArrowSecondFlipped() const {
  requireOpenForRead();
  return OdDbDimensionImpl::getImpl(this)->m_secondArrowFlipped;
}

void OdDbDimension::setArrowFirstIsFlipped(bool flipped) {
  requireOpenForWrite();
  OdDbDimensionImpl::getImpl(this)->m_firstArrowFlipped = flipped;
}

void OdDbDimension::setArrowSecondIsFlipped(bool flipped) {
  requireOpenForWrite();
  OdDbDimensionImpl::getImpl(this)->m_secondArrowFlipped = flipped;
}

void OdDbDimension::ensureDimensionStyle() {
  OdDbDatabase* db = database();
  if (!db)
    return;
  OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(this);
  if (!impl->dimStyleId().isNull() && !impl->dimStyleId().isErased())
    return;
  requireOpenForWrite();
  impl->setDimStyleId(db->getDIMSTYLE());
  // The header's variables, as overrides relative to that style.
  oddbSetDimStyleData(impl->dimStyleId(), this, oddbHeaderDimStyleRecord(db).get());
}

OdDbDimStyleTableRecordPtr oddbHeaderDimStyleRecord(OdDbDatabase* database) {
  // A value the record refuses keeps the record's own.
  const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::createObject();
#define ODDB_DIM_VAR_ROW(type, name, key, accessor, kind, imperial, metric, dxfCode, opcode,       \
                         check)                                                                    \
  try {                                                                                            \
    record->set##key(static_cast<ODDB_DIM_VAR_VALUE(kind)>(database->get##name()));                \
  } catch (const OdError&) {                                                                       \
  }
#include "database/core/symboltables/OdDimVars.def"
  return record;
}
