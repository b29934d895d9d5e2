#pragma once
// Dimension entities.

#include "database/entities/base/OdDbEntity.h"

// "AcDbDimension" (parent "AcDbEntity"), no pseudo-constructor. Until the dimensions read their
// files, a file filer writes the values an R12 DIMENSION record gave (OdDbDimensionValues) in
// the DWG and DXF forms of every release; files read them back as proxies.
class OdDbDimension : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbDimension)
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbDimension(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbDimensionPtr = OdSmartPtr<OdDbDimension>;
OD_DB_DECLARE_UNREAD_CLASS(OdDbOrdinateDimension, OdDbDimension)
OD_DB_DECLARE_UNREAD_CLASS(OdDbRotatedDimension, OdDbDimension)
OD_DB_DECLARE_UNREAD_CLASS(OdDbAlignedDimension, OdDbDimension)
OD_DB_DECLARE_UNREAD_CLASS(OdDb3PointAngularDimension, OdDbDimension)
OD_DB_DECLARE_UNREAD_CLASS(OdDb2LineAngularDimension, OdDbDimension)
OD_DB_DECLARE_UNREAD_CLASS(OdDbRadialDimension, OdDbDimension)
OD_DB_DECLARE_UNREAD_CLASS(OdDbDiametricDimension, OdDbDimension)
