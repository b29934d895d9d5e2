/*
 * Draws small in-memory models through the brep renderer and compares what a recording draw
 * context received: the primitives, their markers, colours and points, and the order of transform
 * pushes and pops. Most tests build a model first, attach it through a Rig, draw once in a chosen
 * mode and read the recorder; the guard and material tests work on the recorder's draw object
 * directly. Edge markers tie the results together: the edge at zero-based index k carries 4 * k +
 * 6, so a primitive can be traced back to its model edge. The order in which a model is built
 * fixes these indices, so inserting an edge early shifts the later expectations.
 */
#include "modeler/brrender/OdBrepRendererImpl.h"
#include "modeler/brrender/wrRenderParams.h"
#include "modeler/brrender/wrTraitGuards.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/OdBrFace.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "graphics/vectorise/testsupport/OdTestGiDrawRecorder.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <map>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

namespace {

// A renderer attached to the model's brep.
struct Rig {
  // Model and brep are handed over by address, so the model has to stay alive until the last draw.
  // The brep member is declared before the renderer and is therefore destroyed after it.
  explicit Rig(brtest::Model& model) {
    brep.setImplementation(&model);
    renderer.attachBrep(&brep);
  }
  bool draw(OdUInt32 mode) { return renderer.drawBrep(&recorder.draw(), mode); }
  // Kinds come in drawing order, so a test can compare the whole sequence and catch a missing,
  // extra or misplaced primitive at once.
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const auto& primitive : recorder.m_primitives)
      out.push_back(primitive.kind);
    return out;
  }

  OdBrBrep brep;
  OdBrepRendererImpl renderer;
  OdTestGiDrawRecorder recorder;
};

// The counts follow from the model: a box has 6 faces and 12 edges, and the wire makes the 13th
// edge. Ordered edges are drawn face by face, 6 * 4 = 24, and the wire is absent there because it
// lies in no face's loop.
TEST(BrepRendererEdges, ModeDispatch) {
  brtest::Model model;
  model.addBox();
  model.addWireEdge(OdGePoint3d(0.0, 0.0, 5.0), OdGePoint3d(1.0, 0.0, 5.0));
  struct Case {
    OdUInt32 mode;
    // The expected return value. A nonzero mode without a known bit answers false, while mode 0 is
    // a valid request for nothing and answers true.
    bool answer;
    std::size_t primitives;
  };
  const Case cases[] = {
      {0, true, 0},       // nothing asked
      {32, false, 0},     // no known bit
      {4 + 2, true, 7},   // shells win over edges: six shells and the free (wire) edge
      {16 + 1, true, 72}, // surface isolines win: 6 strokes each way on each of 6 planes
      {1, true, 0},       // context isolines: none on planes
      {8 + 2, true, 24},  // ordered edges win over edges
      {2, true, 13},      // every edge, the wire included
      {2 + 64, true, 13}, // unknown bits beside a known one are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // A new rig for each case keeps the recorder's count from adding up over the modes.
    Rig rig(model);
    EXPECT_EQ(rig.draw(c.mode), c.answer);
    EXPECT_EQ(rig.recorder.m_primitives.size(), c.primitives);
  }

  // No brep, or a null one: true and nothing drawn.
  OdBrepRendererImpl renderer;
  // Both draws below share this recorder, so the one check for emptiness covers the missing brep
  // and the null brep alike.
  OdTestGiDrawRecorder recorder;
  EXPECT_TRUE(renderer.drawBrep(&recorder.draw(), 2));
  const OdBrBrep empty;
  renderer.attachBrep(&empty);
  EXPECT_TRUE(renderer.drawBrep(&recorder.draw(), 2));
  EXPECT_TRUE(recorder.m_primitives.empty());
  // A null draw draws nothing.
  Rig rig(model);
  // This rig has a full model, which leaves the null draw as the sole reason for drawing nothing.
  // It counts as success, not as an error.
  EXPECT_TRUE(rig.renderer.drawBrep(nullptr, 2));
}

