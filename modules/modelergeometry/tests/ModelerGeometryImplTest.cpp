// The real modeler geometry on bodies built from the primitive templates: reading and writing,
// body queries, subentity markers and paths, subentity entities, the NURB queries' rules, the
// facet resolution and drawing through the brep renderer.
#include "modules/modelergeometry/ModelerModule.h"
#include "modules/modelergeometry/OdModelerGeometryImpl.h"

#include "database/core/values/OdCmColor.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/testsupport/OdTestGiDrawRecorder.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/Spl_sur.h"
#include "modeler/acis/surfaces/SplineDef.h"
#include "modeler/acis/surfaces/SurfaceRecords.h"
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Lump.h"
#include "modeler/acis/topology/Shell.h"
#include "modeler/brrender/OdBrepRenderer.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Geometries made directly (the module's classes are not registered: no module reference).
OdSmartPtr<OdModelerGeometryImpl> newGeometry() {
  return OdRxObjectImpl<OdModelerGeometryImpl>::createObject();
}

// The three sides differ, so a result can be traced back to its axis. The box is centred on the
// origin: corners lie at x = ±0.5, y = ±1 and z = ±1.5, which the entity test relies on after
// moving the body.
OdSmartPtr<OdModelerGeometryImpl> box123() {
  OdSmartPtr<OdModelerGeometryImpl> geometry = newGeometry();
  geometry->createBox(1, 2, 3);
  return geometry;
}

OdDbObjectIdArray onePath() {
  OdDbObjectIdArray ids;
  // The stub address is made up and has no object behind it, so the id serves only as a non-null
  // value to carry in a path and must not be opened.
  ids.append(OdDbObjectId(reinterpret_cast<OdDbStub*>(0x10)));
  return ids;
}

// A spline subtype with a fixed B-spline surface.
class FixedSplSur : public ACIS::Spl_sur {
public:
  // The surface is copied into the member, so a caller may pass a temporary, as splineSheet does.
  FixedSplSur(ACIS::File* file, const OdGeNurbSurface& surface)
      : Spl_sur(file), m_surface(surface) {}
  // The pointer leads into this object and is valid only as long as the subtype lives.
  const OdGeNurbSurface* evaluatedSurface() override { return &m_surface; }

private:
  OdGeNurbSurface m_surface;
};

// A one-face sheet on a surface of 2 x 3 control points, (i, j) at (i, j, i + j).
ACIS::File* splineSheet() {
  auto* file = new ACIS::File;
  OdGePoint3dArray points;
  // The inner loop runs over j, so v varies fastest and point (i, j) sits at position 3 * i + j.
  // Its z of i + j helps to show a mix-up of the indexes.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j)
      points.append(OdGePoint3d(i, j, i + j));
  // Both directions have degree 1, and a knot vector needs control points + degree + 1 entries: 2
  // + 1 + 1 = 4 in u and 3 + 1 + 1 = 5 in v. The empty weight array makes the surface
  // non-rational.
  const double uKnots[] = {0, 0, 1, 1};
  const double vKnots[] = {0, 0, 1, 2, 2};
  auto* spline = new ACIS::Spline(file);
  spline->splineDef().setSubtype(
      new FixedSplSur(file, OdGeNurbSurface(1, 1, 0, 0, 2, 3, points, OdGeDoubleArray(),
                                            OdGeKnotVector(4, uKnots), OdGeKnotVector(5, vKnots))));
  auto* body = new ACIS::Body(file);
  body->setLump(new ACIS::Lump(new ACIS::Shell(new ACIS::Face(nullptr, spline))));
  // Lump, shell and face are created without naming the file, unlike the spline and the body, so
  // the lists are rebuilt once the whole tree hangs from the body.
  file->rebuildLists();
  return file;
}

class ModelerGeometryImplTest : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture for each test, so the scope is set up before the test body and
  // lasts until after its local geometries are released.
  OdTestEntityScope scope;
};

