/*
 * Checks the brep, face, edge, loop and vertex handles against an in-memory model whose raw items
 * the tests reach directly. Tests add shapes, bind handles to raw items, then edit or clear raw
 * fields and query the same handles again, which works because the handles read the model at call
 * time. Three ways of failing are kept apart: a returned status or false, an OdBrException
 * carrying a status, and an ACIS::ABException from the model itself. Item indexes follow the order
 * of the add calls, so reordering those calls changes which shape an index names.
 */
#include "modeler/br/OdBrBrep.h"
#include "modeler/br/OdBrEdge.h"
#include "modeler/br/OdBrException.h"
#include "modeler/br/OdBrFace.h"
#include "modeler/br/OdBrTraverser.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "modeler/acis/ABException.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Binds the whole model and sets no id path, so a path seen on a handle in these tests was put
// there by the test itself.
OdBrBrep brepOf(brtest::Model& model) {
  OdBrBrep brep;
  brep.setImplementation(&model);
  return brep;
}

using brtest::handleOn;

// Copies the ids out so that two paths compare by content and order; comparing the path pointers
// would test sharing instead.
std::vector<OdDbStub*> stubsOf(const OdBrIdPath& ids) {
  return std::vector<OdDbStub*>(ids.begin(), ids.end());
}

// Turns a thrown OdBrException into its status, and gives eOk when nothing is thrown. Other
// exception types pass through and fail the test, so model exceptions are checked with
// EXPECT_THROW instead.
OdResult brStatusOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdBrException& error) {
    return error.status();
  }
  return eOk;
}

// Equality follows the bound item, not the handle object: two null handles are equal, a null and a
// bound one differ whichever side is asked, and two separate handles on face 0 are equal.
TEST(BrepEntities, NullAndEquality) {
  brtest::Model model;
  model.addBox();
  const OdBrFace a;
  const OdBrFace b;
  EXPECT_TRUE(a.isNull());
  EXPECT_TRUE(a.isEqualTo(b));
  const auto first = handleOn<OdBrFace>(model.m_faces[0]);
  const auto again = handleOn<OdBrFace>(model.m_faces[0]);
  const auto second = handleOn<OdBrFace>(model.m_faces[1]);
  EXPECT_FALSE(first.isNull());
  EXPECT_FALSE(a.isEqualTo(first));
  EXPECT_FALSE(first.isEqualTo(a));
  EXPECT_TRUE(first.isEqualTo(again));
  EXPECT_FALSE(first.isEqualTo(second));
}

// The status varies while the general code stays eInvalidInput, which is why two different
// statuses are tried.
TEST(BrepEntities, ExceptionCarriesStatusWithCodeFive) {
  const OdBrException error(brErrNotInitialised);
  EXPECT_EQ(error.status(), 3021);
  EXPECT_EQ(error.code(), eInvalidInput);
  EXPECT_EQ(error.description(), OdString(u"BREP error 3021"));
  EXPECT_EQ(OdBrException(brErrTopologyUnsuited).code(), eInvalidInput);
}

TEST(BrepEntities, UninitialisedHandlesThrowOrAnswerStatus) {
  const OdBrFace face;
  OdInt32 kind = 0;
  // This query reports through its return value, whereas the calls below have no status to return
  // and throw the same 3021.
  EXPECT_EQ(face.getSurfaceType(kind), brErrNotInitialised);
  // The caller owns the returned surface, so the delete keeps the test from leaking if the
  // expected exception does not come.
  EXPECT_EQ(brStatusOf([&] { delete face.getSurface(); }), brErrNotInitialised);
  EXPECT_EQ(brStatusOf([&] { face.getOrientToSurface(); }), brErrNotInitialised);
  EXPECT_EQ(brStatusOf([] { OdBrEdge().getCurveType(); }), brErrNotInitialised);
  EXPECT_EQ(brStatusOf([] { OdBrVertex().getPoint(); }), brErrNotInitialised);
  EXPECT_EQ(brStatusOf([] { OdBrLoop().getFace(); }), brErrNotInitialised);
  OdGeMatrix3d matrix;
  EXPECT_EQ(brStatusOf([&] { OdBrBrep().getTransformation(matrix); }), brErrNotInitialised);
}

