#pragma once
// The polygon: closed polyline loops filled by a hatch it owns (kept out of the database), drawn
// as that fill with the loops on top. Nearly everything forwards to the embedded hatch. Readers
// need the polygon open for read (61), setters open for write.

#include "database/entities/base/OdDbEntity.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "geometry/values/OdGeVector2d.h"

class OdDb2dPolyline;
class OdDbCircle;
class OdDbPolyline;

class OdDbMPolygon : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbMPolygon)

public:
  // "AcDbMPolygon" with DXF name "MPOLYGON": 312 when registered already, 254 on removal when
  // not registered.
  static void registerClass();
  static void unregisterClass();

  // The embedded hatch itself (write check): changes through it change the polygon.
  OdDbHatchPtr hatch();
  double elevation() const;
  void setElevation(double elevation);
  OdGeVector3d normal() const;
  void setNormal(const OdGeVector3d& normal);
  // The hatch's evaluation at MAXHATCHDENSITY (100000 without a database) when `underLimit`,
  // else without a limit.
  OdResult evaluateHatch(bool underLimit = false);
  OdInt32 patternType() const;
  OdString patternName() const;
  void setPattern(OdInt32 patternType, const OdString& name);
  double patternAngle() const;
  void setPatternAngle(double angle);
  // Both give the hatch's pattern scale.
  double patternScale() const;
  double patternSpace() const;
  void setPatternScale(double scale);
  void setPatternSpace(double space);
  bool patternDouble() const;
  void setPatternDouble(bool isDouble);
  // 0 for a solid fill.
  OdInt32 numPatternDefinitions() const;
  void getPatternDefinitionAt(OdInt32 index, double& angle, double& baseX, double& baseY,
                              double& offsetX, double& offsetY, OdGeDoubleArray& dashes) const;
  // The fill colour: the hatch's entity colour.
  OdCmColor patternColor() const;
  void setPatternColor(const OdCmColor& color);
  OdResult getArea(double& area) const;
  OdGeVector2d offsetVector() const;

  // Loops, each a closed polyline in the plane. With `excludeCrossing` a loop that crosses or
  // touches an existing loop within `tolerance` is refused with 7.
  OdResult appendLoopFromPolyline(const OdDbPolyline* polyline, bool excludeCrossing = true,
                                  double tolerance = 1e-9);
  OdResult appendLoopFromPolyline2d(const OdDb2dPolyline* polyline, bool excludeCrossing = true,
                                    double tolerance = 1e-9);
  // Two half circles: centre ± (radius, 0) with bulges 1 and 1.
  OdResult appendLoopFromCircle(const OdDbCircle* circle, bool excludeCrossing = true,
                                double tolerance = 1e-9);
  OdInt32 numLoops() const;
  // 5 for an index not below the count (a negative one throws OdError_InvalidIndex).
  OdResult getLoopAt(OdInt32 index, OdGePoint2dArray& vertices, OdGeDoubleArray& bulges) const;
  OdResult appendLoop(const OdGePoint2dArray& vertices, const OdGeDoubleArray& bulges,
                      bool excludeCrossing = true, double tolerance = 1e-9);
  // 28 for an index outside 0 .. numLoops().
  OdResult insertLoopAt(OdInt32 index, const OdGePoint2dArray& vertices,
                        const OdGeDoubleArray& bulges, bool excludeCrossing = true,
                        double tolerance = 1e-9);
  // 28 for an index outside 0 .. numLoops() - 1.
  OdResult removeLoopAt(OdInt32 index);

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbMPolygon(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // The fill in the hatch's colour, then the loops as polylines in the polygon's colour.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) override;
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // One closed lightweight polyline per loop, moved by the offset vector.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
};
using OdDbMPolygonPtr = OdSmartPtr<OdDbMPolygon>;
