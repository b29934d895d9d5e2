#pragma once
// Dimension-variable overrides of single entities (dimensions, leaders, tolerances): the DSTYLE
// section of the entity's "ACAD" extended data (symboltables/OdDimVarValues.h has its layout and
// look-ups), the effective values (override, else the entity's dimension style), the effective
// set as a style record, the per-variable getters and setters generated from OdDimVars.def, and
// the audit of a section.
//
// An entity argument is any object that carries overrides; writers need it open for write. A
// style id may be null or fail to open: the lookups then use the first dimension style of the
// database.

#include "database/core/OdDbObjectId.h"
#include "database/core/symboltables/OdDimVarTypes.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/SmartPtr.h"

class OdAuditInfo;
class OdCmColor;
class OdDbDatabase;
class OdDbDimStyleTableRecord;
class OdDbObject;
class OdResBuf;
class OdString;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

// Writes the override of the group code: the value of an existing pair becomes a copy of
// `value`; otherwise a new pair (1070 code, `value` itself) goes right after the "{", in a new
// section right after the 1001 item when there is none ("ACAD" extended data made when missing).
void oddbSetDimVarOverride(OdDbObject* object, int groupCode, OdResBuf* value);
// The style's value of the group code in extended-data form (OdDimensionInfo::getByDxfCode);
// null for codes outside the block. A style id that gives no dimension style stands for the
// first one of the database: OdError_WithId when that does not open, OdError_NotThatKindOfClass
// when it is no dimension style, OdError 122 without a database.
OdResBufPtr oddbGetStyleDimVar(const OdDbObjectId& styleId, int groupCode, OdDbDatabase* database);
// The entity's override of the code, else the style's value (in the entity's database).
OdResBufPtr oddbGetEffectiveDimVar(const OdDbObjectId& styleId, int groupCode,
                                   const OdDbObject* object);
// DIMBLK, DIMBLK1 or DIMBLK2 (342, 343, 344): the override by id, else the override by name (5,
// 6, 7; the standard block made when missing), else the style's id.
OdDbObjectId oddbGetEffectiveArrowBlockId(const OdDbObjectId& styleId, const OdDbObject* object,
                                          int groupCode);
// Fills the record (write gate) with the effective set: the style's block (the first style's for
// a null id; the record's own values when the style does not open), then every override pair.
// eInvalidResBufWithDimensionStyleData when a pair's value has the wrong kind (the pair is
// skipped) or a code has no value (the scan ends); eOk otherwise.
OdResult oddbApplyDimVarOverrides(const OdDbObjectId& styleId, const OdDbObject* object,
                                  OdDbDimStyleTableRecord* record);
// oddbApplyDimVarOverrides, reporting a refused value as warning 311 with the entity's id.
void oddbGetDimStyleData(const OdDbObjectId& styleId, const OdDbObject* object,
                         OdDbDimStyleTableRecord* record);
// Replaces the entity's DSTYLE section by the record's differences from the style (read gate on
// the record; OdError_WithId when the style does not open), pairs in block order; no section
// remains when there are none.
void oddbSetDimStyleData(const OdDbObjectId& styleId, OdDbObject* object,
                         const OdDbDimStyleTableRecord* record);

// The 78 pairs, oddbDimadec / oddbSetDimadec ... oddbDimaltmzs / oddbSetDimaltmzs. A getter
// gives the effective value; a stored value of the wrong kind is reported as warning 311 with the
// entity's id and gives the variable's default by MEASUREMENT (imperial without a database). A
// setter with `validate` (skipped while the entity is being undone) refuses what the variable's
// check refuses (OdError_InvalidSysvarValue with its key), then writes the override; DIMBLK,
// DIMBLK1 and DIMBLK2 first drop the name pair of code 5, 6 or 7.
#define ODDB_DIM_VAR_ROW(type, name, key, accessor, kind, imperial, metric, dxfCode, opcode,       \
                         check)                                                                    \
  ODDB_DIM_VAR_VALUE(kind) oddb##key(const OdDbObjectId& styleId, const OdDbObject* object);       \
  void oddbSet##key(OdDbObject* object, ODDB_DIM_VAR_PARAM(kind) value, bool validate = true);
#include "database/core/symboltables/OdDimVars.def"

// The DIMSCALE override with its check (a negative value refused under "Dimscale").
void oddbSetDimscaleOverride(OdDbObject* object, double value, bool validate = true);

// Audits the entity's DSTYLE section: a value of the wrong kind, or a real one that is damage (see
// oddbRepairDimVarOverridesOnLoad), is reported ("Dimension overrides data with group code %d",
// "Invalid", "Set to Default") and in fix mode replaced by
// the variable's default; a section that breaks off ("Dimension overrides", "Invalid",
// "Removed") loses, in fix mode, every "ACAD" item after the 1001 item. The findings are counted
// once at the end; the extended data is stored only in fix mode.
void oddbAuditDimVarOverrides(OdAuditInfo* auditInfo, const OdDbObjectId& objectId);
// On load: the real overrides of the object's "DSTYLE" section that are damage (not finite, of
// 1e100 or more, or refused by their variable's check) take their variable's default, each
// reported to the audit information, or without one as a warning of the host. The object must be
// open for write; true when something was repaired.
bool oddbRepairDimVarOverridesOnLoad(OdDbObject* object, OdAuditInfo* auditInfo);
// The same on `chain`, the object's "ACAD" extended data as getXData gives it (null: none): the
// chain is repaired in place, and stored when something was repaired.
bool oddbRepairDimVarOverridesOnLoad(OdDbObject* object, OdAuditInfo* auditInfo,
                                     const OdResBufPtr& chain);
