#pragma once
// OdGiHLRemover: the conveyor node of the hidden-line style. While enabled it passes nothing on:
// its simplifier base turns every primitive into lines and triangles, and the node collects the
// lines (points in view coordinates: x and y on the screen, z the depth) with the traits they
// were drawn under, and the triangles of faces. process() clips every segment against the
// triangles in front of it (found through a spatial index over their screen boxes), sends the
// visible pieces to the destination as two-point polylines and, when asked, keeps the hidden
// ones. Without a real destination the results stay readable through an OdGiHlrResults
// iterator. Segments are shared out to the workers of the "ThreadPool" service when one is
// loaded, else processed on the calling thread.

#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "runtime/system/OdMutex.h"
#include "spatialindex/OdSiSpatialIndex.h"

#include <deque>
#include <memory>
#include <vector>

class OdGiDeviation;
class OdGiHlrResults;
class OdRxThreadPoolService;

class OdGiHLRemover : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiHLRemover);

public:
  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  // Clips what was collected and draws the visible pieces into a real destination.
  virtual void process() = 0;
  // The first switch on looks for the thread-pool service.
  virtual void enable(bool enabled) = 0;
  virtual bool enabled() const = 0;
  // Off: a larger z is nearer the viewer; on: a smaller one.
  virtual void setInvertZ(bool invert) = 0;
  virtual bool invertZ() const = 0;
  // An iterator over the collected lines; the count of lines when asked.
  virtual void results(OdSmartPtr<OdGiHlrResults>& results, OdUInt32* numItems = nullptr) = 0;
  // Releases every line and triangle.
  virtual void clear() = 0;
  // Keep the hidden pieces of each line.
  virtual void setCollectHidden(bool collect) = 0;
  virtual bool collectHidden() const = 0;
  // Stores the destination without relinking the sources.
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
};
using OdGiHLRemoverPtr = OdSmartPtr<OdGiHLRemover>;