// Pins the state of a renderer before anything is attached, and the defaults that apply when a
// caller hands over untouched parameters.
TEST(BrepRendererEdges, RendererStateAndParamDefaults) {
  OdBrepRendererImpl renderer;
  EXPECT_FALSE(renderer.isCacheEnabled());
  renderer.enableCache();
  EXPECT_TRUE(renderer.isCacheEnabled());
  renderer.disableCache(true);
  EXPECT_FALSE(renderer.isCacheEnabled());
  EXPECT_EQ(renderer.renderParams(), nullptr);
  const wrRenderParams params;
  renderer.setRenderParams(&params);
  // Compares addresses, not contents: the renderer gives back the caller's own object, which must
  // therefore outlive its use by the renderer.
  EXPECT_EQ(renderer.renderParams(), &params);
  EXPECT_EQ(params.limitParam, 10000u);
  EXPECT_EQ(params.realParamA, 0.0);
  EXPECT_EQ(params.realParamB, 15.0);
  EXPECT_EQ(params.realParamC, 0.0);
  EXPECT_EQ(params.realParamD, 0.0);
  EXPECT_EQ(params.shortParam, 2);
  EXPECT_EQ(params.intParam, 0);
  EXPECT_FALSE(params.flagParamA);
  EXPECT_FALSE(params.flagParamB);
  static_assert(sizeof(params.shortParam) == 2);
  // Edge markers 4 * k + 6 leave a remainder of 2 when divided by 4. This face marker leaves 1, so
  // it cannot be mistaken for an edge.
  EXPECT_EQ(OdBrepRendererImpl::faceMarker(1), 9);
}

// Edge mode goes through the model's edge list, so primitive k belongs to m_edges[k] and each edge
// appears once, however many faces share it.
TEST(BrepRendererEdges, BoxEdgesAreTwoPointPolylinesWithEdgeMarkers) {
  brtest::Model model;
  model.addBox();
  Rig rig(model);
  ASSERT_TRUE(rig.draw(OdBrepRenderer::kDrawEdges));
  ASSERT_EQ(rig.recorder.m_primitives.size(), 12u);
  for (std::size_t k = 0; k < 12; ++k) {
    const OdTestGiPrimitive& line = rig.recorder.m_primitives[k];
    EXPECT_EQ(line.kind, "polyline");
    // Edge 0 gives 6, edge 1 gives 10 and edge 11 gives 50.
    EXPECT_EQ(line.marker, OdGsMarker(4 * k + 6));
    EXPECT_EQ(line.baseMarker, -1);
    EXPECT_FALSE(line.hasNormal);
    ASSERT_EQ(line.points.size(), 2u);
    // The points run from m_v1 to m_v2, the direction of the edge itself and not that of a loop
    // using it.
    EXPECT_EQ(line.points[0], *model.m_edges[k]->m_v1->m_point);
    EXPECT_EQ(line.points[1], *model.m_edges[k]->m_v2->m_point);
  }
  // The model has no transform set, so nothing may be pushed.
  EXPECT_TRUE(rig.recorder.m_pushed.empty());
}

