#pragma once
// OdDbLightList ("AcDbLightList", DXF "LIGHTLIST"): the handles and names of the lights of a
// drawing as read from its file. The handles are plain values: the list neither owns nor keeps
// the lights. It is written back as read and leaves files of releases that do not know it.

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "runtime/text/OdString.h"

class OdDbLightList : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbLightList)

public:
  struct Entry {
    OdDbHandle m_handle;
    OdString m_name;
  };

  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass();
  static void unregisterClass();

  OdInt32 classVersion() const;
  OdUInt32 numEntries() const;
  // 28 "Invalid index" past the last entry.
  Entry entryAt(OdUInt32 index) const;

  // Count 0 reads as an empty list; a negative count is a read error (83).
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // 69 "Bad Dxf sequence" without the subclass marker, for a negative count, and for a 5 or 1
  // outside the counted entries; the entries read so far stay.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbLightList(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbLightListPtr = OdSmartPtr<OdDbLightList>;
