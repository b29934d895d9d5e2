#pragma once
// Table styles ("AcDbTableStyle", DXF "TABLESTYLE") and multileader styles ("AcDbMLeaderStyle",
// DXF "MLEADERSTYLE"), kept in the named-objects dictionaries "ACAD_TABLESTYLE" and
// "ACAD_MLEADERSTYLE". Here their names and their place in the dictionary, and the cell styles of
// a table style; the other cell and leader settings come with the table and multileader code.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdCmColor;
class OdDbDatabase;

class OdDbTableStyle : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbTableStyle)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbObject)
  OD_DB_UNREAD_DXF_FIELDS(OdDbObject)

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Read gate.
  OdString getName() const;
  // Write gate.
  void setName(const OdString& name);
  // The settings of a new style of the database (its measurement system); write gate.
  void setDatabaseDefaults(OdDbDatabase* database);
  // Stores the style under its name in "ACAD_TABLESTYLE" (made when missing); its id.
  OdDbObjectId postTableStyleToDb(OdDbDatabase* database, const OdString& name);

  // A new style holds the cell styles "_DATA" (id 3), "_TITLE" (1) and "_HEADER" (2) and, beside
  // them, the style of the table as a whole, "Table" (4). Read gate for both.
  // The id of the cell style of the name (exact comparison); 0 when there is none.
  OdInt32 cellStyleIdByName(const OdString& name) const;
  // The name of the cell style of the id; empty when there is none.
  OdString cellStyleNameById(OdInt32 id) const;

  // The settings of the style as a whole; read gate. Flow direction: 0 rows run down, 1 up (bit
  // 0x10000 of the flags of "Table"); the margins are those of "Table" (code 2 horizontal, code 1
  // vertical).
  OdInt32 flowDirection() const;
  double horizontalCellMargin() const;
  double verticalCellMargin() const;
  bool isTitleSuppressed() const;
  bool isHeaderSuppressed() const;

  // The values of a cell style by its name; read gate. "Table" and the empty name give the style
  // of the table itself, except for cellTextStyle, which looks only among the named cell styles.
  // A name the style does not define gives: text style null, text height 0.0, alignment 1,
  // colours of method none, rotation 0.0, margin 0.0.
  OdDbObjectId cellTextStyle(const OdString& name) const;
  // The fixed height of the cell style's text style when it has one, else the cell style's.
  double cellTextHeight(const OdString& name) const;
  OdInt32 cellAlignment(const OdString& name) const;
  OdCmColor cellColor(const OdString& name) const;
  OdCmColor cellBackgroundColor(const OdString& name) const;
  double cellRotation(const OdString& name) const;
  // Margin codes 1, 2, 4, 8, 16 and 32 (OdCellMarginKind); 0.0 for another code.
  double cellMargin(OdInt32 marginKind, const OdString& name) const;
  // One grid line (OdGridLineKind 1 to 32) of a cell style. A name the style does not define, or
  // another kind, gives: lineweight -3, colour by layer, visibility 0, spacing 0.0, line style 1,
  // linetype null.
  OdInt32 cellGridLineWeight(OdInt32 gridLineKind, const OdString& name) const;
  OdCmColor cellGridColor(OdInt32 gridLineKind, const OdString& name) const;
  OdInt32 cellGridVisibility(OdInt32 gridLineKind, const OdString& name) const;
  double cellGridDoubleLineSpacing(OdInt32 gridLineKind, const OdString& name) const;
  OdInt32 cellGridLineStyle(OdInt32 gridLineKind, const OdString& name) const;
  OdDbObjectId cellGridLinetype(OdInt32 gridLineKind, const OdString& name) const;

protected:
  explicit OdDbTableStyle(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbTableStylePtr = OdSmartPtr<OdDbTableStyle>;

class OdDbMLeaderStyle : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbMLeaderStyle)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbObject)
  OD_DB_UNREAD_DXF_FIELDS(OdDbObject)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdString getName() const;
  void setName(const OdString& name);
  void setDatabaseDefaults(OdDbDatabase* database);
  // Stores the style under its name in "ACAD_MLEADERSTYLE" (made when missing); its id.
  OdDbObjectId postMLeaderStyleToDb(OdDbDatabase* database, const OdString& name);

protected:
  explicit OdDbMLeaderStyle(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbMLeaderStylePtr = OdSmartPtr<OdDbMLeaderStyle>;
