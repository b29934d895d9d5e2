#pragma once
// Table styles ("AcDbTableStyle", DXF "TABLESTYLE") and multileader styles ("AcDbMLeaderStyle",
// DXF "MLEADERSTYLE"), kept in the named-objects dictionaries "ACAD_TABLESTYLE" and
// "ACAD_MLEADERSTYLE". Here their names and their place in the dictionary, and the cell styles of
// a table style; the other cell and leader settings come with the table and multileader code.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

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
