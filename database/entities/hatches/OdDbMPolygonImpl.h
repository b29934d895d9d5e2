#pragma once
// The implementation of the polygon: two values filed and kept for the round trip, and the
// embedded hatch that holds the fill, the loops and the pattern.

#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/planar/OdDbPlanarEntities.h"

class OdDbHatchImpl;
class OdDbMPolygon;

class OdDbMPolygonImpl : public OdDbEntityImpl {
public:
  static OdDbMPolygonImpl* getImpl(const OdDbMPolygon* polygon);

  // A new embedded hatch of hatch style 0.
  OdDbMPolygonImpl();

  OdDbHatchImpl* hatchImpl() const;

  // Up to R12 the polygon is erased: those files hold none.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;

  // The records after the entity's (filers of types 4, 7 and 8 see nothing).
  void dwgOutFields(OdDbDwgFiler* filer) const;
  OdResult dwgInFields(OdDbDwgFiler* filer);
  // The groups of "AcDbMPolygon".
  void dxfOutFields(OdDbDxfFiler* filer) const;
  OdResult dxfInFields(OdDbDxfFiler* filer, OdDbMPolygon* polygon);
  // Whether the loop crosses or touches one of the hatch's loops within the tolerance.
  bool crossesLoops(const OdGePoint2dArray& vertices, const OdGeDoubleArray& bulges,
                    double tolerance) const;

  OdInt32 m_value70 = 1;
  OdDbHatchPtr m_hatch;
  OdInt32 m_value99 = 0;
};
