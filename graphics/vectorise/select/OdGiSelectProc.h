#pragma once
// OdGiSelectProc: the terminal conveyor node of a view's selection. Every primitive arrives in
// eye coordinates, is broken down by the geometry simplifier the node is built on, and is tested
// in x and y against the selection points:
//   0 window (two corners): selected when all of it lies inside;
//   1 crossing (two corners, or one pick point): selected when any of it touches;
//   2 fence (open polyline): selected when it crosses the fence;
//   3 window polygon, 4 crossing polygon;
//   16 crossing whose hits are gathered with their depth and reported at the end in ascending
//      depth (plain crossing in a view of render mode 0).
// Modes 0 and 1 with other than two points use the points as a polygon. Touch modes report at
// once; window modes mark a part outside as disqualifying and report when the drawable is
// finished. The node keeps its state in the selection flag word of the drawable descriptors
// (OdGiDrawableDesc::SelectionFlags) and never writes to its destination.

#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/select/OdGiViewportTmpWrap.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"

#include <memory>
#include <vector>

class OdGsSelectionReactor;

class OdGiSelectProc : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiSelectProc);

public:
  enum Mode : OdInt32 {
    kWindow = 0,
    kCrossing = 1,
    kFence = 2,
    kWPoly = 3,
    kCPoly = 4,
    kCrossingSortedByDepth = 16,
  };
  // The finishDrawable argument of the vectoriser's call from within a drawable and of the
  // view's call at the end of the selection.
  enum FinishFlags : OdUInt32 {
    kWithinDrawable = 0x1,
    kEndOfSelection = 0x80000000u,
  };

  // Stores the points, the mode and the reactor (not counted) and asks the reactor whether it
  // answers the path form of reports. False without a reactor. OdError 5 for points missing
  // with a positive count.
  virtual bool set(const OdGePoint2d* points, OdInt32 count, OdInt32 mode,
                   OdGsSelectionReactor* reactor) = 0;
  // The points (shared) and the mode (16 while sorting by depth).
  virtual void get(OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>& points,
                   OdInt32& mode) const = 0;
  // 0 after each top-level drawable, kWithinDrawable while one is drawn, kEndOfSelection once
  // at the end.
  virtual void finishDrawable(OdUInt32 flags) = 0;
  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
};
using OdGiSelectProcPtr = OdSmartPtr<OdGiSelectProc>;

class OdGiSelectProcImpl : public OdGiConveyorNodeImpl<OdGiSelectProcImpl, OdGiSelectProc>,
                           public OdGiGeometrySimplifier {
public:
  using Point2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

  // One level of a saved drawable path: a copy of a descriptor, its children and the marker of
  // the hit reported through it.
  struct PathSaverElement : public OdGiDrawableDesc, public OdGiPathNode {
    const OdGiPathNode* parent() const override;
    OdDbStub* persistentDrawableId() const override { return m_persistId; }
    const OdGiDrawable* transientDrawable() const override {
      return m_persistId ? nullptr : m_pDrawable;
    }
    OdGsMarker selectionMarker() const override { return m_marker; }

    std::vector<std::unique_ptr<PathSaverElement>> m_children;
    OdGsMarker m_marker = -1;
  };

  struct Hit {
    PathSaverElement* path = nullptr;
    OdGsMarker marker = -1;
    double depth = -1e20;
  };

  OdGiSelectProcImpl();
  ~OdGiSelectProcImpl() override;

  static OdRxObjectPtr pseudoConstructor();

  bool set(const OdGePoint2d* points, OdInt32 count, OdInt32 mode,
           OdGsSelectionReactor* reactor) override;
  void get(Point2dArray& points, OdInt32& mode) const override;
  void finishDrawable(OdUInt32 flags) override;
  void setDeviation(const OdGiDeviation* deviation) override;
  void setDeviation(const OdGeDoubleArray& deviations) override;
  void setDrawContext(OdGiConveyorContext* drawContext) override;
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    OdGiConveyorNodeImpl::replaceDestGeometry(destGeometry);
  }

  bool isRectangle() const { return m_rectangle; }
  bool sortsByDepth() const { return m_sortByDepth; }
  bool pathReportsSupported() const { return m_pathReports; }
  const OdGeExtents2d& selectionExtents() const { return m_extents; }

  // --- primitives ---
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  void rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  // Settled whole when every vertex lies inside the selection rectangle.
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  // Quick text in a 2D view is tested as quick text.
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  // Settled by its box when the box lies inside the selection rectangle.
  void textProcEx(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                  const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                  const OdGeVector3d* extrusion, const OdGeExtents3d* extents) override;
  void rasterImageProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                       const OdGiRasterImage*, const OdGePoint2d*, OdUInt32, bool, double, double,
                       double) override {}
  void metafileProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                    const OdGiMetafile*, bool, bool) override {}
  void setExtentsProc(const OdGePoint3d*, bool) override {}
  // 2: whole drawables are offered by their bound block.
  OdUInt32 boundBlockSupport() const override { return 2; }
  // True (skip the drawable) when its block misses the selection, disqualifying it in window
  // modes, or when a window selection already found it outside.
  bool boundBlockProc(OdUInt32 character, const OdGePoint3d& origin,
                      const OdGeBoundBlock3d* block) override;

  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) override;
  using OdGiGeometrySimplifier::polylineOut;

private:
  bool isWindowMode() const { return m_mode == kWindow || m_mode == kWPoly; }
  const OdGiDrawableDesc& currentDesc() const;
  const OdGiViewport& activeViewport() const;
  OdGsMarker currentMarker() const;
  OdInt32 viewRenderMode() const;
  // Reports the current drawable by its path (by its descriptor when the reactor wants that);
  // answer bit 0 sets kStopSelection. The answer, kNotImplemented after the descriptor form.
  OdUInt32 reportCurrent();
  void markHit();
  void recordHit(const OdGePoint3d& point);
  void flushSortedHits();
  void clearSortedHits();
  // All points inside the rectangle (tolerance 1e-10): marks or records in modes 1 and 4; true
  // when the primitive is settled.
  bool settledInsideRectangle(const OdGePoint3d* points, OdInt32 count);
  void testLine(const OdGePoint3d& base, const OdGeVector3d& direction, bool ray);
  void setReached() const;

  Point2dArray m_points;
  OdInt32 m_mode = kCrossing;
  OdGsSelectionReactor* m_pReactor = nullptr;
  OdGeExtents2d m_extents;
  bool m_rectangle = false;
  bool m_pathReports = true;
  bool m_sortByDepth = false;
  PathSaverElement m_pathRoot;
  std::vector<Hit> m_hits;
  Hit m_pendingHit;
  // Counts markHit calls, so that a primitive knows whether its outline already hit.
  OdUInt32 m_hitCount = 0;
  OdGiDrawableDesc m_noDesc;
  OdStaticRxObject<OdGiViewportTmpWrap> m_tmpViewport;
};
