#pragma once
// OdDbBaseDatabasePE: the protocol extension of the database class through which code that does not
// know the database's own interface works with a database. The database attaches its
// implementation; its operations come with the database.

#include "database/core/OdDbObjectId.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"
#include "runtime/values/OdJulianDateTime.h"

class OdDbBaseHostAppServices;
class OdGePoint3d;
class OdGiLinetype;
class OdGiTextStyle;
class OdRxIterator;
class OdUnitsFormatter;

class OdDbBaseDatabasePE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbBaseDatabasePE);

public:
  // The host services the database was created with; null for no database. The base answers
  // for a drawing database (OdDbDatabase::appServices).
  virtual OdDbBaseHostAppServices* appServices(OdRxObject* database) const;
  // The file the database was read from or last saved to; empty by default.
  virtual OdString fileName(OdRxObject* database) const;

  // The operations below raise OdError 3 in the base; the drawing database's extension answers
  // them.
  virtual void startTransaction(OdRxObject* database) const;
  virtual void endTransaction(OdRxObject* database) const;
  // The names of the named views of a layout and two corners of each (upper right, lower left).
  virtual void getLayoutViews(OdRxObject* database, const OdDbObjectId& layoutId,
                              OdArray<OdString>& names, OdArray<OdGePoint3d>& corners) const;
  // OdError 3 always.
  virtual void unsupportedOperation() const;
  virtual OdSmartPtr<OdRxIterator> newLayerIterator(OdRxObject* database) const;
  virtual OdRxObjectPtr currentLayout(OdRxObject* database) const;
  virtual void setCurrentLayout(OdRxObject* database, const OdString& name) const;
  virtual OdSmartPtr<OdRxIterator> newLayoutIterator(OdRxObject* database) const;
  virtual OdRxObjectPtr findLayoutNamed(OdRxObject* database, const OdString& name) const;
  virtual OdDbObjectId findLayoutIdNamed(OdRxObject* database, const OdString& name) const;
  virtual OdRxObjectPtr modelLayout(OdRxObject* database) const;
  virtual OdJulianDateTime getCreationTime(OdRxObject* database) const;
  virtual OdJulianDateTime getUpdateTime(OdRxObject* database) const;
  virtual OdString getFingerPrintGuid(OdRxObject* database) const;
  virtual OdString getVersionGuid(OdRxObject* database) const;
  virtual OdInt32 getUnits(OdRxObject* database) const;
  virtual OdUnitsFormatter* unitsFormatter(OdRxObject* database) const;
  virtual OdRxObjectPtr viewportTableView(OdRxObject* database) const;
  virtual OdInt32 getMeasurement(OdRxObject* database) const;
  virtual bool getLinetypeData(const OdDbObjectId& linetypeId, OdGiLinetype& linetype) const;
  virtual bool getTextStyleData(const OdDbObjectId& textStyleId, OdGiTextStyle& style) const;
  virtual OdRxObjectPtr openObject(const OdDbObjectId& id) const;
  virtual OdInt32 getCodePage(OdRxObject* database) const;
};

using OdDbBaseDatabasePEPtr = OdSmartPtr<OdDbBaseDatabasePE>;
