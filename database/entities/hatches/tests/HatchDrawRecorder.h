/*
 * Captures in plain lists what a drawable sends to its world draw, so that a test can compare it
 * afterwards. A call of draw empties the lists, puts the start flags into the traits and hands
 * over the inner draw object, which leads the drawable to the recorder's own geometry, traits and
 * context. The traits only hold state; each geometry call copies what it needs of it into a
 * record, so a record shows the values in force at that moment. Settings have to be made before
 * draw, and results read before the next one.
 */
#pragma once
// A world draw for the hatch tests: its deviation (the pixel size), regeneration type, draw flags
// and drawing context (a database context with a hatch fill mode) are set by the test; its
// geometry records the dashes, shells and polygons drawn with the traits in force, and the clip
// boundaries pushed.

#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "runtime/objects/OdError.h"

#include <vector>

namespace hatch_test {

class HatchDrawRecorder {
public:
  struct Dash {
    OdGePoint3d start;
    OdGePoint3d end;
    OdGsMarker marker = 0;
    OdUInt32 drawFlags = 0;
    OdUInt32 color = 0;
  };
  // The face list holds a point count followed by that many vertex indexes for each face, with a
  // negative count for a hole. The edge visibility has one entry per edge and stays empty when the
  // drawable gives none.
  struct Shell {
    std::vector<OdGePoint3d> vertices;
    std::vector<OdInt32> faceList;
    std::vector<OdUInt8> edgeVisibility;
    bool vertexColors = false;
    OdUInt32 drawFlags = 0;
    OdUInt32 color = 0;
    OdGiFillType fillType = kOdGiFillNever;
  };
  struct Polygon {
    std::vector<OdGePoint3d> points;
    OdUInt32 drawFlags = 0;
  };

  explicit HatchDrawRecorder(OdDbDatabase* database = nullptr) { m_context.setDatabase(database); }
  // Detaches the context from the database before the members are destroyed. Declare the database
  // before the recorder, as the tests do, so that it is still alive here.
  ~HatchDrawRecorder() { m_context.setDatabase(nullptr); }
  // Copying is ruled out because the geometry and the draw object refer to the recorder that made
  // them; in a copy they would go on recording into the original.
  HatchDrawRecorder(const HatchDrawRecorder&) = delete;
  HatchDrawRecorder& operator=(const HatchDrawRecorder&) = delete;

  // Forgets what was drawn and draws the drawable's world drawing; its answer.
  bool draw(const OdGiDrawable* drawable) {
    // Of the traits only the draw flags are set anew; colour, marker and fill type carry over from
    // earlier drawings or from the test.
    clear();
    m_traits.m_drawFlags = m_startFlags;
    return drawable->worldDraw(&m_draw);
  }
  void clear() {
    m_dashes.clear();
    m_shells.clear();
    m_polygons.clear();
    m_clipBoundaries.clear();
    m_pushedTransforms.clear();
    m_popsOfClipBoundaries = 0;
  }

  OdGiContextForDbDatabase& context() { return m_context; }
  OdTestSubEntityTraits& traits() { return m_traits; }

  double m_deviation = 0.0;
  OdGiRegenType m_regenType = kOdGiRegenStandardDisplay;
  // The draw flags the traits hold when a drawing starts.
  OdUInt32 m_startFlags = 0;
  // The flags the traits get when a clip boundary is pushed (a device adds 0x80000 when the
  // boundary hides everything); throwing instead when set.
  OdUInt32 m_flagsAfterPush = 0;
  bool m_throwOnPush = false;

  std::vector<Dash> m_dashes;
  std::vector<Shell> m_shells;
  std::vector<Polygon> m_polygons;
  std::vector<OdGiClipBoundary> m_clipBoundaries;
  // One entry per push, taken before the push can throw, so a refused boundary is noted here too.
  std::vector<OdUInt32> m_flagsAtPush;
  int m_popsOfClipBoundaries = 0;
  std::vector<OdGeMatrix3d> m_pushedTransforms;

private:
  class Traits : public OdTestSubEntityTraits {
  public:
    void setTrueColor(const OdCmPackedColor& color) override {
      OdTestSubEntityTraits::setTrueColor(color);
      m_color = color;
    }
    OdCmPackedColor trueColor() const override { return m_color; }
    void setSelectionMarker(OdGsMarker marker) override { m_marker = marker; }

    OdCmPackedColor m_color;
    OdGsMarker m_marker = 0;
  };

