#include "modeler/br/OdBrTraverser.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

OdBrBrep brepOf(brtest::Model& model) {
  OdBrBrep brep;
  brep.setImplementation(&model);
  OdBrIdPath path;
  path.append(reinterpret_cast<OdDbStub*>(0x70));
  brep.setIdPath(OdBrIdPathPtr(new OdBrIdPath(path)));
  return brep;
}

using brtest::handleOn;

// The implementations a traverser visits until done, read by `get`.
template <class T, class Get>
std::vector<OdIBrEntity*> walk(T& traverser, Get get) {
  std::vector<OdIBrEntity*> seen;
  for (int guard = 0; !traverser.done() && guard < 100; ++guard) {
    seen.push_back((traverser.*get)().implementation());
    traverser.next();
  }
  return seen;
}

TEST(BrepTraversers, BrepFacesEdgesAndComplexesFollowTheModel) {
  brtest::Model model;
  model.addBox();
  model.addSphere(OdGePoint3d(3.0, 0.0, 0.0), 1.0);
  const OdBrBrep brep = brepOf(model);

  OdBrBrepFaceTraverser faces;
  ASSERT_EQ(faces.setBrep(brep), eOk);
  EXPECT_EQ(walk(faces, &OdBrBrepFaceTraverser::getFace),
            std::vector<OdIBrEntity*>(model.m_faces.begin(), model.m_faces.end()));
  OdBrBrepEdgeTraverser edges;
  ASSERT_EQ(edges.setBrep(brep), eOk);
  EXPECT_EQ(walk(edges, &OdBrBrepEdgeTraverser::getEdge).size(), 12u);

  OdBrBrepComplexTraverser complexes;
  ASSERT_EQ(complexes.setBrep(brep), eOk);
  std::vector<OdIBrEntity*> shells;
  std::size_t shellFaces = 0;
  while (!complexes.done()) {
    OdBrComplexShellTraverser shellWalk;
    ASSERT_EQ(shellWalk.setComplex(complexes.getComplex()), eOk);
    while (!shellWalk.done()) {
      shells.push_back(shellWalk.getShell().implementation());
      OdBrShellFaceTraverser faceWalk;
      ASSERT_EQ(faceWalk.setShell(shellWalk.getShell()), eOk);
      shellFaces += walk(faceWalk, &OdBrShellFaceTraverser::getFace).size();
      shellWalk.next();
    }
    complexes.next();
  }
  EXPECT_EQ(shells.size(), 2u);
  EXPECT_EQ(shellFaces, 7u);

  // Gets share the traverser's path, which is the brep's.
  faces.restart();
  EXPECT_EQ(faces.getFace().idPath().get(), brep.idPath().get());
}

TEST(BrepTraversers, OneFaceCycleAndRestart) {
  brtest::Model model;
  model.addSphere(OdGePoint3d(0.0, 0.0, 0.0), 1.0);
  OdBrBrepFaceTraverser faces;
  EXPECT_TRUE(faces.done()); // never set up
  EXPECT_TRUE(faces.getFace().isNull());
  ASSERT_EQ(faces.setBrep(brepOf(model)), eOk);
  EXPECT_FALSE(faces.done());
  EXPECT_EQ(faces.getFace().implementation(), model.m_faces[0]);
  EXPECT_EQ(faces.next(), eOk);
  EXPECT_TRUE(faces.done());
  EXPECT_EQ(faces.restart(), eOk);
  EXPECT_FALSE(faces.done());

  // With three faces a next after done moves to the second again.
  brtest::Model three;
  three.addSphere(OdGePoint3d(0.0, 0.0, 0.0), 1.0);
  three.addSphere(OdGePoint3d(3.0, 0.0, 0.0), 1.0);
  three.addSphere(OdGePoint3d(6.0, 0.0, 0.0), 1.0);
  ASSERT_EQ(faces.setBrep(brepOf(three)), eOk);
  for (int step = 0; step < 3; ++step)
    faces.next();
  EXPECT_TRUE(faces.done());
  faces.next();
  EXPECT_EQ(faces.getFace().implementation(), three.m_faces[1]);
}

