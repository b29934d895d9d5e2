// The plain getters and setters of a dimension style's 78 variables, generated from
// OdDimVars.def.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"

#include "database/core/dbimpl/OdDbHeaderCheck.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdCmColor.h"

namespace {

using Impl = OdDbDimStyleTableRecordImpl;

// What a style's setter checks: the table's check of the few variables a style checks at all; a
// style's text style may not be null.
OdDbHeaderCheck recordCheck(int dxfCode, const OdDbHeaderCheck& tableCheck) {
  switch (dxfCode) {
  case 40:  // DIMSCALE
  case 77:  // DIMTAD
  case 279: // DIMTMOVE
  case 289: // DIMATFIT
  case 341: // DIMLDRBLK
  case 342: // DIMBLK
    return tableCheck;
  case 340: // DIMTXSTY
    return OdDbHeaderChecks::TextStyleRecord;
  default:
    return OdDbHeaderChecks::NoCheck;
  }
}

template <class Field, class T>
void setVariable(OdDbDimStyleTableRecord* record, Field OdDimensionInfo::*field, const T& value,
                 const OdDbHeaderCheck& check, const OdChar* key) {
  if (!record->isUndoing())
    oddbCheckAccessorValue(check, key, record->database(), value);
  record->requireOpenForWrite();
  Impl* impl = Impl::getImpl(record);
  impl->countChange();
  impl->m_dimInfo.*field = static_cast<Field>(value);
}

} // namespace

#define ODDB_DIM_VAR_ROW(type, name, key, accessor, kind, imperial, metric, dxfCode, opcode,       \
                         check)                                                                    \
  ODDB_DIM_VAR_VALUE(kind) OdDbDimStyleTableRecord::accessor() const {                             \
    return static_cast<ODDB_DIM_VAR_VALUE(kind)>(                                                  \
        static_cast<const Impl*>(requireOpenForRead())->m_dimInfo.m_##name);                       \
  }                                                                                                \
  void OdDbDimStyleTableRecord::set##key(ODDB_DIM_VAR_PARAM(kind) value) {                         \
    setVariable(this, &OdDimensionInfo::m_##name, value,                                           \
                recordCheck(dxfCode, OdDbHeaderChecks::check), u"" #key);                          \
  }
#include "database/core/symboltables/OdDimVars.def"