TEST(BrepEntities, SubentIdsOfPathsAndTheirFailures) {
  brtest::Model model;
  model.addBox();
  OdBrBrep brep = brepOf(model);
  OdBrIdPath ids;
  OdInt32 type = -1;
  OdInt32 index = -1;
  // No path.
  EXPECT_EQ(handleOn<OdBrFace>(model.m_faces[0]).getSubentIds(ids, type, index),
            eUnrecoverableErrors);
  // No implementation.
  EXPECT_EQ(OdBrFace().getSubentIds(ids, type, index), eUnrecoverableErrors);

  OdBrIdPath path;
  // The stub addresses are made up. They serve only as distinct values to compare and must not be
  // dereferenced.
  path.append(reinterpret_cast<OdDbStub*>(0x100));
  path.append(reinterpret_cast<OdDbStub*>(0x200));
  OdBrEdge edge;
  // Type 2 selects edges and the index counts from one, so index 5 is m_edges[4].
  ASSERT_EQ(edge.setSubentIds(brep, path, 2, 5), eOk);
  EXPECT_TRUE(edge.isEqualTo(handleOn<OdBrEdge>(model.m_edges[4])));
  ASSERT_EQ(edge.getSubentIds(ids, type, index), eOk);
  EXPECT_EQ(stubsOf(ids), stubsOf(path));
  EXPECT_EQ(type, 2);
  EXPECT_EQ(index, 5);

  // An entity without marker cannot name itself.
  model.m_edges[4]->m_marker = 0;
  EXPECT_EQ(edge.getSubentIds(ids, type, index), eWrongObjectType);

  // Handles made from the edge share its path.
  OdBrVertex vertex;
  ASSERT_TRUE(edge.getVertex1(vertex));
  EXPECT_EQ(vertex.idPath().get(), edge.idPath().get());
  ASSERT_EQ(vertex.getSubentIds(ids, type, index), eOk);
  EXPECT_EQ(type, 3);
}

TEST(BrepEntities, SetSubentIdsByType) {
  brtest::Model model;
  model.addBox();
  OdBrBrep brep = brepOf(model);
  OdBrIdPath path;
  path.append(reinterpret_cast<OdDbStub*>(0x100));

  OdBrEntity entity;
  // Type 0 with index 0 names the brep as a whole, so the entity ends up bound to the model
  // object.
  EXPECT_EQ(entity.setSubentIds(brep, path, 0, 0), eOk);
  EXPECT_EQ(entity.implementation(), &model);

  // Beyond the edge list: 189, a null handle that keeps the new path.
  OdBrEdge edge = handleOn<OdBrEdge>(model.m_edges[0]);
  // The box has 12 edges and indexes start at one, so 12 would be the last valid index and 13 is
  // the first beyond it.
  EXPECT_EQ(edge.setSubentIds(brep, path, 2, 13), eWrongSubentityType);
  EXPECT_TRUE(edge.isNull());
  ASSERT_FALSE(edge.idPath().isNull());
  EXPECT_EQ(stubsOf(*edge.idPath()), stubsOf(path));

  // Another type leaves the implementation.
  OdBrFace face = handleOn<OdBrFace>(model.m_faces[2]);
  EXPECT_EQ(face.setSubentIds(brep, path, 7, 1), eWrongSubentityType);
  EXPECT_TRUE(face.isEqualTo(handleOn<OdBrFace>(model.m_faces[2])));

  // An uninitialised brep has no file to look in.
  OdBrVertex vertex = handleOn<OdBrVertex>(model.m_vertices[0]);
  EXPECT_EQ(vertex.setSubentIds(OdBrBrep(), path, 3, 1), brErrNotInitialised);
  EXPECT_TRUE(vertex.isNull());
  EXPECT_EQ(stubsOf(*vertex.idPath()), stubsOf(path));

  // A handle bound to an entity of another kind refuses the queries of its class.
  OdBrFace wrong;
  // Binding does not compare the found item with the handle's class: a face handle accepts an
  // edge, and the mismatch shows only when a face query runs, as a status or as an exception.
  ASSERT_EQ(wrong.setSubentIds(brep, path, 2, 1), eOk);
  OdInt32 kind = 0;
  EXPECT_EQ(wrong.getSurfaceType(kind), eUnrecoverableErrors);
  EXPECT_EQ(brStatusOf([&] { wrong.getOrientToSurface(); }), eUnrecoverableErrors);
}