  class Geometry : public OdGiWorldGeometry {
  public:
    explicit Geometry(HatchDrawRecorder& owner) : m_owner(owner) {}
    void getModelToWorldTransform(OdGeMatrix3d& transform) const override { transform = m_current; }
    void pushModelTransform(const OdGeMatrix3d& transform) override {
      m_owner.m_pushedTransforms.push_back(transform);
      m_stack.push_back(m_current);
      // The new transform is applied to a point first and the outer ones after it. The old product
      // is kept on the stack, so each pop needs a push before it.
      m_current = m_current * transform;
    }
    void popModelTransform() override {
      m_current = m_stack.back();
      m_stack.pop_back();
    }
    void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
    void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                     OdGiArcType) override {}
    void polyline(OdInt32 numVertices, const OdGePoint3d* vertices, const OdGeVector3d*,
                  OdGsMarker) override {
      // Only two-point polylines count as dashes; longer ones are left unrecorded.
      if (numVertices != 2)
        return;
      // The marker comes from the traits, not from the marker argument, so the drawable has to set
      // it before each dash.
      m_owner.m_dashes.push_back({m_current * vertices[0], m_current * vertices[1],
                                  m_owner.m_traits.m_marker, m_owner.m_traits.m_drawFlags,
                                  m_owner.m_traits.m_color.color()});
    }
    void polygon(OdInt32 numVertices, const OdGePoint3d* vertices) override {
      Polygon polygon;
      for (OdInt32 i = 0; i < numVertices; ++i)
        polygon.points.push_back(m_current * vertices[i]);
      polygon.drawFlags = m_owner.m_traits.m_drawFlags;
      m_owner.m_polygons.push_back(polygon);
    }
    void shell(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize,
               const OdInt32* faceList, const OdGiEdgeData* edgeData, const OdGiFaceData*,
               const OdGiVertexData* vertexData) override {
      Shell shell;
      for (OdInt32 i = 0; i < numVertices; ++i)
        shell.vertices.push_back(m_current * vertices[i]);
      shell.faceList.assign(faceList, faceList + faceListSize);
      if (edgeData && edgeData->visibility()) {
        // The visibility array carries no length, so its size is worked out from the faces. For 4
        // 0 1 2 3 -4 4 5 6 7 the index goes 0, 5, 10 and the edges add up to 8; the absolute value
        // makes holes count as well.
        OdInt32 edges = 0;
        for (OdInt32 i = 0; i < faceListSize; i += std::abs(faceList[i]) + 1)
          edges += std::abs(faceList[i]);
        shell.edgeVisibility.assign(edgeData->visibility(), edgeData->visibility() + edges);
      }
      shell.vertexColors = vertexData && vertexData->trueColors();
      shell.drawFlags = m_owner.m_traits.m_drawFlags;
      shell.color = m_owner.m_traits.m_color.color();
      shell.fillType = m_owner.m_traits.m_fillType;
      m_owner.m_shells.push_back(shell);
    }
    void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
    void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
    void draw(const OdGiDrawable*) override {}
    void pushClipBoundary(OdGiClipBoundary* boundary) override {
      m_owner.m_flagsAtPush.push_back(m_owner.m_traits.m_drawFlags);
      if (m_owner.m_throwOnPush)
        throw OdError(eInvalidInput);
      // A copy is kept, because the caller's boundary need not outlive the drawing.
      m_owner.m_clipBoundaries.push_back(*boundary);
      m_owner.m_traits.m_drawFlags |= m_owner.m_flagsAfterPush;
    }
    void popClipBoundary() override { ++m_owner.m_popsOfClipBoundaries; }
    void setExtents(const OdGeExtents3d&) override {}
    void beginAttributeSegment() override {}

  private:
    HatchDrawRecorder& m_owner;
    OdGeMatrix3d m_current;
    std::vector<OdGeMatrix3d> m_stack;
  };

  class Draw : public OdGiWorldDraw {
  public:
    explicit Draw(HatchDrawRecorder& owner) : m_owner(owner) {}
    OdGiWorldGeometry& geometry() const override { return m_owner.m_geometry; }
    OdGiSubEntityTraits& subEntityTraits() const override { return m_owner.m_traits; }
    OdGiRegenType regenType() const override { return m_owner.m_regenType; }
    bool regenAbort() const override { return false; }
    // The same value for every point and deviation type, so the pixel size a hatch sees is exactly
    // what the test set.
    double deviation(OdInt32, const OdGePoint3d&) const override { return m_owner.m_deviation; }
    OdGiContext* context() const override { return &m_owner.m_context; }

  private:
    HatchDrawRecorder& m_owner;
  };

  OdStaticRxObject<OdGiContextForDbDatabase> m_context;
  OdStaticRxObject<Traits> m_traits;
  // The geometry and the draw object only store the reference when they are built and use it
  // later, once the recorder is complete.
  OdStaticRxObject<Geometry> m_geometry{*this};
  OdStaticRxObject<Draw> m_draw{*this};
};

} // namespace hatch_test