TEST(BrepTraversers, SetUpStatuses) {
  brtest::Model model;
  model.addBox();
  model.addCone(OdGePoint3d(5.0, 0.0, 0.0), 1.0, 2.0);
  brtest::Edge* wire = model.addWireEdge(OdGePoint3d(0.0, 0.0, 5.0), OdGePoint3d(1.0, 0.0, 5.0));
  brtest::Model empty;

  // Nothing to traverse: 3013, and the traverser stays as it was.
  OdBrBrepFaceTraverser faces;
  EXPECT_EQ(faces.setBrep(brepOf(empty)), brErrNothingToTraverse);
  EXPECT_TRUE(faces.done());
  ASSERT_EQ(faces.setBrep(brepOf(model)), eOk);
  faces.next();
  EXPECT_EQ(faces.setBrep(brepOf(empty)), brErrNothingToTraverse);
  EXPECT_EQ(faces.getFace().implementation(), model.m_faces[1]);

  // Uninitialised entities and entities of another kind: 121.
  OdBrFaceLoopTraverser loops;
  EXPECT_EQ(loops.setFace(OdBrFace()), eUnrecoverableErrors);
  const auto edgeAsFace = handleOn<OdBrFace>(model.m_edges[0]);
  EXPECT_EQ(loops.setFace(edgeAsFace), eUnrecoverableErrors);
  OdBrLoopEdgeTraverser loopEdges;
  EXPECT_EQ(loopEdges.setLoop(OdBrLoop()), eUnrecoverableErrors);
  OdBrEdgeLoopTraverser edgeLoops;
  EXPECT_EQ(edgeLoops.setEdge(OdBrEdge()), eUnrecoverableErrors);

  // A wire edge lies in no loop; the cone's apex loop has an edge without curve.
  EXPECT_EQ(edgeLoops.setEdge(handleOn<OdBrEdge>(wire)), brErrTopologyUnsuited);
  brtest::Face* coneSide = model.m_faces[7];
  EXPECT_EQ(loopEdges.setLoop(handleOn<OdBrLoop>(coneSide->m_first->m_next)),
            brErrTopologyUnsuited);
  EXPECT_EQ(loopEdges.setLoop(handleOn<OdBrLoop>(coneSide->m_first)), eOk);
  // A sphere face has no loop.
  brtest::Model sphere;
  sphere.addSphere(OdGePoint3d(0.0, 0.0, 0.0), 1.0);
  EXPECT_EQ(loops.setFace(handleOn<OdBrFace>(sphere.m_faces[0])), brErrNothingToTraverse);
}

TEST(BrepTraversers, LoopEdgesVerticesAndOrientation) {
  brtest::Model model;
  model.addBox();
  // The bottom face runs 0, 3, 2, 1: its first edge was made along it, so every coedge of it is
  // forward; the front face (0, 1, 5, 4) runs its first edge (0-1) against the bottom's 1-0.
  OdBrLoopEdgeTraverser loopEdges;
  ASSERT_EQ(loopEdges.setLoop(handleOn<OdBrLoop>(model.m_faces[2]->m_first)), eOk);
  std::vector<OdGePoint3d> starts;
  while (!loopEdges.done()) {
    OdBrEdge edge = loopEdges.getEdge();
    OdBrVertex start;
    if (loopEdges.getEdgeOrientToLoop())
      edge.getVertex1(start);
    else
      edge.getVertex2(start);
    starts.push_back(start.getPoint());
    // The oriented curve starts at the loop's start vertex.
    const std::unique_ptr<OdGeCurve3d> curve(loopEdges.getOrientedCurve());
    ASSERT_TRUE(curve);
    OdGePoint3d curveStart;
    ASSERT_TRUE(curve->hasStartPoint(curveStart));
    EXPECT_TRUE(curveStart.isEqualTo(start.getPoint()));
    loopEdges.next();
  }
  const std::vector<OdGePoint3d> expected = {OdGePoint3d(0.0, 0.0, 0.0), OdGePoint3d(1.0, 0.0, 0.0),
                                             OdGePoint3d(1.0, 0.0, 1.0),
                                             OdGePoint3d(0.0, 0.0, 1.0)};
  EXPECT_EQ(starts, expected);

  OdBrLoopVertexTraverser vertices;
  ASSERT_EQ(vertices.setLoop(handleOn<OdBrLoop>(model.m_faces[2]->m_first)), eOk);
  std::vector<OdGePoint3d> points;
  while (!vertices.done()) {
    points.push_back(vertices.getVertex().getPoint());
    vertices.next();
  }
  EXPECT_EQ(points, expected);

  // Box edges carry no parameter curves; the NURBS patch's do.
  OdGeNurbCurve2d pcurve;
  EXPECT_EQ(loopEdges.getParamCurveAsNurb(pcurve), eDegenerateGeometry);
  brtest::Model patch;
  patch.addNurbsPatch(2.0);
  ASSERT_EQ(loopEdges.setLoop(handleOn<OdBrLoop>(patch.m_faces[0]->m_first)), eOk);
  loopEdges.next();
  ASSERT_EQ(loopEdges.getParamCurveAsNurb(pcurve), eOk);
  EXPECT_TRUE(pcurve.startPoint().isEqualTo(OdGePoint2d(1.0, 0.0)));
  EXPECT_TRUE(pcurve.endPoint().isEqualTo(OdGePoint2d(1.0, 1.0)));
}