TEST(BrepEntities, FaceSurfaceKindsAndOrientation) {
  brtest::Model model;
  model.addBox();
  model.addSphere(OdGePoint3d(5.0, 0.0, 0.0), 1.0);
  model.addNurbsPatch(2.0);
  // The box supplies faces 0 to 5, the sphere face 6 and the patch face 7.
  const auto bottom = handleOn<OdBrFace>(model.m_faces[0]);
  const auto top = handleOn<OdBrFace>(model.m_faces[1]);
  const auto sphere = handleOn<OdBrFace>(model.m_faces[6]);
  const auto patch = handleOn<OdBrFace>(model.m_faces[7]);
  struct Case {
    const OdBrFace* face;
    OdInt32 kind;
  };
  for (const Case& c : {Case{&bottom, 25}, Case{&sphere, 30}, Case{&patch, 51}}) {
    OdInt32 kind = 0;
    EXPECT_EQ(c.face->getSurfaceType(kind), eOk);
    EXPECT_EQ(kind, c.kind);
    // Each call hands over a surface the caller must free; its own type has to agree with the kind
    // reported above.
    const std::unique_ptr<OdGeSurface> surface(c.face->getSurface());
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->type(), c.kind);
  }
  // The two box faces must give opposite answers, so a query returning a constant would fail here.
  EXPECT_TRUE(bottom.getOrientToSurface());
  EXPECT_FALSE(top.getOrientToSurface());

  OdGeNurbSurface nurbs;
  EXPECT_EQ(patch.getSurfaceAsNurb(nurbs), eOk);
  EXPECT_EQ(sphere.getSurfaceAsNurb(nurbs), eUnrecoverableErrors);

  // Without surface: kind 60 and 121; the surface query fails with the model's exception.
  model.m_faces[0]->m_surface.reset();
  // The start value 0 shows that the 60 below was written by the call even though its status is a
  // failure.
  OdInt32 kind = 0;
  EXPECT_EQ(bottom.getSurfaceType(kind), eUnrecoverableErrors);
  EXPECT_EQ(kind, 60);
  EXPECT_THROW(delete bottom.getSurface(), ACIS::ABException);
}

TEST(BrepEntities, FaceColourMaterialAndMapper) {
  brtest::Model model;
  model.addBox();
  brtest::Face& raw = *model.m_faces[0];
  const auto face = handleOn<OdBrFace>(&raw);
  // The seed holds index 5, which no step below sets, so an output written by a failing query
  // would be noticed.
  const OdCmPackedColor untouched(0xC3000005u);

  OdCmPackedColor color = untouched;
  EXPECT_FALSE(face.getColor(color));
  EXPECT_EQ(color, untouched);

  // Index 257 is not reported; 256 (by layer) is.
  raw.m_colorIndex = 257;
  EXPECT_FALSE(face.getColor(color));
  raw.m_colorIndex = 256;
  EXPECT_TRUE(face.getColor(color));
  EXPECT_EQ(color.colorMethod(), OdCmPackedColor::kByLayer);
  raw.m_colorIndex = 3;
  EXPECT_TRUE(face.getColor(color));
  EXPECT_EQ(color.color(), 0xC3000003u);

  // True colour wins over the index.
  raw.m_trueColor = 0xC2102030u;
  EXPECT_TRUE(face.getColor(color));
  EXPECT_EQ(color.color(), 0xC2102030u);

  OdUInt64 material = 0;
  EXPECT_FALSE(face.getMaterial(material));
  // Both 32-bit halves are non-zero and different, so a value cut to 32 bits or with swapped
  // halves would not match.
  raw.m_material = 0x0000000500000007ull;
  EXPECT_TRUE(face.getMaterial(material));
  EXPECT_EQ(material, 0x0000000500000007ull);

  OdGeMatrix3d matrix;
  OdInt32 projection = -1;
  OdInt32 tiling = -1;
  OdInt32 autoTransform = -1;
  EXPECT_FALSE(face.getMaterialMapper(matrix, projection, tiling, autoTransform));
  EXPECT_EQ(projection, -1);
  brtest::Face::Mapper mapper;
  mapper.transform = OdGeMatrix3d::translation(OdGeVector3d(1.0, 2.0, 3.0));
  // The three values differ from one another, so outputs returned in the wrong order would be
  // caught.
  mapper.projection = 2;
  mapper.tiling = 3;
  mapper.autoTransform = 4;
  raw.m_mapper = mapper;
  EXPECT_TRUE(face.getMaterialMapper(matrix, projection, tiling, autoTransform));
  EXPECT_EQ(matrix, mapper.transform);
  EXPECT_EQ(projection, 2);
  EXPECT_EQ(tiling, 3);
  EXPECT_EQ(autoTransform, 4);
}

