#pragma once
// OdGiMetafiler: the conveyor node that records what reaches it into the current geometry
// metafile instead of passing it on. Consecutive polylines of equal normal, extrusion and marker
// become one record, runs of plain shells (face normals at most) one shell-array record, and
// traits are recorded only where they changed and only when a primitive follows them. Curves
// and text that have no record of their own are broken down by the geometry simplifier it is
// built on. Without a current metafile every primitive is dropped.

#include "geometry/values/OdGeDoubleArray.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/metafile/OdGiGeometryMetafile.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"

#include <memory>
#include <optional>

class OdGiDeviation;
class OdGiSharedTextStyle;
class OdGiTextStyle;
class OdGiTraitsRecorderForByBlockTraits;
class OdGiTraitsRecorderForSubEntityTraits;

class OdGiMetafiler : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiMetafiler);

public:
  // Coordinate spaces of the incoming geometry.
  enum CoordinateSpace : OdInt32 { kNone = 0, kModel = 1, kWorld = 2, kEye = 3, kDevice = 4 };
  // Bits of flushData.
  enum FlushBits : OdUInt32 { kFlushTraits = 1, kFlushPolylines = 2, kFlushShells = 4 };

  // Writes what is buffered into the current metafile, then makes the given one current (null:
  // none). A metafile that already holds records is continued after its last one.
  virtual void setMetafile(OdGiGeometryMetafile* metafile) = 0;
  virtual OdGiGeometryMetafile* metafile() const = 0;
  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  virtual void setCoordinateSpace(OdInt32 space) = 0;
  virtual OdInt32 coordinateSpace() const = 0;
  // The context's effective traits, ByBlock recording switched off.
  virtual void saveEffectiveTraits() = 0;
  // The context's effective traits with those ByBlock traits.
  virtual void saveEffectiveTraits(const OdGiSubEntityTraitsValues* byBlockTraits) = 0;
  // Makes copies of the traits pending, to be recorded just before the next primitive; false
  // without a current metafile.
  virtual bool saveTraits(const OdGiSubEntityTraitsValues* traits,
                          const OdGiSubEntityTraitsValues* byBlockTraits) = 0;
  // Writes pending traits and buffered geometry; without `force` only when something is
  // buffered.
  virtual void flush(bool force) = 0;
  // Appends the record (taken over) to the current metafile; deleted without one.
  virtual void addRecord(OdGiGeometryMetafile::Record* record) = 0;
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
};
using OdGiMetafilerPtr = OdSmartPtr<OdGiMetafiler>;

class OdGiMetafilerImpl : public OdGiConveyorNodeImpl<OdGiMetafilerImpl, OdGiMetafiler>,
                          public OdGiGeometrySimplifier {
public:
  class CPlineBuf;
  class CShellBuf;

  OdGiMetafilerImpl();
  ~OdGiMetafilerImpl() override;

  static OdRxObjectPtr pseudoConstructor();

  void setMetafile(OdGiGeometryMetafile* metafile) override;
  OdGiGeometryMetafile* metafile() const override { return m_metafile.get(); }
  void setDeviation(const OdGiDeviation* deviation) override;
  void setDeviation(const OdGeDoubleArray& deviations) override;
  void setDrawContext(OdGiConveyorContext* drawContext) override;
  void setCoordinateSpace(OdInt32 space) override { m_space = space; }
  OdInt32 coordinateSpace() const override { return m_space; }
  void saveEffectiveTraits() override;
  void saveEffectiveTraits(const OdGiSubEntityTraitsValues* byBlockTraits) override;
  bool saveTraits(const OdGiSubEntityTraitsValues* traits,
                  const OdGiSubEntityTraitsValues* byBlockTraits) override;
  void flush(bool force) override;
  void addRecord(OdGiGeometryMetafile::Record* record) override;
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    OdGiConveyorNodeImpl::replaceDestGeometry(destGeometry);
  }

  // FlushBits.
  void flushData(OdUInt32 bits);
  OdGiTraitsRecorderForSubEntityTraits& subEntityRecorder() { return *m_subEntityRecorder; }
  OdGiTraitsRecorderForByBlockTraits& byBlockRecorder() { return *m_byBlockRecorder; }

  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override;
  void xlineProc(const OdGePoint3d&, const OdGePoint3d&) override {}
  void rayProc(const OdGePoint3d&, const OdGePoint3d&) override {}
  void xlineDirProc(const OdGePoint3d&, const OdGeVector3d&) override {}
  void rayDirProc(const OdGePoint3d&, const OdGeVector3d&) override {}
  void setExtentsProc(const OdGePoint3d*, bool) override {}
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                  const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) override;
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                       OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                       const OdGeVector3d* extrusion) override;
  void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;
  // Text of an SHX style without thickness is kept as text (its glyphs would take many times its
  // size) and drawn where it plays; other text is kept as its glyphs.
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  void textProcEx(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                  const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                  const OdGeVector3d* extrusion, const OdGeExtents3d* extents) override;
  // The arcs of polylines are kept as arcs, sampled where they play.
  bool keepArcsOfPlines(OdUInt32) const override { return true; }
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                    OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* boundary,
                       OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                       double fade) override;
  void metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                    const OdGiMetafile* metafile, bool dcAligned, bool allowClipping) override;
  void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                       const OdInt32* faceList, const OdUInt8* pointTypes,
                       const OdGiFaceData* faceData) override;
  OdUInt32 boundBlockSupport() const override { return 0; }

private:
  // One reference to the records' allocator for the metafiler's life.
  struct AllocatorReference {
    AllocatorReference();
    ~AllocatorReference();
    AllocatorReference(const AllocatorReference&) = delete;
    AllocatorReference& operator=(const AllocatorReference&) = delete;
  };

  void recordTraits(const OdGiSubEntityTraitsValues& traits,
                    const OdGiSubEntityTraitsValues* byBlockTraits);
  void handleAttributes(const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                        const OdGiVertexData* vertexData);
  bool recording() const { return !m_metafile.isNull(); }
  // An equal style of the recent ones (moved to the front), else a new one in front.
  OdGiSharedTextStyle& sharedTextStyle(const OdGiTextStyle& style);

  AllocatorReference m_recordsAllocator;
  AllocatorReference m_metafilesAllocator;
  OdGiGeometryMetafilePtr m_metafile;
  OdSmartPtr<OdGiTraitsRecorderForSubEntityTraits> m_subEntityRecorder;
  OdSmartPtr<OdGiTraitsRecorderForByBlockTraits> m_byBlockRecorder;
  OdGiGeometryMetafile::Record* m_pLastRecord = nullptr;
  OdInt32 m_space = kNone;
  std::optional<OdGiSubEntityTraitsValues> m_pendingTraits;
  std::optional<OdGiSubEntityTraitsValues> m_pendingByBlockTraits;
  std::unique_ptr<CPlineBuf> m_plineBuf;
  std::unique_ptr<CShellBuf> m_shellBuf;
  static constexpr int kRecentTextStyles = 4;
  // Most recently recorded first; each holds one reference.
  OdGiSharedTextStyle* m_recentTextStyles[kRecentTextStyles] = {};
};
