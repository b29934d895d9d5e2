#pragma once
// The face record: a bounded piece of a surface, with its loops.

#include "modeler/acis/entities/ColoredEntity.h"
#include "modeler/acis/topology/TopologyRecord.h"
#include "modeler/acis/values/AUXLogical.h"

#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGePoint3dArray.h"

class OdGeKnotVector;
class OdGePlane;
class OdGeVector3d;

namespace ACIS {

class Loop;
class Shell;
class Surface;
class SurfaceDef;

class Face : public TopologyRecord<ColoredEntity, OdIBrFace> {
public:
  // Sense "forward", sidedness "single".
  explicit Face(File* file);
  // A face in the surface's file (else the loop's) with sense "forward" and sidedness "double";
  // every loop of the list from the first loop is given the face. Without either a file
  // throws ABException 1.
  Face(Loop* firstLoop, ENTITY* surface);

  // Next face, first loop, owning shell, subshell (kept), surface, sense, from version 105 the
  // sidedness and, for a double-sided face, its containment.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  void resolvePointers(bool collect) override;

  virtual void setDoubleSided(bool doubleSided);
  virtual void setReversed(bool reversed);
  // Spline-surface queries; status 5 unless the face's surface definition is a spline with a
  // NURBS surface. Property index: 0/1 control points in u/v, 2/3 knots in u/v, 4/5 degree in
  // u/v, 6/7 closed in u/v (0 or 1), 8 rational in both (0 or 1); 9 or more answers 5.
  virtual OdResult getNurbSurfaceProperty(OdInt32 index, OdInt32& value) const;
  // Whether the surface is periodic in u (or v) and its period (0 when not).
  virtual OdResult getNurbSurfacePeriod(bool& periodic, double& period, bool inU) const;
  virtual OdResult getNurbSurfaceKnots(OdGeKnotVector& knots, bool inU) const;
  // Control points run with v fastest: point (i, j) is element i × countV + j.
  virtual OdResult getNurbSurfacePoles(OdInt32& countU, OdInt32& countV, OdGePoint3dArray& points,
                                       OdGeDoubleArray& weights) const;
  virtual OdResult getNurbSurfaceData(OdInt32& degreeU, OdInt32& degreeV, bool& rational,
                                      OdInt32& countU, OdInt32& countV, OdGePoint3dArray& points,
                                      OdGeDoubleArray& weights, OdGeKnotVector& knotsU,
                                      OdGeKnotVector& knotsV) const;

  // Kind 1 and the face's position in the file's face list; 121 before it has one.
  OdResult getSubentityId(OdInt32& kind, OdInt32& index) const override;
  bool getSurfaceAsNurb(OdGeNurbSurface& surface) const override;
  OdGeSurface* getSurface() const override;
  // 60, then the kind of the surface's definition; false when the kind is 60.
  bool getSurfaceType(OdInt32& kind) const override;
  // Whether the face's normal runs with its surface's: the sense is "forward", or "reversed" on a
  // spline surface whose definition is reversed.
  bool getOrientToSurface() const override;
  OdIBrShell* getShell() const override;
  OdIBrLoop* nextLoop(OdIBrLoop* start, OdIBrLoop*& current) override;
  // The colour attributes of the face (ColoredEntity).
  bool getTrueColor(OdUInt32& color) const override;
  bool getColorIndex(OdUInt16& index) const override;
  // The identifier of the first material attribute; false without one.
  bool getMaterial(OdUInt64& materialId) const override;
  // The matrix and three codes of the first mapper attribute; false without one.
  bool getMaterialMapper(OdGeMatrix3d& matrix, OdUInt8& projection, OdUInt8& tiling,
                         OdUInt8& autoTransform) const override;
  bool reservedQuery() const override { return false; }

  // Every material attribute of the face is removed and destroyed and a new one with the
  // identifier is appended; whether it was created.
  bool setMaterial(OdUInt64 materialId);
  // Every mapper attribute of the face is removed and destroyed and a new one is appended.
  void setMaterialMapper(OdUInt8 projection, OdUInt8 tiling, OdUInt8 autoTransform,
                         const OdGeMatrix3d& matrix);
  // True when the surface's definition is a plane (kind 25); the normal (when asked for) is the
  // plane's, turned round for a reversed face.
  bool isPlanar(OdGeVector3d* normal = nullptr) const;
  // For each of up to four directions the boundary point of the face farthest along it: line
  // edges give their end points, elliptical arcs the corners of their bounding box, NURBS curves
  // their control points, other curves their start point. A point stays as given when no
  // candidate is found.
  void computeExtremePoints(const OdGeVector3d* directions, int count, OdGePoint3d* points) const;
  // The plane parameters of the boundary's extremes along the plane's axes, each range widened
  // by 1% of its length at both ends.
  void planeRanges(const OdGePlane& plane, OdGeInterval& uRange, OdGeInterval& vRange) const;
  // Computes and caches the face's ranges on its plane when they are not bounded; with make a
  // new bounded surface over the plane bounded to them (the caller owns it), else null.
  OdGeSurface* boundedPlane(bool make) const;
  // The same for the cone-like definitions: the u range along the axis (ending at the apex of a
  // cone that reaches it), and the surface's height set to it.
  OdGeSurface* boundedConeLike(const SurfaceDef& definition, bool make) const;
  // The surface record, or null (also for a record of another class).
  Surface* surfaceRecord() const;
  Face* next() const;
  void setNext(Face* face);
  Loop* loop() const;
  void setLoop(Loop* loop);
  Shell* shell() const;
  void setShell(Shell* shell);
  AUXPointer& subshell() { return m_subshell; }
  AUXPointer& surface() { return m_surface; }
  const AUXPointer& surface() const { return m_surface; }
  bool isReversed() const { return m_sense.value(); }
  bool isDoubleSided() const { return m_sidedness.value(); }
  // "in" for a double-sided face inside a solid.
  bool isContainedIn() const { return m_containment.value(); }
  const OdGeInterval& uRange() const { return m_uRange; }
  const OdGeInterval& vRange() const { return m_vRange; }
  OdInt32 subentityIndex() const { return m_subentityIndex; }
  void setSubentityIndex(OdInt32 index) { m_subentityIndex = index; }

private:
  AUXPointer m_next;
  AUXPointer m_loop;
  AUXPointer m_shell;
  AUXPointer m_subshell;
  AUXPointer m_surface;
  AUXLogicalReverse m_sense;
  AUXLogicalSided m_sidedness;
  AUXLogicalContainment m_containment;
  // Cached on first need by the surface answers.
  mutable OdGeInterval m_uRange;
  mutable OdGeInterval m_vRange;
  OdInt32 m_subentityIndex = 0;
};

} // namespace ACIS