TEST(BrepEntities, EdgeCurvesVerticesAndColours) {
  brtest::Model model;
  model.addBox();
  model.addCone(OdGePoint3d(5.0, 0.0, 0.0), 1.0, 2.0);
  // The box makes edges 0 to 11; the cone then adds its circle as 12 and its apex edge, which has
  // no curve, as 13.
  const auto line = handleOn<OdBrEdge>(model.m_edges[0]);
  const auto circle = handleOn<OdBrEdge>(model.m_edges[12]);
  const auto apex = handleOn<OdBrEdge>(model.m_edges[13]);
  EXPECT_EQ(line.getCurveType(), 23);
  EXPECT_EQ(circle.getCurveType(), 17);
  EXPECT_EQ(apex.getCurveType(), 56);
  EXPECT_EQ(apex.getCurve(), nullptr);
  const std::unique_ptr<OdGeCurve3d> curve(line.getCurve());
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->type(), kLineSeg3d);
  EXPECT_TRUE(line.getOrientToCurve());

  OdBrVertex start;
  OdBrVertex end;
  ASSERT_TRUE(line.getVertex1(start));
  ASSERT_TRUE(line.getVertex2(end));
  EXPECT_EQ(start.getPoint(), OdGePoint3d(0.0, 0.0, 0.0));
  EXPECT_EQ(end.getPoint(), OdGePoint3d(0.0, 1.0, 0.0));
  model.m_edges[0]->m_v2 = nullptr;
  // Starts as a copy of the other vertex, so the check below shows that a failed query leaves its
  // output alone.
  OdBrVertex kept = start;
  EXPECT_FALSE(line.getVertex2(kept));
  EXPECT_TRUE(kept.isEqualTo(start));

  // A vertex without point fails with the model's exception.
  model.m_vertices[0]->m_point.reset();
  EXPECT_THROW(start.getPoint(), ACIS::ABException);

  // Colours: none; the first coedge's face's true colour; the edge's own.
  OdCmPackedColor color(0xC3000001u);
  EXPECT_FALSE(line.getColor(color));
  EXPECT_EQ(color.color(), 0xC3000001u);
  // Face 0 owns the first coedge of edge 0, so its true colour reaches the edge as long as the
  // edge has no colour of its own.
  model.m_faces[0]->m_trueColor = 0xC2AABBCCu;
  EXPECT_TRUE(line.getColor(color));
  EXPECT_EQ(color.color(), 0xC2AABBCCu);
  model.m_edges[0]->m_trueColor = 0xC2010203u;
  EXPECT_TRUE(line.getColor(color));
  EXPECT_EQ(color.color(), 0xC2010203u);
  // An edge with only its own index reports the index, not the face's true colour.
  model.m_edges[0]->m_trueColor.reset();
  model.m_edges[0]->m_colorIndex = 4;
  EXPECT_TRUE(line.getColor(color));
  EXPECT_EQ(color.color(), 0xC3000004u);
  // Index 300 is not reported. Face 0 still has its true colour here, so an unusable index on the
  // edge also blocks the fallback to the face.
  model.m_edges[0]->m_colorIndex = 300;
  EXPECT_FALSE(line.getColor(color));
  // The colour index does not fall back to the face.
  model.m_faces[0]->m_trueColor.reset();
  model.m_faces[0]->m_colorIndex = 5;
  model.m_edges[0]->m_colorIndex.reset();
  EXPECT_FALSE(line.getColor(color));
}

TEST(BrepEntities, BrepTransformationAndLoopFace) {
  brtest::Model model;
  model.addBox();
  const OdBrBrep brep = brepOf(model);
  // A non-identity start value reveals whether a brep without a transformation writes to the
  // output; it must stay a scaling by 2.
  OdGeMatrix3d matrix = OdGeMatrix3d::scaling(2.0);
  EXPECT_FALSE(brep.getTransformation(matrix));
  EXPECT_EQ(matrix, OdGeMatrix3d::scaling(2.0));
  const OdGeMatrix3d moved = OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, 4.0));
  model.setTransform(moved);
  EXPECT_TRUE(brep.getTransformation(matrix));
  EXPECT_EQ(matrix, moved);

  OdBrLoop loop = handleOn<OdBrLoop>(model.m_faces[3]->m_first);
  OdBrIdPath path;
  path.append(reinterpret_cast<OdDbStub*>(0x40));
  loop.setIdPath(OdBrIdPathPtr(new OdBrIdPath(path)));
  const OdBrFace face = loop.getFace();
  EXPECT_TRUE(face.isEqualTo(handleOn<OdBrFace>(model.m_faces[3])));
  // Compares pointers, not contents: the face must share the loop's path object, not hold an equal
  // copy.
  EXPECT_EQ(face.idPath().get(), loop.idPath().get());
}

} // namespace
