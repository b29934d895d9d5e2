#pragma once
// OdDimensionInfo: the block of the 78 dimension variables (symboltables/OdDimVars.def) that the
// drawing header and every dimension style record keep: the database implementation has it as
// its first base, a dimension style record's implementation as a member. Members are named
// m_<NAME> and read and written directly by their owners; the strings and colours also have
// accessors. The block checks nothing: its operations store what they are given.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdCmColor.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

class OdAuditInfo;
class OdDbDatabase;
class OdDbObject;
class OdResBuf;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

class OdDimensionInfo {
public:
  // Every variable takes its imperial value.
  OdDimensionInfo() = default;
  virtual ~OdDimensionInfo() = default;
  OdDimensionInfo(const OdDimensionInfo&) = default;
  // Member by member, in block order.
  OdDimensionInfo& operator=(const OdDimensionInfo&) = default;

  // All 78 variables to the imperial values for measurement 0, to the metric ones for any other.
  virtual void setDefaults(int measurement);

  OdString dimapost() const { return m_DIMAPOST; }
  OdString dimpost() const { return m_DIMPOST; }
  OdString dimmzs() const { return m_DIMMZS; }
  OdString dimaltmzs() const { return m_DIMALTMZS; }
  void setDimapost(OdString value) { m_DIMAPOST = value; }
  void setDimpost(OdString value) { m_DIMPOST = value; }
  void setDimmzs(OdString value) { m_DIMMZS = value; }
  void setDimaltmzs(OdString value) { m_DIMALTMZS = value; }
  OdCmColor dimclrd() const { return m_DIMCLRD; }
  OdCmColor dimclre() const { return m_DIMCLRE; }
  OdCmColor dimclrt() const { return m_DIMCLRT; }
  OdCmColor dimtfillclr() const { return m_DIMTFILLCLR; }
  void setDimclrd(OdCmColor value) { m_DIMCLRD = value; }
  void setDimclre(OdCmColor value) { m_DIMCLRE = value; }
  void setDimclrt(OdCmColor value) { m_DIMCLRT = value; }
  void setDimtfillclr(OdCmColor value) { m_DIMTFILLCLR = value; }

  // The legacy values composed from their modern pairs: DIMFIT from DIMATFIT and DIMTMOVE,
  // DIMUNIT from DIMLUNIT and DIMFRAC (symboltables/OdDimVarValues.h has the tables).
  int dimfit() const;
  int dimunit() const;
  // The split back: DIMTMOVE then DIMATFIT; DIMFRAC then DIMLUNIT.
  void setDimfit(int value);
  void setDimunit(int value);

  // Audits the variables that have a value rule, in block order, under their keys ("Dimasz"):
  // ranges, flags, lineweights, the arrowhead blocks, text style and linetypes, and the three
  // dimension colours; fixes go to the imperial or metric default by the database's MEASUREMENT
  // (1: metric). With an owner the findings name it, else "Database header".
  void audit(OdAuditInfo* auditInfo, OdDbDatabase* database, const OdDbObject* owner);

  // Writes the variable of the DXF group code from the buffer (the caller keeps it). Codes 5, 6
  // and 7 take an arrowhead block name for DIMBLK, DIMBLK1 and DIMBLK2; handles and names are
  // resolved in `database`. A code outside the block changes nothing. OdError_InvalidResBuf for a
  // null buffer or one of the wrong kind (the variable keeps its value); a colour from a buffer
  // that is neither 5011 nor 16-bit raises a plain OdError 68; OdError 122 for a name or handle
  // without a database.
  void setByDxfCode(int groupCode, const OdResBuf* value, OdDbDatabase* database);
  // A new buffer with the variable of the group code in extended-data form (1000 string, 1005
  // handle, 1040 real, 1070 every integer, flag, byte, lineweight and colour index); null for
  // codes 5, 6, 7 and codes outside the block.
  OdResBufPtr getByDxfCode(int groupCode) const;

#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  type m_##name = imperial;
#include "database/core/symboltables/OdDimVars.def"
};
