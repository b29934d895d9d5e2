#pragma once
// OdDbScale ("AcDbScale", DXF "SCALE"): the persistent form of an annotation scale, an entry of
// the database's scale list "ACAD_SCALELIST". Its name, paper units and drawing units give the
// ratio; one scale of a list is the unit scale.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbDictionary;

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
  // Subclass "AcDbScale": 70 (written 0, read and ignored), 300 name, 140 paper units, 141
  // drawing units, 290 unit-scale flag. The reader takes the groups in any order and keeps the
  // defaults without the subclass marker.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

  // A clone of a scale list's entry joins the cloned list under a name of its own: its name when
  // free, else a numbered one ("1:2(2)"), with "_XREF" appended on the terms of the clone; a
  // clash with a scale of the same ratio maps the clone onto that scale instead (kDrcReplace:
  // the clone takes its identity). 187 for an owner that is no dictionary.
  void appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) override;

  // Seeks a name for `scale` among the scales of `dictionary`: the name itself, else
  // "name(2)", "name(3)" ... (the search starting over after each clash). Returns whether a clash
  // occurred; `equivalentId` is the first clashing entry whose units lie within 1e-10 of the
  // scale's (null when none). OdError_NotThatKindOfClass for an entry that is no scale.
  static bool makeUniqueName(const OdString& name, const OdDbDictionary* dictionary,
                             const OdDbScale* scale, OdString& uniqueName,
                             OdDbObjectId& equivalentId);

protected:
  explicit OdDbScale(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbScalePtr = OdSmartPtr<OdDbScale>;
