/*
 * Lets a test hand a viewport draw to drawing code and afterwards read back what was drawn. The
 * traits, geometry and viewport objects behind the draw hold no state of their own: each keeps a
 * reference to the recorder and works on its public members. Traits setters and transform pushes
 * change the state in force, while a primitive call packs its arguments into an OdTestGiPrimitive
 * and passes it to record, which stamps that state on it. Order therefore matters: a colour or
 * marker set after a primitive does not reach it.
 */
#include "graphics/vectorise/testsupport/OdTestGiDrawRecorder.h"

#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/objects/RxObjectImpl.h"

#include <utility>

namespace {

class RecordingTraits : public OdGiSubEntityTraits {
public:
  explicit RecordingTraits(OdTestGiDrawRecorder& owner) : m_owner(owner) {}

  void setTrueColor(const OdCmPackedColor& color) override { m_owner.m_color = color; }
  OdCmPackedColor trueColor() const override { return m_owner.m_color; }
  void setLayer(OdDbStub*) override {}
  void setLineType(OdDbStub*) override {}
  void setFillType(OdGiFillType) override {}
  void setFillPlane(const OdGeVector3d*) override {}
  void setLineWeight(OdDb::LineWeight) override {}
  void setLineTypeScale(double) override {}
  void setThickness(double) override {}
  void setPlotStyleName(OdDb::PlotStyleNameType, OdDbStub*) override {}
  // The log grows on each call, even when the same id is set again, so a repeated set can be told
  // from a single one.
  void setMaterial(OdDbStub* materialId) override {
    m_owner.m_material = materialId;
    m_owner.m_materialsSet.push_back(materialId);
  }
  OdDbStub* material() const override { return m_owner.m_material; }
  void setMapper(const OdGiMapper* mapper) override {
    // The mapper is copied, so the caller's object may go away after the call. Null clears the
    // value in force and is logged as an empty optional.
    m_owner.m_mapper = mapper ? std::optional<OdGiMapper>(*mapper) : std::nullopt;
    m_owner.m_mappersSet.push_back(m_owner.m_mapper);
  }
  const OdGiMapper* mapper() const override {
    return m_owner.m_mapper ? &*m_owner.m_mapper : nullptr;
  }
  void setTransparency(const OdCmPackedTransparency&) override {}
  void setShadowFlags(OdUInt8) override {}
  void setSelectionMarker(OdGsMarker marker) override { m_owner.m_marker = marker; }
  OdUInt32 auxMode() const override { return kWantsMaterial; }

private:
  OdTestGiDrawRecorder& m_owner;
};

class RecordingGeometry : public OdGiViewportGeometry {
public:
  explicit RecordingGeometry(OdTestGiDrawRecorder& owner) : m_owner(owner) {}

  void getModelToWorldTransform(OdGeMatrix3d& transform) const override {
    transform = m_owner.m_stack.empty() ? OdGeMatrix3d() : m_owner.m_stack.back();
  }
  void pushModelTransform(const OdGeMatrix3d& transform) override {
    const OdGeMatrix3d current = m_owner.m_stack.empty() ? OdGeMatrix3d() : m_owner.m_stack.back();
    // Each stack entry is the full product down to its level, so the top alone is the transform in
    // force and a pop needs no inverse. Pushing A then B leaves A and A*B on the stack, while
    // m_pushed holds A and B as given and is not shortened by a pop.
    m_owner.m_stack.push_back(current * transform);
    m_owner.m_pushed.push_back(transform);
    m_owner.m_events.push_back("push");
  }
  void popModelTransform() override {
    // A pop on an empty stack leaves it empty but is still logged, so unbalanced calls show in
    // m_events.
    if (!m_owner.m_stack.empty())
      m_owner.m_stack.pop_back();
    m_owner.m_events.push_back("pop");
  }
  void circle(const OdGePoint3d& first, const OdGePoint3d& second,
              const OdGePoint3d& third) override {
    OdTestGiPrimitive primitive{"circle3"};
    primitive.points = {first, second, third};
    m_owner.record(std::move(primitive));
  }
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override {
    OdTestGiPrimitive primitive{"circle"};
    primitive.center = center;
    primitive.radius = radius;
    primitive.normal = normal;
    m_owner.record(std::move(primitive));
  }
  void circularArc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                   OdGiArcType) override {
    OdTestGiPrimitive primitive{"circularArc3"};
    primitive.points = {start, point, end};
    m_owner.record(std::move(primitive));
  }
  void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                   const OdGeVector3d& startVector, double sweepAngle, OdGiArcType) override {
    OdTestGiPrimitive primitive{"circularArc"};
    primitive.center = center;
    primitive.radius = radius;
    primitive.normal = normal;
    primitive.startVector = startVector;
    primitive.sweep = sweepAngle;
    m_owner.record(std::move(primitive));
  }
  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                OdGsMarker baseSubEntMarker) override {
    OdTestGiPrimitive primitive{"polyline"};
    primitive.points.assign(vertexList, vertexList + numVertices);
    // Only the presence of the normal is kept, not the vector. The base marker stays apart from
    // the marker that record takes from the traits.
    primitive.hasNormal = normal != nullptr;
    primitive.baseMarker = baseSubEntMarker;
    m_owner.record(std::move(primitive));
  }
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) override {
    OdTestGiPrimitive primitive{"polygon"};
    primitive.points.assign(vertexList, vertexList + numVertices);
    m_owner.record(std::move(primitive));
  }
  void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
             const OdInt32* faceList, const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
             const OdGiVertexData* vertexData) override {
    OdTestGiPrimitive primitive{"shell"};
    primitive.points.assign(vertexList, vertexList + numVertices);
    primitive.faceList.assign(faceList, faceList + faceListSize);
    // Edges and faces counted from the face list.
    std::size_t edges = 0;
    std::size_t faces = 0;
    // The edge and face arrays arrive without lengths, so this walk finds how far to read them. An
    // entry is a vertex count followed by that many indices, and a negative count adds edges but
    // no face. For {4,0,1,2,3,-3,4,5,6} the position goes 0, 5, 9 and the result is 7 edges and 1
    // face.
    for (OdInt32 at = 0; at < faceListSize;) {
      const OdInt32 count = faceList[at] < 0 ? -faceList[at] : faceList[at];
      edges += std::size_t(count);
      if (faceList[at] > 0)
        ++faces;
      at += count + 1;
    }
    // An absent array leaves its vector empty. Visibility is read once per edge, face normals once
    // per positive count and vertex normals once per vertex.
    if (edgeData && edgeData->visibility())
      primitive.edgeVisibility.assign(edgeData->visibility(), edgeData->visibility() + edges);
    if (faceData && faceData->normals())
      primitive.faceNormals.assign(faceData->normals(), faceData->normals() + faces);
    if (vertexData && vertexData->normals())
      primitive.vertexNormals.assign(vertexData->normals(), vertexData->normals() + numVertices);
    m_owner.record(std::move(primitive));
  }
  void xline(const OdGePoint3d& first, const OdGePoint3d& second) override {
    OdTestGiPrimitive primitive{"xline"};
    primitive.points = {first, second};
    m_owner.record(std::move(primitive));
  }
  void ray(const OdGePoint3d& base, const OdGePoint3d& through) override {
    OdTestGiPrimitive primitive{"ray"};
    primitive.points = {base, through};
    m_owner.record(std::move(primitive));
  }
  void nurbs(const OdGeNurbCurve3d& nurbsCurve) override {
    OdTestGiPrimitive primitive{"nurbs"};
    primitive.nurbsCurve = nurbsCurve;
    m_owner.record(std::move(primitive));
  }
  void ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides,
                OdGiArcType) override {
    OdTestGiPrimitive primitive{"ellipArc"};
    primitive.ellipse = arc;
    if (endPointOverrides)
      primitive.ellipseEndPoints = {endPointOverrides[0], endPointOverrides[1]};
    m_owner.record(std::move(primitive));
  }
  // A nested drawable is neither drawn nor logged.
  void draw(const OdGiDrawable*) override {}