TEST(BrepTraversers, EdgeLoopsAndCrossSetUp) {
  brtest::Model model;
  model.addBox();
  const OdBrBrep brep = brepOf(model);
  // Every box edge has two loops, on two different faces.
  OdBrBrepEdgeTraverser edges;
  ASSERT_EQ(edges.setBrep(brep), eOk);
  while (!edges.done()) {
    OdBrEdgeLoopTraverser edgeLoops;
    ASSERT_EQ(edgeLoops.setEdge(edges.getEdge()), eOk);
    const auto loops = walk(edgeLoops, &OdBrEdgeLoopTraverser::getLoop);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_NE(loops[0], loops[1]);
    edges.next();
  }

  // From a loop-edge traverser on the third coedge of a loop: the walk around its edge starts at
  // that coedge, and the reverse set-up starts the loop walk there again.
  brtest::Loop* right = model.m_faces[3]->m_first;
  OdBrLoop loop = handleOn<OdBrLoop>(right);
  loop.setIdPath(brep.idPath());
  OdBrLoopEdgeTraverser loopEdges;
  ASSERT_EQ(loopEdges.setLoop(loop), eOk);
  loopEdges.next();
  loopEdges.next();
  brtest::Coedge* third = right->m_first->m_next->m_next;
  OdBrEdgeLoopTraverser edgeLoops;
  ASSERT_EQ(edgeLoops.setEdgeAndLoop(loopEdges), eOk);
  EXPECT_EQ(edgeLoops.idPath().get(), loopEdges.idPath().get());
  EXPECT_EQ(edgeLoops.getLoop().implementation(), right);
  edgeLoops.next();
  EXPECT_EQ(edgeLoops.getLoop().implementation(), third->m_partner->m_loop);
  EXPECT_FALSE(edgeLoops.done());
  edgeLoops.next();
  EXPECT_TRUE(edgeLoops.done());

  OdBrLoopEdgeTraverser again;
  edgeLoops.next(); // on the partner's coedge
  ASSERT_EQ(again.setEdgeLoop(edgeLoops), eOk);
  EXPECT_EQ(again.getEdge().implementation(), third->m_edge);
  const auto walked = walk(again, &OdBrLoopEdgeTraverser::getEdge);
  EXPECT_EQ(walked.size(), 4u);
}

TEST(BrepTraversers, HoledBoxHasTwoLoopsOnTopAndBottom) {
  brtest::Model model;
  model.addBoxWithHole();
  ASSERT_EQ(model.m_faces.size(), 10u);
  ASSERT_EQ(model.m_edges.size(), 24u);
  ASSERT_EQ(model.m_vertices.size(), 16u);
  for (std::size_t j = 0; j < model.m_faces.size(); ++j) {
    OdBrFaceLoopTraverser loops;
    ASSERT_EQ(loops.setFace(handleOn<OdBrFace>(model.m_faces[j])), eOk);
    EXPECT_EQ(walk(loops, &OdBrFaceLoopTraverser::getLoop).size(), j < 2 ? 2u : 1u) << j;
  }
  // Every edge bounds two faces, once in each direction.
  for (brtest::Edge* edge : model.m_edges) {
    OdBrEdgeLoopTraverser loops;
    ASSERT_EQ(loops.setEdge(handleOn<OdBrEdge>(edge)), eOk);
    ASSERT_EQ(walk(loops, &OdBrEdgeLoopTraverser::getLoop).size(), 2u);
    EXPECT_NE(edge->m_coedge->m_forward, edge->m_coedge->m_partner->m_forward);
  }
  // The hole loop of the bottom face starts at the hole's first corner.
  OdBrLoopVertexTraverser vertices;
  ASSERT_EQ(vertices.setLoop(handleOn<OdBrLoop>(model.m_faces[0]->m_first->m_next)), eOk);
  EXPECT_EQ(vertices.getVertex().getPoint(), OdGePoint3d(1.0, 1.0, 0.0));
}

TEST(BrepTraversers, CopiesMoveTogetherAndCompare) {
  brtest::Model model;
  model.addBox();
  OdBrBrepFaceTraverser faces;
  ASSERT_EQ(faces.setBrep(brepOf(model)), eOk);
  OdBrBrepFaceTraverser copy(faces);
  EXPECT_TRUE(copy.isEqualTo(faces));
  EXPECT_TRUE(copy.idPath().isNull());
  faces.next();
  EXPECT_EQ(copy.getFace().implementation(), model.m_faces[1]);

  OdBrBrepFaceTraverser other;
  ASSERT_EQ(other.setBrep(brepOf(model)), eOk);
  EXPECT_FALSE(other.isEqualTo(faces));
  other.next();
  EXPECT_TRUE(other.isEqualTo(faces));
  OdBrBrepEdgeTraverser edges;
  ASSERT_EQ(edges.setBrep(brepOf(model)), eOk);
  EXPECT_FALSE(edges.isEqualTo(faces));
}

} // namespace