TEST_F(ModelerGeometryImplTest, ReadsAndWritesThroughItsFileAndKeepsItOnBadInput) {
  const OdSmartPtr<OdModelerGeometryImpl> geometry = box123();
  ASSERT_FALSE(geometry->isNull());
  const OdStreamBufPtr sat = OdMemoryStream::createWithPageSize(1024);
  // The word passed here names the form without a version; reading the stream back below yields
  // 700 as the version.
  ASSERT_EQ(geometry->out(sat.get(), ACIS::File::kSatWord, true), eOk);
  // Writing leaves the position at the end, so reading has to start from a rewound stream.
  sat->rewind();

  const OdSmartPtr<OdModelerGeometryImpl> copy = newGeometry();
  AcisFormatWord format = 0;
  // With no stream and no body held there is nothing to report, so this fails. The same call
  // succeeds further down, once the copy holds a body.
  EXPECT_EQ(copy->in(nullptr, &format, true), eGeneralModelingFailure);
  ASSERT_EQ(copy->in(sat.get(), &format, true), eOk);
  EXPECT_EQ(format, ACIS::File::kSatWord | 700u);
  // Asked without a stream: the form and version of the data held.
  format = 0;
  // The format was reset to 0 first, so the value checked next must come from this call and not
  // from the read before it.
  EXPECT_EQ(copy->in(nullptr, &format, true), eOk);
  EXPECT_EQ(format, ACIS::File::kSatWord | 700u);
  EXPECT_EQ(copy->bodyKind(), 2u);

  // A stream without ACIS data: 5, the body kept.
  const OdStreamBufPtr junk = OdMemoryStream::createWithPageSize(1024);
  const std::string text = "this is no ACIS data, only some words\n";
  junk->putBytes(text.data(), OdUInt32(text.size()));
  junk->rewind();
  // Comparing the pointer shows that the failed read keeps the very same file object, not just an
  // equal body.
  ACIS::File* held = copy->file();
  EXPECT_EQ(copy->in(junk.get(), nullptr, true), eInvalidInput);
  EXPECT_EQ(copy->file(), held);
  EXPECT_EQ(copy->bodyKind(), 2u);

  EXPECT_EQ(copy->clearBody(), eOk);
  EXPECT_TRUE(copy->isNull());
  const OdStreamBufPtr nothing = OdMemoryStream::createWithPageSize(1024);
  // Writing an empty geometry counts as success and leaves the stream at length 0.
  EXPECT_EQ(copy->out(nothing.get(), 0, true), eOk);
  EXPECT_EQ(nothing->length(), 0u);
}

TEST_F(ModelerGeometryImplTest, BodyQueries) {
  const OdSmartPtr<OdModelerGeometryImpl> box = box123();
  double perimeter = 0.0;
  EXPECT_EQ(box->getPerimeter(perimeter), eOk);
  // Each of the three side lengths occurs on four parallel edges, giving 4 * 6 = 24 in all.
  EXPECT_NEAR(perimeter, 4.0 * (1 + 2 + 3), 1e-9);
  OdGeCurve3dSharedPtrArray curves;
  EXPECT_TRUE(box->getEdgeCurves(curves));
  EXPECT_EQ(curves.length(), 12u);

  // Units: above 0 or exactly -1.
  const struct {
    double value;
    bool taken;
  } units[] = {{25.4, true}, {-1.0, true}, {0.0, false}, {-2.0, false}};
  for (const auto& row : units) {
    EXPECT_EQ(box->setMmPerUnit(row.value), row.taken) << row.value;
  }
  double mm = 0.0;
  EXPECT_TRUE(box->getMmPerUnit(mm));
  // The last two rows were refused, so the value left is -1 from the second row, the last one
  // taken.
  EXPECT_EQ(mm, -1.0);
  EXPECT_FALSE(newGeometry()->getMmPerUnit(mm));
  EXPECT_EQ(newGeometry()->bodyKind(), 0u);

  // Transforms become the body's transform record.
  OdGeMatrix3d matrix;
  // A new box has no transform record, which is reported as false and not as an identity matrix.
  EXPECT_FALSE(box->getTransformation(matrix));
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0));
  box->transformBy(move);
  ASSERT_TRUE(box->getTransformation(matrix));
  EXPECT_TRUE(matrix.isEqualTo(move));

  EXPECT_EQ(box->setFacesDoubleSided(1), eOk);
  // Making the faces double-sided changes the kind of the same body from 2 to 4.
  EXPECT_EQ(box->bodyKind(), 4u);
  EXPECT_EQ(newGeometry()->setFacesDoubleSided(1), eGeneralModelingFailure);
}

