#pragma once
// OdDbScale ("AcDbScale", DXF "SCALE"): the persistent form of an annotation scale, an entry of
// the database's scale list "ACAD_SCALELIST". Its name, paper units and drawing units give the
// ratio; one scale of a list is the unit scale.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbScale : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbScale)

public:
  // Registers "AcDbScale" (312 when registered already); unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Read gate.
  OdString scaleName() const;
  double paperUnits() const;
  double drawingUnits() const;
  // Paper units by drawing units; 0.0 when the drawing units lie within 1e-10 of zero.
  double scale() const;
  bool isUnitScale() const;
  bool isTemporary() const;
  // Write gate; stored unchecked.
  void setScaleName(const OdString& name);
  void setPaperUnits(double units);
  void setDrawingUnits(double units);
  void setIsUnitScale(bool unitScale);
  void setIsTemporary(bool temporary);

  // A 16-bit value (read: 1 means temporary; written as 0), the name, the paper and drawing units
  // and the unit-scale flag after the object base's fields.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;

protected:
  explicit OdDbScale(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbScalePtr = OdSmartPtr<OdDbScale>;