// In ordered mode an edge is drawn once for each loop that uses it, in the direction of that loop.
// Two faces sharing an edge may thus draw it with its end points swapped.
TEST(BrepRendererEdges, BoxOrderedEdgesRunAsTheirLoops) {
  brtest::Model model;
  model.addBox();
  Rig rig(model);
  ASSERT_TRUE(rig.draw(OdBrepRenderer::kDrawOrderedEdges));
  const auto& primitives = rig.recorder.m_primitives;
  ASSERT_EQ(primitives.size(), 24u);
  std::map<OdGsMarker, int> uses;
  for (std::size_t face = 0; face < 6; ++face) {
    for (std::size_t side = 0; side < 4; ++side) {
      const OdTestGiPrimitive& line = primitives[4 * face + side];
      // The modulo closes the loop: side 3 is compared with side 0 of the same face, not with the
      // first side of the next face.
      const OdTestGiPrimitive& next = primitives[4 * face + (side + 1) % 4];
      ASSERT_EQ(line.kind, "polyline");
      ASSERT_EQ(line.points.size(), 2u);
      // Each segment ends where the next one of its loop starts.
      EXPECT_EQ(line.points[1], next.points[0]);
      // Counting by marker shows that both drawings of a shared edge carry the same marker
      // although they belong to different faces.
      ++uses[line.marker];
    }
  }
  // Every edge marker twice, once for each face on the edge.
  ASSERT_EQ(uses.size(), 12u);
  for (const auto& [marker, count] : uses) {
    EXPECT_EQ((marker - 6) % 4, 0);
    EXPECT_EQ(count, 2);
  }
  // The bottom face runs 0, 3, 2, 1 about -z.
  EXPECT_EQ(primitives[0].points[0], OdGePoint3d(0.0, 0.0, 0.0));
  // The second point is the one that proves the direction: a loop running the other way about the
  // face would go from the origin to a different corner.
  EXPECT_EQ(primitives[0].points[1], OdGePoint3d(0.0, 1.0, 0.0));
}

TEST(BrepRendererEdges, HoleLoopsAreDrawnWithTheirFaces) {
  brtest::Model model;
  model.addBoxWithHole();
  Rig rig(model);
  ASSERT_TRUE(rig.draw(OdBrepRenderer::kDrawOrderedEdges));
  // Twice the 24 segments of the plain box, since the edges of the hole are drawn too, each once
  // for every face loop it lies in.
  ASSERT_EQ(rig.recorder.m_primitives.size(), 48u);
  // The bottom's hole loop follows its outer loop: four segments round the hole.
  for (std::size_t i = 4; i < 8; ++i) {
    const auto& line = rig.recorder.m_primitives[i];
    EXPECT_EQ(line.points[0].z, 0.0);
    EXPECT_TRUE(line.points[0].x >= 1.0 && line.points[0].x <= 2.0);
    // The same closing step with an offset: i = 4 is compared with primitive 5, and i = 7 gives (7
    // - 3) % 4 = 0 and wraps back to primitive 4.
    EXPECT_EQ(line.points[1], rig.recorder.m_primitives[4 + (i - 3) % 4].points[0]);
  }
}

// A single edge in the middle of the list has its own colour, so the edges before and after it
// show whether that colour leaks.
TEST(BrepRendererEdges, EdgeColourIsSetAndRestored) {
  brtest::Model model;
  model.addBox();
  model.m_edges[2]->m_trueColor = 0xC2FF0000u;
  Rig rig(model);
  const OdCmPackedColor before(0xC3000003u);
  // The starting colour differs from the edge's own, otherwise a missing restore would go
  // unnoticed.
  rig.recorder.m_color = before;
  ASSERT_TRUE(rig.draw(OdBrepRenderer::kDrawEdges));
  const auto& primitives = rig.recorder.m_primitives;
  ASSERT_EQ(primitives.size(), 12u);
  // Edge 3 follows the coloured edge at once and must already have the old colour again, so the
  // restore belongs after each edge and not at the end of the draw.
  for (std::size_t k = 0; k < 12; ++k)
    EXPECT_EQ(primitives[k].color, k == 2 ? 0xC2FF0000u : before.color()) << k;
  EXPECT_EQ(rig.recorder.m_color, before);
}