TEST_F(ModelerGeometryImplTest, PlaneOfARegionStartsAtACorner) {
  const OdGePoint3d corners[] = {OdGePoint3d(0, 0, 5), OdGePoint3d(4, 0, 5), OdGePoint3d(4, 3, 5),
                                 OdGePoint3d(0, 3, 5)};
  OdGeLineSeg3d sides[4];
  const OdGeCurve3d* pointers[4];
  for (int i = 0; i < 4; ++i) {
    // The modulo closes the loop: side 3 runs from corner 3 back to corner 0. The pointers lead
    // into the local array, which stays in place until the region has been made.
    sides[i].set(corners[i], corners[(i + 1) % 4]);
    pointers[i] = &sides[i];
  }
  auto* file = new ACIS::File;
  ASSERT_TRUE(file->createRegion(pointers, 4));
  const OdSmartPtr<OdModelerGeometryImpl> region = newGeometry();
  region->setFile(file);
  EXPECT_EQ(region->bodyKind(), 3u);
  OdGePlane plane;
  ASSERT_EQ(region->getPlane(plane), eOk);
  // Parallel accepts both directions, so the test does not fix whether the region faces up or
  // down.
  EXPECT_TRUE(plane.normal().isParallelTo(OdGeVector3d::kZAxis));
  // Any of the four corners will do as the plane's point; which one is chosen is left open.
  EXPECT_TRUE(std::any_of(
      std::begin(corners), std::end(corners),
      [&](const OdGePoint3d& corner) { return corner.isEqualTo(plane.pointOnPlane()); }))
      << plane.pointOnPlane().x << " " << plane.pointOnPlane().y;

  const OdSmartPtr<OdModelerGeometryImpl> sphere = newGeometry();
  sphere->createSphere(2.0);
  // A body without a plane and a geometry without a body give the same error.
  EXPECT_EQ(sphere->getPlane(plane), eDegenerateGeometry);
  EXPECT_EQ(newGeometry()->getPlane(plane), eDegenerateGeometry);
}