class OdGiHLRemoverImpl : public OdGiConveyorNodeImpl<OdGiHLRemoverImpl, OdGiHLRemover>,
                          public OdGiGeometrySimplifier {
  using NodeBase = OdGiConveyorNodeImpl<OdGiHLRemoverImpl, OdGiHLRemover>;

public:
  // The traits a line was drawn under; one record per distinct triple.
  struct TraitsRecord {
    OdGsMarker marker = -1;
    OdUInt32 color = 0;
    OdInt32 lineWeight = 0;
  };
  // One collected line.
  struct ResultItem {
    const TraitsRecord* traits = nullptr;
    // Pairs of points, one pair per visible piece, after processing.
    OdGePoint3dArray visible;
    // The line's points until processing; then the hidden pieces as pairs when they are
    // collected, else empty.
    OdGePoint3dArray points;
  };
  // One collected triangle: its vertices and the coordinates that bound it, in the order
  // smallest x, y, z, largest x, y, z.
  class Triangle : public OdSiEntity {
  public:
    Triangle(const OdGePoint3d* a, const OdGePoint3d* b, const OdGePoint3d* c);
    bool extents(OdGeExtents3d& extents) const override;
    const OdGePoint3d* vertex(int index) const { return m_vertices[index]; }
    double bound(int index) const { return *m_bounds[index]; }

  private:
    const OdGePoint3d* m_vertices[3];
    const double* m_bounds[6];
  };
  // A parameter interval of a segment.
  struct Interval {
    double start;
    double end;
  };
  using IntervalList = std::vector<Interval>;
  // What one worker reuses from segment to segment.
  struct WorkSet {
    std::vector<const Triangle*> candidates;
    OdGePoint3dArray visible;
    OdGePoint3dArray hidden;
    IntervalList hiddenIntervals;
    IntervalList ownFaceIntervals;
  };
  // Answers of hiddenInterval.
  enum HiddenResult : int { kWhollyHidden = 0, kPartlyHidden = 1, kNotHidden = 2 };

  static constexpr double kRelativeTolerance = 1e-9;

  OdGiHLRemoverImpl();
  ~OdGiHLRemoverImpl() override;
  static OdRxObjectPtr pseudoConstructor();

  using NodeBase::destGeometry;
  using NodeBase::setDestGeometry;
  // The node's own geometry while enabled, else the destination.
  OdGiConveyorGeometry& inputGeometry();

  void setDeviation(const OdGiDeviation* deviation) override;
  void setDeviation(const OdGeDoubleArray& deviations) override;
  void setDrawContext(OdGiConveyorContext* drawContext) override;
  void process() override;
  void enable(bool enabled) override;
  bool enabled() const override { return m_enabled; }
  void setInvertZ(bool invert) override { m_invertZ = invert; }
  bool invertZ() const override { return m_invertZ; }
  void results(OdSmartPtr<OdGiHlrResults>& results, OdUInt32* numItems = nullptr) override;
  void clear() override;
  void setCollectHidden(bool collect) override { m_collectHidden = collect; }
  bool collectHidden() const override { return m_collectHidden; }
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    NodeBase::replaceDestGeometry(destGeometry);
  }

  // The collected lines in collection order.
  const std::deque<ResultItem>& items() const { return m_items; }
  OdUInt32 numTriangles() const { return OdUInt32(m_triangles.size()); }
  OdUInt32 numTraitsRecords() const { return OdUInt32(m_traits.size()); }
  const TraitsRecord& traitsRecord(OdUInt32 index) const { return *m_traits[index]; }
  // 0 until first enabled; then the service's processor count, or 1 without the service.
  OdInt32 threadCount() const { return m_threadCount; }

  // The record of the current marker, colour and lineweight, made when new.
  const TraitsRecord* currentTraitsRecord();
  // Whether and where the triangle hides the segment P + tD (t in [0, 1]).
  HiddenResult hiddenInterval(const OdGePoint3d& p, const OdGeVector3d& d, const Triangle& triangle,
                              Interval& interval, bool* throughVertices) const;
  // Clips one line with the work set; the worker's part of process().
  void processItem(ResultItem& item, WorkSet& work) const;
  // Takes the next item under the cursor lock; null at the end.
  ResultItem* nextItem();

  // Adds [s, t] to the sorted disjoint list, merging what it reaches within the tolerance.
  static void addInterval(IntervalList& list, Interval interval, double tolerance);
  // The gaps between a, the list's intervals and b.
  static void complementInterval(IntervalList& list, double a, double b, double tolerance);
  // Appends the pieces of P + tD outside the intervals as pairs; true when there was none.
  static bool emitComplement(const OdGePoint3d& p, const OdGeVector3d& d, const IntervalList& list,
                             OdGePoint3dArray& output, double tolerance);

  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  using OdGiGeometrySimplifier::polylineOut;
  void triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;

private:
  class Proc;
  void initThreads();
  void prepareTolerances();
  void clipSegment(const OdGePoint3d& p, const OdGePoint3d& q, WorkSet& work) const;
  OdSiSpatialIndexPtr newIndex() const;

  OdSiSpatialIndexPtr m_index;
  OdSmartPtr<OdRxThreadPoolService> m_pool;
  std::deque<ResultItem> m_items;
  std::deque<Triangle> m_triangles;
  OdInt32 m_threadCount = 0;
  std::deque<OdGePoint3dArray> m_vertices;
  std::vector<std::unique_ptr<TraitsRecord>> m_traits;
  double m_planarTolerance = kRelativeTolerance;
  double m_depthTolerance = 0.0;
  bool m_enabled = false;
  bool m_invertZ = false;
  bool m_collectHidden = false;
  // The cursor of a pass.
  OdMutex m_cursorLock;
  std::size_t m_cursor = 0;
  std::size_t m_end = 0;
};

// The results of a remover: its lines in collection order.
class OdGiHlrResults : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiHlrResults);

public:
  // The next line, null after the last.
  virtual const OdGiHLRemoverImpl::ResultItem* next() = 0;
  // Back to the first line.
  virtual void start() = 0;
};
using OdGiHlrResultsPtr = OdSmartPtr<OdGiHlrResults>;