// One push encloses the whole body. Both the transform and the edge colour have to be undone on
// every way out, including an exception, because the draw context belongs to the caller.
TEST(BrepRendererEdges, BodyTransformWrapsEveryPrimitiveAlsoWhenDrawingThrows) {
  brtest::Model model;
  model.addBox();
  const OdGeMatrix3d moved = OdGeMatrix3d::translation(OdGeVector3d(10.0, 0.0, 0.0));
  model.setTransform(moved);
  for (const OdUInt32 mode : {OdBrepRenderer::kDrawEdges, OdBrepRenderer::kDrawOrderedEdges}) {
    Rig rig(model);
    ASSERT_TRUE(rig.draw(mode));
    const auto& events = rig.recorder.m_events;
    // The smallest meaningful sequence is a push, one primitive and a pop.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "push");
    EXPECT_EQ(events.back(), "pop");
    EXPECT_EQ(std::count(events.begin(), events.end(), "push"), 1);
    ASSERT_EQ(rig.recorder.m_pushed.size(), 1u);
    EXPECT_EQ(rig.recorder.m_pushed[0], moved);
    // Depth 1 means that the primitive was recorded while exactly one transform was in force, so
    // none was drawn before the push or after the pop.
    for (const auto& primitive : rig.recorder.m_primitives)
      EXPECT_EQ(primitive.transformDepth, 1);
  }

  // A geometry that throws in the middle: the error reaches the caller, the transform is popped
  // and the colour the guard set is restored.
  model.m_edges[4]->m_trueColor = 0xC200FF00u;
  Rig rig(model);
  const OdCmPackedColor before(0xC3000001u);
  rig.recorder.m_color = before;
  // Edge 4 has the marker 4 * 4 + 6 = 22 and was given a colour above, so the exception leaves
  // while both the colour guard and the transform guard are active.
  rig.recorder.m_onPrimitive = [](const OdTestGiPrimitive& primitive) {
    if (primitive.marker == 4 * 4 + 6)
      throw OdError(eInvalidInput);
  };
  EXPECT_THROW(rig.draw(OdBrepRenderer::kDrawEdges), OdError);
  EXPECT_EQ(rig.recorder.m_events.back(), "pop");
  // The last event being a pop does not prove balance by itself; the empty stack does.
  EXPECT_TRUE(rig.recorder.m_stack.empty());
  EXPECT_EQ(rig.recorder.m_color, before);
}

// A flat face on z = 0 bounded by the given closed loop of (edge, forward) pairs.
void addFlatFace(brtest::Model& model, const std::vector<std::pair<brtest::Edge*, bool>>& loop) {
  // Each call makes a shell of its own, so the faces added here share no topology and are drawn in
  // the order of the calls.
  brtest::Shell* shell = model.makeShell();
  brtest::Face* face = model.makeFace(
      shell, new OdGePlane(OdGePoint3d(0.0, 0.0, 0.0), OdGeVector3d(0.0, 0.0, 1.0)), true);
  model.makeLoop(face, loop);
}