TEST_F(ModelerGeometryImplTest, MarkersAndPathsOfSubentities) {
  const OdSmartPtr<OdModelerGeometryImpl> box = box123();
  const OdDbObjectIdArray ids = onePath();

  // Face 1: its marker, then the markers of its four edges.
  OdGsMarkerArray markers;
  ASSERT_EQ(
      box->getGsMarkersAtSubentPath(OdDbSubentityPath(ids, OdDb::kFaceSubentType, 1), markers),
      eOk);
  ASSERT_EQ(markers.length(), 5u);
  // A marker is 4 * index plus a remainder for the type: 1 for a face, 2 for an edge, 3 for a
  // vertex. Face 1 gives 4 * 1 + 1 = 5, and edge 3 below gives 4 * 3 + 2 = 14.
  EXPECT_EQ(markers[0], 5);
  for (OdUInt32 i = 1; i < 5; ++i)
    EXPECT_EQ(markers[i] % 4, 2) << markers[i];
  ASSERT_EQ(
      box->getGsMarkersAtSubentPath(OdDbSubentityPath(ids, OdDb::kEdgeSubentType, 3), markers),
      eOk);
  // The array still held the five markers of the face, so a length of 1 shows that the call
  // replaces the contents and does not append.
  EXPECT_EQ(markers.length(), 1u);
  EXPECT_EQ(markers[0], 14);
  EXPECT_EQ(
      box->getGsMarkersAtSubentPath(OdDbSubentityPath(ids, OdDb::kVertexSubentType, 1), markers),
      eWrongSubentityType);
  // A box has six faces and indexes start at 1, so 7 is the first one past the end.
  EXPECT_EQ(
      box->getGsMarkersAtSubentPath(OdDbSubentityPath(ids, OdDb::kFaceSubentType, 7), markers),
      eInvalidIndex);

  // The type is kept as a plain number so that values outside face, edge and vertex can be asked
  // for too.
  struct Case {
    OdInt32 type;
    OdGsMarker marker;
    OdResult result;
    std::vector<OdInt32> indexes; // of the paths appended, all of the case's type
  };
  // Types 1, 2 and 3 are face, edge and vertex. Marker 15 is 4 * 3 + 3, so vertex 3; marker 9 is 4
  // * 2 + 1, so face 2. Markers 8 and 4 leave remainder 0, which belongs to no type, and are
  // refused as input. Types 4 and 0 are refused as types although marker 10 itself is valid.
  const Case cases[] = {
      {2, 10, eOk, {2}},
      {3, 15, eOk, {3}},
      {1, 9, eOk, {2}},
      {1, 8, eInvalidInput, {}},
      {1, 4, eInvalidInput, {}},
      {4, 10, eWrongSubentityType, {}},
      {0, 10, eWrongSubentityType, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.marker);
    OdDbSubentityPathArray paths;
    EXPECT_EQ(box->getSubentPathsAtGsMarker(OdDb::SubentType(c.type), c.marker, OdGePoint3d(),
                                            OdGeMatrix3d(), paths, &ids),
              c.result);
    // This must stop the test on a mismatch, since the loop below indexes both lists. For refused
    // cases it also checks that no path was appended.
    ASSERT_EQ(paths.length(), c.indexes.size());
    for (OdUInt32 i = 0; i < paths.length(); ++i)
      EXPECT_EQ(paths[i].index(), c.indexes[i]);
  }
  // A face asked with an edge marker: the two faces of edge 2, each with edge 2 among its
  // markers.
  OdDbSubentityPathArray faces;
  ASSERT_EQ(box->getSubentPathsAtGsMarker(OdDb::kFaceSubentType, 10, OdGePoint3d(), OdGeMatrix3d(),
                                          faces, &ids),
            eOk);
  ASSERT_EQ(faces.length(), 2u);
  EXPECT_NE(faces[0].index(), faces[1].index());
  for (const OdDbSubentityPath& face : faces) {
    EXPECT_EQ(face.type(), OdDb::kFaceSubentType);
    ASSERT_EQ(box->getGsMarkersAtSubentPath(face, markers), eOk);
    // This closes the circle: each face found from the marker of edge 2 must list that marker
    // among its own.
    EXPECT_NE(std::find(markers.begin(), markers.end(), 10), markers.end());
  }
  OdDbSubentityPathArray none;
  // The object ids are needed to build the paths, so leaving them out is an input error even with
  // a valid type and marker.
  EXPECT_EQ(box->getSubentPathsAtGsMarker(OdDb::kFaceSubentType, 10, OdGePoint3d(), OdGeMatrix3d(),
                                          none, nullptr),
            eInvalidInput);
}

TEST_F(ModelerGeometryImplTest, EdgeAndVertexBecomeEntitiesInTheBodysPlace) {
  const OdSmartPtr<OdModelerGeometryImpl> box = box123();
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0));
  box->transformBy(move);
  OdDbEntityPtr entity;
  ASSERT_EQ(box->createSubentityEntity({OdDb::kEdgeSubentType, 1}, entity), eOk);
  const OdDbLinePtr line = OdDbLine::cast(entity.get());
  ASSERT_FALSE(line.isNull());
  const double length = line->startPoint().distanceTo(line->endPoint());
  // Which edge has index 1 is left open, so the length may be any of the three sides.
  EXPECT_TRUE(std::fabs(length - 1) < 1e-9 || std::fabs(length - 2) < 1e-9 ||
              std::fabs(length - 3) < 1e-9)
      << length;
  // The unmoved box spans x from -0.5 to 0.5, so after the move by 10 each end must lie at 9.5 or
  // 10.5. An entity built without the body's transform would fail here.
  for (const OdGePoint3d& end : {line->startPoint(), line->endPoint()})
    EXPECT_NEAR(std::fabs(end.x - 10.0), 0.5, 1e-9);

  ASSERT_EQ(box->createSubentityEntity({OdDb::kVertexSubentType, 1}, entity), eOk);
  const OdDbPointPtr point = OdDbPoint::cast(entity.get());
  ASSERT_FALSE(point.isNull());
  const OdGePoint3d at = point->position();
  EXPECT_NEAR(std::fabs(at.x - 10.0), 0.5, 1e-9);
  EXPECT_NEAR(std::fabs(at.y), 1.0, 1e-9);
  EXPECT_NEAR(std::fabs(at.z), 1.5, 1e-9);

  // A box has 12 edges, so 13 is one past the last; the vertex index 0 below fails because
  // numbering starts at 1.
  EXPECT_EQ(box->createSubentityEntity({OdDb::kEdgeSubentType, 13}, entity), eInvalidIndex);
  EXPECT_EQ(box->createSubentityEntity({OdDb::kVertexSubentType, 0}, entity), eInvalidIndex);
  EXPECT_EQ(newGeometry()->createSubentityEntity({OdDb::kEdgeSubentType, 1}, entity),
            eInvalidInput);
}

