#pragma once
// OdGiFastExtCalc: measures drawables without a conveyor. It is a light world draw that bounds
// each primitive itself, in model coordinates (curves by their exact extents, NURBS curves by
// samples), and merges each model-transform level into the world extents when it is popped.
// Its root extents last across any number of draws; a drawable's setExtents stops the measuring
// of that drawable only. Used on the stack as OdStaticRxObject<OdGiFastExtCalc>.

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/extents/OdGiTransformed.h"
#include "graphics/vectorise/vectorizer/OdGiWorldDrawImpl.h"

class OdGiFastExtCalc : public OdGiTransformed<OdGiWorldDrawImpl> {
public:
  // Bits of flags().
  enum Flags : OdUInt8 {
    kExtentsSet = 0x1,          // the current drawable set its extents: nothing more is measured
    kInvisibleFirstLevel = 0x2, // invisible drawables count at the first level
    kInvisibleDeeper = 0x4,     // invisible drawables count below the first level
    kDrawn = 0x8,               // a drawable has been drawn
  };

  OdGiFastExtCalc();
  ~OdGiFastExtCalc() override;

  // Null installs the dummy context.
  void setContext(OdGiContext* context);
  // The world extents measured so far.
  void getExtents(OdGeExtents3d& extents) const { extents = m_rootExtents; }
  OdUInt8 flags() const { return m_flags; }
  void setFlags(OdUInt8 flags) { m_flags = flags; }

  // --- Draw ------------------------------------------------------------------------------------
  OdGiRegenType regenType() const override;
  bool regenAbort() const override;
  OdGiSubEntityTraits& subEntityTraits() const override;
  double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const override;
  bool isDragging() const override;
  OdUInt32 numberOfIsolines() const override;

  // --- Geometry ----------------------------------------------------------------------------------
  // Each push opens a level of its own that the matching pop carries into the world extents.
  void pushModelTransform(const OdGeMatrix3d& transform) override;
  void pushModelTransform(const OdGeVector3d& normal) override;
  void popModelTransform() override;
  void circle(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
              const OdGePoint3d& thirdPoint) override;
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override;
  void circularArc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                   OdGiArcType arcType) override;
  void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                   const OdGeVector3d& startVector, double sweepAngle,
                   OdGiArcType arcType) override;
  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                OdGsMarker baseSubEntMarker) override;
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) override;
  void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override;
  void mesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
            const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
            const OdGiVertexData* vertexData) override;
  // OdError 28 for a face list whose loop runs past its end or names a vertex outside the list.
  void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
             const OdInt32* faceList, const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
             const OdGiVertexData* vertexData) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            double height, double width, double obliquingAngle, const OdString& message) override;
  void xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void nurbs(const OdGeNurbCurve3d& nurbsCurve) override;
  void ellipArc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                OdGiArcType arcType) override;
  void draw(const OdGiDrawable* drawable) override;
  void pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* extension) override;
  void pushClipBoundary(OdGiClipBoundary* boundary) override;
  void popClipBoundary() override;
  // The two world points go straight into the root extents.
  void worldLine(const OdGePoint3d points[2]) override;
  const OdGiPathNode* currentDrawablePath() const override { return nullptr; }
  void setExtents(const OdGeExtents3d& extents) override;
  void beginAttributeSegment() override;

private:
  struct Level {
    OdGeExtents3d extents;
    Level* next;
  };

  bool measuring() const { return (m_flags & kExtentsSet) == 0; }
  bool thick() const;
  void addPoint(const OdGePoint3d& point) { m_pCurrentExtents->addPoint(point); }
  void addPoints(OdInt32 count, const OdGePoint3d* points);
  // Adds the box, thickened along the normal when the traits have a thickness.
  void mergeThick(OdGeExtents3d box, const OdGeVector3d& normal);

  OdGeExtents3d m_rootExtents;
  Level* m_pLevels = nullptr;
  OdGeExtents3d* m_pCurrentExtents = &m_rootExtents;
  OdUInt8 m_flags = kInvisibleFirstLevel | kInvisibleDeeper;
};