// The kind number 17 is given to the half circle, the full circle and the ellipse alike, so the
// differing primitives come from the curve and its extent, not from that number.
TEST(BrepRendererEdges, OrderedArcsCirclesAndEllipses) {
  const OdGeVector3d z(0.0, 0.0, 1.0);
  brtest::Model model;
  // A half disk: the upper half circle from (1, 0) to (-1, 0), then the diameter back.
  brtest::Vertex* right = model.makeVertex(OdGePoint3d(1.0, 0.0, 0.0));
  brtest::Vertex* left = model.makeVertex(OdGePoint3d(-1.0, 0.0, 0.0));
  // The angles 0 to pi agree with the two vertices: angle 0 is (1, 0) and pi is (-1, 0). Vertices
  // and curve ends must be kept in step when either is changed.
  brtest::Edge* half =
      model.makeEdge(right, left,
                     new OdGeCircArc3d(OdGePoint3d(0.0, 0.0, 0.0), z, OdGeVector3d(1.0, 0.0, 0.0),
                                       1.0, 0.0, std::numbers::pi),
                     17);
  brtest::Edge* diameter = model.makeEdge(
      left, right, new OdGeLineSeg3d(OdGePoint3d(-1.0, 0.0, 0.0), OdGePoint3d(1.0, 0.0, 0.0)), 23);
  addFlatFace(model, {{half, true}, {diameter, true}});
  // A full circle and a full ellipse, each bounding a disk of its own.
  brtest::Vertex* onCircle = model.makeVertex(OdGePoint3d(5.0, 0.0, 0.0));
  // The same vertex at both ends makes the edge closed. It has to lie on the curve: (5, 0, 0) is 2
  // from the centre (3, 0, 0), which is the radius.
  brtest::Edge* circle =
      model.makeEdge(onCircle, onCircle, new OdGeCircArc3d(OdGePoint3d(3.0, 0.0, 0.0), z, 2.0), 17);
  addFlatFace(model, {{circle, true}});
  // The long half axis is 2 along x, so the ellipse starts at 10 + 2 = 12.
  brtest::Vertex* onEllipse = model.makeVertex(OdGePoint3d(12.0, 0.0, 0.0));
  brtest::Edge* ellipse = model.makeEdge(
      onEllipse, onEllipse,
      new OdGeEllipArc3d(OdGePoint3d(10.0, 0.0, 0.0), OdGeVector3d(1.0, 0.0, 0.0),
                         OdGeVector3d(0.0, 1.0, 0.0), 2.0, 1.0, 0.0, 2.0 * std::numbers::pi),
      17);
  addFlatFace(model, {{ellipse, true}});

  Rig rig(model);
  ASSERT_TRUE(rig.draw(OdBrepRenderer::kDrawOrderedEdges));
  const auto& primitives = rig.recorder.m_primitives;
  // An open arc becomes a three-point arc, a closed circle a centre and a radius, and an ellipse
  // stays an elliptical arc.
  ASSERT_EQ(rig.kinds(),
            (std::vector<std::string>{"circularArc3", "polyline", "circle", "ellipArc"}));
  // The half circle through the point at its middle parameter.
  EXPECT_EQ(primitives[0].points[0], OdGePoint3d(1.0, 0.0, 0.0));
  // The middle parameter is pi / 2, whose cosine is not exactly 0 in floating point, so this point
  // is compared within a tolerance.
  EXPECT_TRUE(primitives[0].points[1].isEqualTo(OdGePoint3d(0.0, 1.0, 0.0)));
  EXPECT_EQ(primitives[0].points[2], OdGePoint3d(-1.0, 0.0, 0.0));
  EXPECT_EQ(primitives[0].marker, 6);
  EXPECT_EQ(primitives[1].marker, 10);
  EXPECT_EQ(primitives[2].center, OdGePoint3d(3.0, 0.0, 0.0));
  EXPECT_DOUBLE_EQ(primitives[2].radius, 2.0);
  EXPECT_TRUE(primitives[3].ellipseEndPoints.empty());

  // Edge mode draws the arcs as elliptical arcs without end points.
  Rig edges(model);
  ASSERT_TRUE(edges.draw(OdBrepRenderer::kDrawEdges));
  EXPECT_EQ(edges.kinds(),
            (std::vector<std::string>{"ellipArc", "polyline", "ellipArc", "ellipArc"}));
  for (const auto& primitive : edges.recorder.m_primitives)
    EXPECT_TRUE(primitive.ellipseEndPoints.empty());
}