TEST_F(ModelerGeometryImplTest, SubentityColoursAndMaterials) {
  // The templates colour every face and edge with index 256.
  const OdSmartPtr<OdModelerGeometryImpl> box = box123();
  OdCmColor color;
  ASSERT_EQ(box->getSubentColor({OdDb::kFaceSubentType, 1}, color), eOk);
  EXPECT_TRUE(color.isByLayer());
  EXPECT_EQ(box->getSubentColor({OdDb::kEdgeSubentType, 12}, color), eOk);
  // Colour queries answer eInvalidInput both for a vertex and for a face index past the end, where
  // the marker query tells the two apart.
  EXPECT_EQ(box->getSubentColor({OdDb::kVertexSubentType, 1}, color), eInvalidInput);
  EXPECT_EQ(box->getSubentColor({OdDb::kFaceSubentType, 7}, color), eInvalidInput);
  EXPECT_FALSE(box->hasTrueColorAttributes());
  OdUInt64 material = 0;
  // A face that exists but carries no material gives eDeletedEntry, while an empty geometry gives
  // eInvalidInput, so callers can tell the two cases apart.
  EXPECT_EQ(box->getSubentMaterial({OdDb::kFaceSubentType, 1}, material), eDeletedEntry);
  EXPECT_EQ(newGeometry()->getSubentMaterial({OdDb::kFaceSubentType, 1}, material), eInvalidInput);
}

TEST_F(ModelerGeometryImplTest, NurbQueriesAskTheOnlyFace) {
  const OdSmartPtr<OdModelerGeometryImpl> sheet = newGeometry();
  sheet->setFile(splineSheet());
  int value = 0;
  EXPECT_EQ(sheet->nurbSurfaceQueryA(value), eOk);
  // The sheet's uneven sizes keep the answers distinct: 2 and 3 match the control point counts in
  // u and v, and 5 the number of v knots.
  EXPECT_EQ(value, 2);
  EXPECT_EQ(sheet->nurbSurfaceQueryB(value), eOk);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(sheet->nurbSurfaceQueryD(value), eOk);
  EXPECT_EQ(value, 5);
  OdGeKnotVector knots;
  EXPECT_EQ(sheet->getVKnots(knots), eOk);
  EXPECT_EQ(knots.length(), 5);

  // Points run with v fastest: (1, 2) is the last one.
  OdGePoint3d point;
  // Weight and closed start with values the query must overwrite, so an untouched output would
  // show.
  double weight = -1.0;
  bool closed = true;
  ASSERT_EQ(sheet->getControlPointAt(1, 2, point, weight, closed), eOk);
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(1, 2, 3)));
  // The surface has no weights, and this is reported as 0, not as 1.
  EXPECT_EQ(weight, 0.0);
  EXPECT_FALSE(closed);
  // Each index must be checked by itself. With position 3 * i + j, the pair (0, 3) gives 3 and (1,
  // -1) gives 2, both inside the six points, so a check of the combined position alone would let
  // them through.
  const int outside[][2] = {{2, 0}, {0, 3}, {-1, 2}, {1, -1}};
  for (const auto& index : outside) {
    // A bad index is thrown as an OdError and not returned, so coming back normally counts as a
    // failure.
    try {
      sheet->getControlPointAt(index[0], index[1], point, weight, closed);
      ADD_FAILURE() << index[0] << ", " << index[1];
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidIndex);
    }
  }

  // Without a file, or with a second face: 5.
  const OdSmartPtr<OdModelerGeometryImpl> box = box123();
  EXPECT_EQ(box->nurbSurfaceQueryA(value), eInvalidInput);
  // The body is refused by return value, even though getControlPointAt throws for a bad index on a
  // usable sheet.
  EXPECT_EQ(box->getControlPointAt(0, 0, point, weight, closed), eInvalidInput);
  EXPECT_EQ(newGeometry()->nurbSurfaceQueryE(value), eInvalidInput);
  EXPECT_EQ(newGeometry()->getUKnots(knots), eInvalidInput);
}