private:
  OdTestGiDrawRecorder& m_owner;
};

class RecordingViewport : public OdGiViewport {
public:
  explicit RecordingViewport(OdTestGiDrawRecorder& owner) : m_owner(owner) {}
  // Both matrices ignore the model transform stack; only viewDir follows the recorder.
  OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d(); }
  OdGeVector3d viewDir() const override { return m_owner.m_viewDir; }

private:
  OdTestGiDrawRecorder& m_owner;
};

} // namespace

class OdTestGiDrawRecorder::Impl : public OdGiViewportDraw {
public:
  explicit Impl(OdTestGiDrawRecorder& owner)
      : m_owner(owner), m_traits(owner), m_geometry(owner), m_viewport(owner) {}

  // Counting does nothing because the recorder owns this object through a plain pointer, so a
  // smart pointer dropped by drawing code must not delete it.
  void addReference() override {}
  void releaseReference() override {}

  OdGiRegenType regenType() const override { return kOdGiRegenStandardDisplay; }
  // Read afresh at each call, so m_onPrimitive can set m_regenAbort midway and the next query sees
  // it.
  bool regenAbort() const override { return m_owner.m_regenAbort; }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  double deviation(OdInt32, const OdGePoint3d&) const override { return m_owner.m_deviation; }
  OdUInt32 numberOfIsolines() const override { return m_owner.m_isolines; }
  OdGiContext* context() const override { return &m_owner.m_context; }
  OdGiViewportGeometry& geometry() const override { return m_geometry; }
  const OdGiViewport& viewport() const override { return m_viewport; }

private:
  OdTestGiDrawRecorder& m_owner;
  // Mutable because the const accessors above hand out non-const references.
  mutable OdStaticRxObject<RecordingTraits> m_traits;
  mutable OdStaticRxObject<RecordingGeometry> m_geometry;
  OdStaticRxObject<RecordingViewport> m_viewport;
};

OdTestGiDrawRecorder::OdTestGiDrawRecorder() : m_pImpl(new Impl(*this)) {}

OdTestGiDrawRecorder::~OdTestGiDrawRecorder() {
  delete m_pImpl;
}

OdGiViewportDraw& OdTestGiDrawRecorder::draw() {
  return *m_pImpl;
}

// The state is stamped on before the callback runs, so the callback sees the finished primitive.
// If it throws, neither m_events nor m_primitives receives that primitive.
void OdTestGiDrawRecorder::record(OdTestGiPrimitive primitive) {
  primitive.marker = m_marker;
  primitive.color = m_color.color();
  primitive.transformDepth = int(m_stack.size());
  primitive.transform = m_stack.empty() ? OdGeMatrix3d() : m_stack.back();
  if (m_onPrimitive)
    m_onPrimitive(primitive);
  // The kind is copied before the move on the next line, which would leave the string unspecified.
  m_events.push_back(primitive.kind);
  m_primitives.push_back(std::move(primitive));
}