// Nine edges give eight primitives, because the last one has nothing to sample. The numbers beside
// the edges count from 1, whereas markers count from 0.
TEST(BrepRendererEdges, EdgeCurveRulesByKind) {
  brtest::Model model;
  model.addNurbsPatch(1.0);                            // edges 1-4: NURBS
  model.addCone(OdGePoint3d(5.0, 0.0, 0.0), 1.0, 2.0); // edge 5 circle, 6 apex without curve
  brtest::Edge* sampled =                              // 7: kind 44 on a curve of another kind
      model.addWireEdge(OdGePoint3d(0.0, 0.0, 3.0), OdGePoint3d(2.0, 0.0, 3.0));
  // Only the recorded kind is changed and the line curve stays, so kind and curve disagree. The
  // edge must still be drawn, as a polyline over its full length.
  sampled->m_curveType = 44;
  brtest::Edge* other = // 8: any other kind with a curve: sampled
      model.addWireEdge(OdGePoint3d(0.0, 0.0, 4.0), OdGePoint3d(2.0, 0.0, 4.0));
  other->m_curveType = 56;
  brtest::Edge* bare = // 9: kind 44 without curve: nothing
      model.addWireEdge(OdGePoint3d(0.0, 0.0, 5.0), OdGePoint3d(2.0, 0.0, 5.0));
  bare->m_curveType = 44;
  bare->m_curve.reset();

  Rig rig(model);
  ASSERT_TRUE(rig.draw(OdBrepRenderer::kDrawEdges));
  EXPECT_EQ(rig.kinds(), (std::vector<std::string>{"nurbs", "nurbs", "nurbs", "nurbs", "ellipArc",
                                                   "polyline", "polyline", "polyline"}));
  // The cone stands on (5, 0, 0) with height 2, so its apex is at z = 2. An edge without a curve
  // can still give a two-point polyline from its vertices, unlike the bare edge of kind 44.
  const auto& apex = rig.recorder.m_primitives[5];
  ASSERT_EQ(apex.points.size(), 2u);
  EXPECT_EQ(apex.points[0], OdGePoint3d(5.0, 0.0, 2.0));
  EXPECT_EQ(apex.marker, 4 * 5 + 6);
  EXPECT_EQ(rig.recorder.m_primitives[6].points.front(), OdGePoint3d(0.0, 0.0, 3.0));
  EXPECT_EQ(rig.recorder.m_primitives[6].points.back(), OdGePoint3d(2.0, 0.0, 3.0));
}

TEST(BrepRendererEdges, ShellsModeDrawsFacesAndOnlyTheFreeEdges) {
  brtest::Model model;
  model.addBox();
  model.addWireEdge(OdGePoint3d(0.0, 0.0, 5.0), OdGePoint3d(1.0, 0.0, 5.0));
  // The box takes the edge indices 0 to 11, which makes the wire index 12 and its marker 54.
  model.m_edges[12]->m_colorIndex = 1;
  model.setTransform(OdGeMatrix3d::scaling(2.0));
  Rig rig(model);
  ASSERT_TRUE(rig.draw(OdBrepRenderer::kDrawShells));
  ASSERT_EQ(rig.recorder.m_primitives.size(), 7u);
  const auto& wire = rig.recorder.m_primitives[6];
  EXPECT_EQ(wire.kind, "polyline");
  EXPECT_EQ(wire.marker, 4 * 12 + 6);
  EXPECT_EQ(wire.color, 0xC3000001u);
  EXPECT_EQ(wire.transformDepth, 1);
  // Faces and free edges are enclosed by separate push and pop pairs. The scaling is there to make
  // these visible, as an identity transform would push nothing.
  EXPECT_EQ(rig.recorder.m_events,
            (std::vector<std::string>{"push", "shell", "shell", "shell", "shell", "shell", "shell",
                                      "pop", "push", "polyline", "pop"}));
}

