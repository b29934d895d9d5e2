#pragma once
// OdDbMotionPath ("AcDbMotionPath", DXF "ACDBMOTIONPATH"): the path data of a scene animation:
// three referenced objects, two counts and a flag. Only kept and filed (format version 1; another
// version makes the object a proxy).

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbMotionPath : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbMotionPath)

public:
  // eMakeMeProxy for a format version other than 1.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // Nothing is read away from the subclass marker; eInvalidGroupCode when the data do not start
  // with the version; eMakeMeProxy for a version other than 1. Of repeated groups the first
  // ones count (three 340, two 90, one 290).
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit OdDbMotionPath(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbMotionPathPtr = OdSmartPtr<OdDbMotionPath>;