TEST_F(ModelerGeometryImplTest, FacetResolutionNeedsTheModulesFlag) {
  // This is a reference to the module's own parameters, so writing to the block changes what the
  // geometry sees.
  wrRenderParams& block = ModelerModule::tessellationParams();
  const wrRenderParams saved = block;
  const OdSmartPtr<OdModelerGeometryImpl> box = box123();
  // The flag has not been set yet, so even a resolution within range is refused and the tolerance
  // reads 15.
  EXPECT_FALSE(box->setFacetResolution(1.0));
  EXPECT_EQ(block.realParamB, 15.0);

  block.flagParamA = true;
  box->enableRenderCache();
  EXPECT_TRUE(box->setFacetResolution(1.0));
  EXPECT_NEAR(block.realParamB, 12.342, 1e-12);
  // Asking again for the value already set still succeeds, and the render cache is on afterwards.
  EXPECT_TRUE(box->setFacetResolution(1.0));
  EXPECT_TRUE(box->isRenderCacheEnabled());
  // One value lies below and one above the accepted ends 0.01 and 10, which are converted further
  // down.
  for (const double refused : {0.005, 11.0})
    EXPECT_FALSE(box->setFacetResolution(refused)) << refused;
  double degrees = 0.0;
  ASSERT_TRUE(OdModelerGeometryImpl::normalToleranceOfResolution(0.01, degrees));
  // The tolerance falls by 8.8289 degrees for each tenfold rise of the resolution: 12.342 at 1,
  // 12.342 + 2 * 8.8289 = 29.9998 at 0.01 and 12.342 - 8.8289 = 3.5131 at 10. A higher resolution
  // thus means a smaller angle.
  EXPECT_NEAR(degrees, 29.9998, 1e-9);
  ASSERT_TRUE(OdModelerGeometryImpl::normalToleranceOfResolution(10.0, degrees));
  EXPECT_NEAR(degrees, 3.5131, 1e-9);
  block = saved;
}

TEST_F(ModelerGeometryImplTest, DrawsItsEdgesThroughTheRenderer) {
  const OdSmartPtr<OdModelerGeometryImpl> box = box123();
  struct Case {
    OdUInt32 mode;
    const char* kind;
    OdUInt32 count;
  };
  // Plain edge drawing gives each of the 12 edges once. The ordered mode gives 24, which is four
  // edges for each of six faces, so an edge shared by two faces comes twice.
  for (const Case& c : {Case{OdBrepRenderer::kDrawEdges, "polyline", 12u},
                        Case{OdBrepRenderer::kDrawOrderedEdges, "polyline", 24u},
                        // Shaded: one shell per face and no edge (a box has no free edges).
                        Case{OdBrepRenderer::kDrawShells, "shell", 6u}}) {
    // A new recorder for each mode keeps the counts from adding up.
    OdTestGiDrawRecorder recorder;
    EXPECT_TRUE(box->worldDraw(&recorder.draw(), c.mode, nullptr));
    const auto matching =
        std::count_if(recorder.m_primitives.begin(), recorder.m_primitives.end(),
                      [&](const OdTestGiPrimitive& primitive) { return primitive.kind == c.kind; });
    EXPECT_EQ(OdUInt32(matching), c.count) << c.mode;
    // The total must equal the matching count, so no primitive of another kind may slip in.
    EXPECT_EQ(recorder.m_primitives.size(), std::size_t(c.count)) << c.mode;
  }
  // Nothing in this test switches the cache on explicitly, yet it must be on after drawing.
  EXPECT_TRUE(box->isRenderCacheEnabled());
  // An empty geometry draws nothing and says so as success.
  OdTestGiDrawRecorder recorder;
  EXPECT_TRUE(newGeometry()->worldDraw(&recorder.draw(), OdBrepRenderer::kDrawEdges, nullptr));
  EXPECT_TRUE(recorder.m_primitives.empty());
}

} // namespace