TEST(BrepRendererEdges, TraitGuards) {
  OdTestGiDrawRecorder recorder;
  // The guards write through this reference into the recorder, so its m_color shows their effect
  // at once.
  OdGiSubEntityTraits& traits = recorder.draw().subEntityTraits();
  // Colours: none is neither set nor restored.
  recorder.m_color = OdCmPackedColor(0xC3000002u);
  {
    const AutoTrueColor none(OdCmPackedColor(0xC8000000u), traits);
    EXPECT_EQ(recorder.m_color.color(), 0xC3000002u);
    // The low bits 0x0101 are 257, one past the highest colour index, so the guard treats the
    // value like no colour.
    const AutoTrueColor noIndex(OdCmPackedColor(0xC3000101u), traits); // index 257
    EXPECT_EQ(recorder.m_color.color(), 0xC3000002u);
    // Guards in one scope end in reverse order: this one puts back 0xC3000002, and the two before
    // it set nothing and so restore nothing.
    const AutoTrueColor red(OdCmPackedColor(0xC2FF0000u), traits);
    EXPECT_EQ(recorder.m_color.color(), 0xC2FF0000u);
  }
  EXPECT_EQ(recorder.m_color.color(), 0xC3000002u);

  // The identity pushes nothing; another matrix is pushed and popped.
  {
    const AutoModelTransform identity(OdGeMatrix3d(), &recorder.draw().geometry());
    // A null geometry is accepted even with a real scaling; there is nothing to push to.
    const AutoModelTransform none(OdGeMatrix3d::scaling(3.0), nullptr);
  }
  // Checked after the scope has closed, so a pop without a push would show as well.
  EXPECT_TRUE(recorder.m_events.empty());
  { const AutoModelTransform scaled(OdGeMatrix3d::scaling(3.0), &recorder.draw().geometry()); }
  EXPECT_EQ(recorder.m_events, (std::vector<std::string>{"push", "pop"}));
}

TEST(BrepRendererEdges, FaceMaterialThroughTheContextsHandleLookup) {
  brtest::Model model;
  model.addBox();
  brtest::Face& raw = *model.m_faces[0];
  raw.m_material = 0x1234;
  brtest::Face::Mapper mapper;
  mapper.projection = 2;
  mapper.tiling = 3;
  mapper.autoTransform = 1;
  mapper.transform = OdGeMatrix3d::scaling(2.0);
  raw.m_mapper = mapper;
  OdBrFace face;
  // The handle refers to the raw face, so the resets near the end of this test take effect through
  // it without setting it again.
  face.setImplementation(&raw);

  OdTestGiDrawRecorder recorder;
  OdDbStub* const material = odTestStub(7);
  recorder.m_context.m_stubsByHandle[0x1234] = material;
  OdDbStub* const before = odTestStub(3);
  recorder.m_material = before;
  {
    // The guard must exist before the material is set, since what it restores is the state at its
    // construction.
    const AutoMaterial guard(&recorder.draw());
    wrSetFaceMaterial(&recorder.draw(), face);
    EXPECT_EQ(recorder.m_material, material);
    ASSERT_TRUE(recorder.m_mapper.has_value());
    EXPECT_EQ(recorder.m_mapper->m_projection, 2);
    // The face has one tiling value, 3, which is applied to both directions.
    EXPECT_EQ(recorder.m_mapper->m_uTiling, 3);
    EXPECT_EQ(recorder.m_mapper->m_vTiling, 3);
    EXPECT_EQ(recorder.m_mapper->m_transform, mapper.transform);
  }
  // The guard restores the material and, having saved none, no mapper.
  EXPECT_EQ(recorder.m_material, before);
  EXPECT_FALSE(recorder.m_mapper.has_value());

  // Without a database the lookup answers null.
  OdTestGiDrawRecorder plain;
  plain.m_material = before;
  wrSetFaceMaterial(&plain.draw(), face);
  // A failed lookup still sets the material, to null, and replaces the earlier one. This differs
  // from a face without material, which leaves the traits alone.
  EXPECT_EQ(plain.m_material, nullptr);
  // A face without material sets none.
  raw.m_material.reset();
  raw.m_mapper.reset();
  OdTestGiDrawRecorder untouched;
  wrSetFaceMaterial(&untouched.draw(), face);
  // The lists of set calls are checked because a call that set null would leave the current value
  // looking untouched.
  EXPECT_TRUE(untouched.m_materialsSet.empty());
  EXPECT_TRUE(untouched.m_mappersSet.empty());
}

} // namespace
