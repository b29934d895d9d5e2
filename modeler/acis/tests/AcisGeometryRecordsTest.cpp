#include "modeler/acis/curves/CurveRecords.h"
#include "modeler/acis/curves/NullCurveDefs.h"
#include "modeler/acis/definitions/ABSurface_ExternalImpl.h"
#include "modeler/acis/definitions/CurveDef.h"
#include "modeler/acis/definitions/GeometryRecords.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/geom/Int_cur.h"
#include "modeler/acis/geom/Par_cur.h"
#include "modeler/acis/surfaces/SurfaceRecords.h"
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/acis/topology/Lump.h"
#include "modeler/acis/topology/Shell.h"
#include "modeler/acis/topology/Vertex.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/IntCurveSubtypes.h"
#include "modeler/acis/streams/AUXStreamBufODIn.h"
#include "modeler/acis/streams/AUXStreamBufODOut.h"
#include "modeler/acis/streams/AUXStreamInTextOD.h"
#include "modeler/acis/streams/AUXStreamOutTextOD.h"
#include "modeler/acis/subtypes/SubUnknown.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/entities/OdGeNotImplemented.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/surfaces/OdGeExternalSurface.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "geometry/values/OdGeInterval.h"
#include "runtime/streams/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace ACIS;
using acistest::abExceptionCode;
using acistest::readModel;
using acistest::readSatRecord;
using acistest::satModel;
using acistest::satRecord;

// A 2D line from (0, 0) to (1, 2).
OdGeNurbCurve2d line2d(double shift) {
  // The shift moves both control points along x, so curves made with different shifts can be told
  // apart by their first point. Two points of degree 1 need 2 + 1 + 1 = 4 knots.
  OdGeNurbCurve2d curve;
  const double knots[4] = {0.0, 0.0, 1.0, 1.0};
  OdGePoint2dArray points;
  points.append(OdGePoint2d(shift, 0.0));
  points.append(OdGePoint2d(shift + 1.0, 2.0));
  curve.set(1, OdGeKnotVector(4, knots), points, OdGeDoubleArray(), false);
  return curve;
}

// Intersection and parameter-space curves with the data the subtype classes would read.
class FakeIntCur : public Int_cur {
public:
  // The two curves start at x = 0 and x = 10, which shows a test which one it was given.
  explicit FakeIntCur(File* file) : Int_cur(file), first(line2d(0.0)), second(line2d(10.0)) {}
  // Curves are numbered from 1; any other number gives null, and the pcurve test relies on this
  // for type 3.
  const OdGeNurbCurve2d* parameterCurve(OdInt32 which) const override {
    return which == 1 ? &first : which == 2 ? &second : nullptr;
  }
  OdGeNurbCurve2d first;
  OdGeNurbCurve2d second;
};

class FakeParCur : public Par_cur {
public:
  explicit FakeParCur(File* file) : Par_cur(file), curve(line2d(0.0)) {}
  // The pointer refers to a member, so it is valid only as long as this subtype lives.
  const OdGeNurbCurve2d* parameterCurve() const override { return &curve; }
  OdGeNurbCurve2d curve;
};

// An external surface of another modeler.
class AlienSurface final : public OdIGeExternalSurface {
public:
  // What matters about this class is that it implements the interface without being the library's
  // adapter; the answers are neutral fillers.
  OdInt32 externalSurfaceKind() const override { return 0; }
  bool isPlane() const override { return false; }
  bool isSphere() const override { return false; }
  bool isCylinder() const override { return false; }
  bool isCone() const override { return false; }
  bool isEllipCylinder() const override { return false; }
  bool isEllipCone() const override { return false; }
  bool isTorus() const override { return false; }
  bool isOwnerOfSurface() const override { return false; }
  void getEnvelope(OdGeInterval&, OdGeInterval&) const override {}
  bool isClosedInU(const OdGeTol&) const override { return false; }
  bool isClosedInV(const OdGeTol&) const override { return false; }
  OdGePoint3d evalPoint(const OdGePoint2d&, int, OdGeVector3dArray&, OdGeVector3d&) const override {
    return {};
  }
  OdGePoint3d evalPoint(const OdGePoint2d&, int, OdGeVector3dArray&) const override { return {}; }
  OdGePoint3d evalPoint(const OdGePoint2d&) const override { return {}; }
  OdGePoint2d paramOf(const OdGePoint3d&, const OdGeTol&) const override { return {}; }
  bool isNormalReversed() const override { return false; }
  bool isOn(const OdGePoint3d&, OdGePoint2d&, const OdGeTol&) const override { return false; }
  OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol&) const override {
    return point;
  }
  double distanceTo(const OdGePoint3d&, const OdGeTol&) const override { return 0.0; }
  void reverseNormal() override {}
  void getClosestPointTo(const OdGePoint3d&, OdGePointOnSurface&, const OdGeTol&) const override {}
  // The same kind as the adapter reports, so the kind alone cannot tell the two apart.
  OdGeEntityKind type() const override { return kExternalSurface; }
  bool isNurbs() const override { return false; }
  bool isDefined() const override { return true; }
  bool isNativeSurface(OdGeSurface*&) const override { return false; }
  void set(void*, OdInt32, bool) override {}
  void setToOwnSurface() override {}
  // Returns a new object that the caller has to delete.
  OdIGeExternalSurface* copy() const override { return new AlienSurface; }
};

TEST(AcisGeometryRecords, ExtraCountsTravelWhileNoGeometryCountsIsZero) {
  struct Row {
    const char* withCounts;
    const char* withoutCounts;
  };
  // The count stands at the end of the point and pcurve records (7 and 3), but ahead of the
  // geometry in the curve and surface records (5 and 4).
  const Row rows[] = {
      {"point $-1 -1 $-1 1 2 3 7 ", "point $-1 -1 $-1 1 2 3 "},
      {"straight-curve $-1 -1 $-1 5 0 0 0 1 2 1 I I ",
       "straight-curve $-1 -1 $-1 0 0 0 1 2 1 I I "},
      {"plane-surface $-1 -1 $-1 4 0 0 0 0 0 1 1 0 0 forward_v I I I I ",
       "plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I "},
      {"pcurve $-1 -1 $-1 1 $7 0.5 0.25 3 ", "pcurve $-1 -1 $-1 1 $7 0.5 0.25 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.withCounts);
    File file;
    // The last argument is the switch named in the test: false means that the counts are present
    // in the data.
    ENTITY* record = readSatRecord(file, std::string(row.withCounts) + "#", 21800, false);
    ASSERT_NE(record, nullptr);
    // No leftover tokens: the count was read as a field of its record and not merely kept as
    // unknown data, which would also survive being written back.
    EXPECT_EQ(record->unrecognisedPart(), nullptr);
    EXPECT_EQ(satRecord(record, 21800, false), std::string(row.withCounts) + "#\r\n");
    // With the counts switched off the field is neither written nor read.
    const std::string without = satRecord(record, 21800, true);
    File again;
    // Reader and writer must agree on the switch. If the reader expected a count that is not
    // there, it would take the first coordinate of the straight curve for it and shift all that
    // follows.
    ENTITY* reread = readSatRecord(again, without, 21800, true);
    EXPECT_EQ(satRecord(reread, 21800, true), without);
  }
  // The pcurve's count is 1 when the data has none.
  File file;
  // The text ends after the two offsets, so the count has to come from the default.
  auto* pcurve = dynamic_cast<PCurve*>(readSatRecord(file, "pcurve $-1 -1 $-1 -2 $3 0 0 #", 21800));
  ASSERT_NE(pcurve, nullptr);
  EXPECT_EQ(pcurve->extraCount(), 1);
  EXPECT_EQ(satRecord(pcurve, 21800, false), "pcurve $-1 -1 $-1 -2 $3 0 0 1 #\r\n");
}

TEST(AcisGeometryRecords, VertexEndIndexFollowsItsEdge) {
  // Edge 2 runs from vertex 3 to vertex 4; the vertices claim other ends.
  const std::string model = satModel(
      21800, {"asmheader $-1 -1 @12 208.0.4.7009", "body $-1 -1 $-1 $-1 $-1 $-1",
              "edge $-1 -1 $-1 $3 0 $4 1 $-1 $-1 forward @7 unknown", "vertex $-1 -1 $-1 $2 1 $6",
              "vertex $-1 -1 $-1 $2 0 $7", "vertex $-1 -1 $-1 $2 2 $6", "point $-1 -1 $-1 0 0 0",
              "point $-1 -1 $-1 1 0 0"});
  File file;
  ASSERT_TRUE(readModel(file, model));
  ASSERT_NE(dynamic_cast<Vertex*>(file.entityAt(3)), nullptr);
  // The written index comes from the edge and not from the data: this vertex claimed end 1, but it
  // is the edge's start and is written with 0.
  EXPECT_EQ(satRecord(file.entityAt(3), 21800), "vertex $-1 -1 $-1 $2 0 $6 #\r\n");
  EXPECT_EQ(satRecord(file.entityAt(4), 21800), "vertex $-1 -1 $-1 $2 1 $7 #\r\n");
  // 2 stays 2 even for a vertex its edge does not use.
  EXPECT_EQ(satRecord(file.entityAt(5), 21800), "vertex $-1 -1 $-1 $2 2 $6 #\r\n");
  // Below 21200 there is no end index; read from such data a vertex holds 2.
  File old;
  // The short layout goes straight from the edge to the point, with no number in between.
  auto* vertex = dynamic_cast<Vertex*>(readSatRecord(old, "vertex $-1 -1 $-1 $1 $4 #", 20800));
  ASSERT_NE(vertex, nullptr);
  EXPECT_EQ(vertex->endIndex(), 2);
  EXPECT_EQ(satRecord(vertex, 21800), "vertex $-1 -1 $-1 $1 2 $4 #\r\n");
  EXPECT_EQ(satRecord(vertex, 20800), "vertex $-1 -1 $-1 $1 $4 #\r\n");

  // A vertex without a point record cannot say where it is.
  OdGePoint3d point;
  Vertex lonely(&file);
  // The missing point is reported by an exception, as getPoint has no result value that could
  // signal it.
  EXPECT_EQ(abExceptionCode([&] { lonely.getPoint(point); }), 2);
  Vertex* made = acisVertexFromPoint(&file, OdGePoint3d(4, 5, 6));
  made->getPoint(point);
  EXPECT_EQ(point, OdGePoint3d(4, 5, 6));
  // Without an edge there is no start or end to name, so a new vertex holds 2.
  EXPECT_EQ(made->endIndex(), 2);
  EXPECT_EQ(made->edge(), nullptr);
}

TEST(AcisGeometryRecords, InlineDefinitionsAreCreatedByName) {
  File file;
  // Returns the definition together with the next unread character. A '#' shows that the
  // definition took exactly its own tokens and left the end of the record to the caller.
  const auto readCurve = [&file](const std::string& text) {
    acistest::SatTextReader reader(file, text, 21800);
    std::unique_ptr<CurveDef> definition(readCurveDef(&file, reader.in()));
    return std::make_pair(std::move(definition), reader.peek());
  };
  // Any letter case; the null curve reads nothing, not even an interval.
  auto [straight, afterStraight] = readCurve("STRAIGHT 1 2 3 0 0 1 I I #");
  ASSERT_NE(dynamic_cast<StraightDef*>(straight.get()), nullptr);
  EXPECT_EQ(afterStraight, '#');
  auto [null, afterNull] = readCurve("null_curve #");
  ASSERT_NE(dynamic_cast<Null_curveDef*>(null.get()), nullptr);
  EXPECT_EQ(afterNull, '#');
  // An unknown name raises an exception when read from data, whereas the create function at the
  // end of this test answers null for one.
  EXPECT_EQ(abExceptionCode([&] { readCurve("spiral 1 2 3 #"); }), 6);

  // Written back under the table's names.
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(256);
  {
    // The block ends the writer and its sink before the stream's bytes are looked at.
    AUXStreamBufODOutImpl sink(stream.get());
    AUXStreamOutTextOD out(&sink, 21800);
    writeNamedObject(*straight, out);
    writeNamedObject(*null, out);
    // The name is asked for in mixed case and written in lower case, so the output takes its
    // spelling from the table and not from the request.
    std::unique_ptr<SurfaceDef> surface(acisCreateSurfaceDef(&file, "Null_Surface"));
    ASSERT_NE(surface, nullptr);
    writeNamedObject(*surface, out);
  }
  EXPECT_EQ(acistest::bytesOf(stream.get()), "straight 1 2 3 0 0 1 I I null_curve null_surface ");

  // The three tables, in table order.
  const auto names = [](const auto* table) {
    // The tables have no length; an entry with a null name ends each of them. The parameter is
    // generic because the three tables hold entries of different types.
    std::string joined;
    for (; table->name; ++table)
      joined += std::string(table->name) + " ";
    return joined;
  };
  // The order is part of the expectation, so moving an entry in a table makes this fail even if
  // the lookup by name still works.
  EXPECT_EQ(names(acisCurveDefinitions()),
            "ellipse intcurve straight degenerate_curve null_curve ");
  EXPECT_EQ(names(acisSurfaceDefinitions()), "cone plane sphere spline torus null_surface ");
  EXPECT_EQ(names(acisPCurveDefinitions()), "pcurve null_pcurve ");
  EXPECT_EQ(acisCreatePCurveDef(&file, "bezier"), nullptr);
}

TEST(AcisGeometryRecords, EngineCurvesBecomeCurveRecords) {
  File file;
  const OdGeLineSeg3d segment(OdGePoint3d(1, 1, 0), OdGePoint3d(4, 5, 0));
  auto* straight = dynamic_cast<Straight*>(acisCurveFromGeCurve(&file, segment));
  ASSERT_NE(straight, nullptr);
  EXPECT_EQ(straight->straightDef().root(), OdGePoint3d(1, 1, 0));
  // From (1, 1) to (4, 5) is (3, 4) with length 5, and so the unit direction is (0.6, 0.8).
  EXPECT_TRUE(straight->straightDef().direction().isEqualTo(OdGeVector3d(0.6, 0.8, 0)));
  // The record describes the whole line through the segment; where the segment ends is not kept in
  // it.
  EXPECT_FALSE(straight->straightDef().interval().isBoundedBelow());

  const OdGeCircArc3d arc(OdGePoint3d(0, 0, 1), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2.0,
                          0.0, 1.5);
  auto* ellipse = dynamic_cast<Ellipse*>(acisCurveFromGeCurve(&file, arc));
  ASSERT_NE(ellipse, nullptr);
  EXPECT_DOUBLE_EQ(ellipse->ellipseDef().arc().majorRadius(), 2.0);
  EXPECT_DOUBLE_EQ(ellipse->ellipseDef().arc().endAng(), 1.5);
  // The fields are the centre, the normal, the major axis of length 2 and the ratio 1 of a circle.
  // The angle 1.5 stays in the arc in memory, while the text gives an unbounded interval.
  EXPECT_EQ(satRecord(ellipse, 700), "ellipse-curve $-1 -1 $-1 0 0 1 0 0 1 2 0 0 1 I I #\r\n");

  // A NURBS curve becomes an intcurve of an exact intersection curve (owned by a file); other
  // kinds are refused.
  const OdGeNurbCurve3d nurbs(segment);
  // The file is handed on because the intersection curve made here needs one as its owner; the
  // call with null below is refused for the same curve.
  auto* intcurve = dynamic_cast<Intcurve*>(acisCurveFromGeCurve(&file, nurbs));
  ASSERT_NE(intcurve, nullptr);
  EXPECT_NE(dynamic_cast<const Exact_int_cur*>(intcurve->intcurveDef().subtype()), nullptr);
  EXPECT_EQ(abExceptionCode([&] { acisCurveFromGeCurve(nullptr, nurbs); }), 6);
  // An unbounded line is refused with a different code from the one for the missing file.
  EXPECT_EQ(abExceptionCode([&] { acisCurveFromGeCurve(&file, OdGeLine3d()); }), 2);
}

TEST(AcisGeometryRecords, PcurvesGiveTheirParameterCurves) {
  File file;
  auto* intcurve = new Intcurve(&file);
  // The subtype is set before the pcurve is asked for anything, since it is where both parameter
  // curves come from.
  intcurve->intcurveDef().setSubtype(new FakeIntCur(&file));
  PCurve pcurve(&file);
  pcurve.curve().set(intcurve);
  OdGeNurbCurve2d curve;
  // Type -2: the intcurve's second curve, the sign aside.
  pcurve.setPcurveType(-2);
  ASSERT_TRUE(pcurve.toNurbs2d(curve));
  // An x of 10 identifies the second curve. The negative type does not reverse it, or the first
  // point would be (11, 2).
  EXPECT_EQ(curve.controlPointAt(0), OdGePoint2d(10, 0));
  pcurve.setPcurveType(1);
  ASSERT_TRUE(pcurve.toNurbs2d(curve));
  EXPECT_EQ(curve.controlPointAt(0), OdGePoint2d(0, 0));
  pcurve.setPcurveType(3);
  // The number 3 reaches no curve of the intcurve, so the answer is false and not an exception.
  EXPECT_FALSE(pcurve.toNurbs2d(curve));

  // Type 0: its own curve, reversed with the definition and moved by the offsets.
  PCurve own(&file);
  // This pcurve refers to no intcurve; its type is left as constructed and the curve comes from
  // its own definition.
  own.definition().setSubtype(new FakeParCur(&file));
  own.definition().setReversed(true);
  own.definition().setOffsets(5, 7);
  ASSERT_TRUE(own.toNurbs2d(curve));
  // The line runs from (0, 0) to (1, 2). Reversed it starts at (1, 2), and the offsets (5, 7) move
  // that point to (6, 9).
  EXPECT_EQ(curve.controlPointAt(0), OdGePoint2d(6, 9));
  // A subtype without a curve (the kept blocks of this library) gives none.
  PCurve kept(&file);
  // A kept block stores tokens without interpreting them, so there is no curve to take from it.
  kept.definition().setSubtype(new SubUnknown(&file, "exppc"));
  EXPECT_FALSE(kept.toNurbs2d(curve));

  // An own definition needs version 105: the reversal is written, then the write fails.
  EXPECT_EQ(abExceptionCode([&] { satRecord(&own, 104); }), 6);
}

TEST(AcisGeometryRecords, ExternalSurfaceAdapterForwardsToItsSurface) {
  const OdGeSphere sphere(2.0, OdGePoint3d(1, 0, 0));
  // The flag asks for an owning adapter, which isOwnerOfSurface confirms below.
  ABSurface_ExternalImpl adapter(sphere, true);
  EXPECT_TRUE(adapter.isSphere());
  EXPECT_FALSE(adapter.isPlane());
  EXPECT_TRUE(adapter.isOwnerOfSurface());
  EXPECT_TRUE(adapter.isDefined());
  EXPECT_EQ(adapter.type(), kExternalSurface);
  EXPECT_TRUE(adapter.isKindOf(kExternalSurface));
  // At parameters (0, 0) the point lies one radius from the centre along x: 1 + 2 = 3.
  EXPECT_TRUE(adapter.evalPoint(OdGePoint2d(0, 0)).isEqualTo(OdGePoint3d(3, 0, 0)));
  OdGeSurface* native = nullptr;
  // The call hands out a surface that belongs to the caller, hence the delete below.
  EXPECT_TRUE(adapter.isNativeSurface(native));
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->type(), kSphere);
  delete native;

  // A wrapper made by a definition owns a copy of the adapter.
  File file;
  Plane plane(&file);
  // The returned surface is the caller's to delete; the plane record keeps its definition.
  const std::unique_ptr<OdGeSurface> surface(plane.definition().createGeSurface());
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->type(), kExternalSurface);
  EXPECT_TRUE(static_cast<OdGeExternalSurface*>(surface.get())->isPlane());
  // A new plane lies in z = 0 with u along x and v along y, so the parameters (2, 3) come back as
  // the first two coordinates.
  EXPECT_TRUE(surface->evalPoint(OdGePoint2d(2, 3)).isEqualTo(OdGePoint3d(2, 3, 0)));

  // Assignment from another adapter takes its surface; from a foreign external surface it is
  // refused through the geometry error hook and changes nothing.
  ABSurface_ExternalImpl target;
  // Both sides have the adapter's type here, so this is its ordinary assignment; the refused one
  // further down goes through the interface type.
  target = adapter;
  EXPECT_TRUE(target.isSphere());
  EXPECT_TRUE(target.isOwnerOfSurface());
  const std::unique_ptr<OdIGeExternalSurface> alien(new AlienSurface);
  // Caught by hand and not with EXPECT_THROW, because the code and the text of the error are
  // checked too.
  try {
    target = *alien;
    ADD_FAILURE() << "assignment from a foreign surface was accepted";
  } catch (const OdError_GeNotImplemted& error) {
    EXPECT_EQ(error.code(), eNotImplementedYet);
    EXPECT_EQ(error.description(), OdString(u"Not implemented yet method "
                                            u"ACIS::ABSurface_ExternalImpl::operator = for Ge "
                                            u"type kExternalSurface"));
  }
  // The sphere taken from the adapter is still there, so the refusal came before the target was
  // altered.
  EXPECT_TRUE(target.isSphere());
}

TEST(AcisGeometryRecords, VertexParametersOnTheFaceSurface) {
  // A face on the plane z = 2 with u along y; the vertex (1, 3, 2) sits at (u, v) = (3, -1).
  const std::string model =
      satModel(21800, {"asmheader $-1 -1 @12 208.0.4.7009", "body $-1 -1 $-1 $-1 $-1 $-1",
                       "face $-1 -1 $-1 $-1 $3 $-1 $-1 $5 forward single",
                       "loop $-1 -1 $-1 $-1 $-1 $2", "vertex $-1 -1 $-1 $-1 2 $6",
                       "plane-surface $-1 -1 $-1 0 0 2 0 0 1 0 1 0 forward_v I I I I",
                       "point $-1 -1 $-1 1 3 2"});
  File file;
  ASSERT_TRUE(readModel(file, model));
  // Records are counted from the asmheader at 0, which makes the face 2, the loop 3 and the vertex
  // 4.
  auto* vertex = dynamic_cast<Vertex*>(file.entityAt(4));
  auto* loop = dynamic_cast<Loop*>(file.entityAt(3));
  ASSERT_NE(vertex, nullptr);
  ASSERT_NE(loop, nullptr);
  OdGePoint2d uv;
  // The loop is what leads the vertex to a surface: it names its face, and the face names the
  // plane. That is why a null loop gives false below.
  ASSERT_TRUE(vertex->getParamPoint(loop, uv));
  // The plane's v axis is its normal crossed with u, z × y = -x. Relative to the origin (0, 0, 2)
  // the vertex is at (1, 3, 0), so u is 3 and v is -1.
  EXPECT_TRUE(uv.isEqualTo(OdGePoint2d(3, -1)));
  EXPECT_FALSE(vertex->getParamPoint(nullptr, uv));
  OdInt32 kind = 0;
  EXPECT_TRUE(dynamic_cast<Face*>(file.entityAt(2))->getSurfaceType(kind));
  EXPECT_EQ(kind, 25);
}

TEST(AcisGeometryRecords, BodiesOfPlanarFacesAreRegions) {
  File file;
  Body body(&file);
  // A body without a lump has no face and is therefore no region.
  EXPECT_FALSE(body.isPlanarRegion());
  // A triangle on z = 1, hung on the body as a plane face in a shell in a lump.
  Vertex* corners[3] = {acisVertexFromPoint(&file, OdGePoint3d(0, 0, 1)),
                        acisVertexFromPoint(&file, OdGePoint3d(1, 0, 1)),
                        acisVertexFromPoint(&file, OdGePoint3d(0, 1, 1))};
  Coedge* coedges[3] = {};
  // The remainder closes the triangle: the edges run 0 to 1, 1 to 2 and 2 to 0. Neighbouring edges
  // share one vertex object, which the vertex count and the edge queries at the end depend on.
  for (int i = 0; i < 3; ++i) {
    Vertex* from = corners[i];
    Vertex* to = corners[(i + 1) % 3];
    Curve* line = acisCurveFromGeCurve(&file, OdGeLineSeg3d(from->position(), to->position()));
    // Edge 1 runs from (1, 0, 1) to (0, 1, 1). Its line has a unit direction, so the end parameter
    // is the distance between them, the square root of 2.
    coedges[i] = new Coedge(new Edge(line, from, to, false), false);
  }
  auto* loop = new Loop(coedges, 3);
  // The normal is given with length 2 on purpose; the face must report it with length 1. The call
  // creates the lump, shell and face above the loop.
  body.makePlanarBody(loop, OdGePlane(OdGePoint3d(0, 0, 1), OdGeVector3d(0, 0, 2)));
  ASSERT_NE(body.lump(), nullptr);
  Face* face = body.lump()->shell()->face();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(loop->face(), face);
  OdGeVector3d normal;
  EXPECT_TRUE(face->isPlanar(&normal));
  EXPECT_EQ(normal, OdGeVector3d::kZAxis);
  // Reversing the face turns the reported normal round without touching the plane itself, and the
  // body remains a region.
  face->setReversed(true);
  EXPECT_TRUE(face->isPlanar(&normal));
  EXPECT_EQ(normal, -OdGeVector3d::kZAxis);
  EXPECT_FALSE(face->getOrientToSurface());
  EXPECT_TRUE(body.isPlanarRegion());
  // The edges' parameters run along their unit directions; a second face in the shell makes it
  // no region.
  EXPECT_DOUBLE_EQ(coedges[1]->edge()->endParameter(), std::sqrt(2.0));
  auto* second = new Face(nullptr, new Plane(&file));
  // The added face is planar as well, so it is the number of faces that ends the region and not
  // the shape of the new one.
  face->setNext(second);
  EXPECT_FALSE(body.isPlanarRegion());

  // The lists number the vertices after the edges that bring them.
  file.rebuildLists();
  // Six coedge ends meet in three shared vertices, and the list holds each of them once.
  EXPECT_EQ(file.vertexList().size(), 3u);
  OdInt32 kind = 0;
  OdInt32 index = 0;
  EXPECT_EQ(corners[1]->getSubentityId(kind, index), eOk);
  EXPECT_EQ(kind, 3);
  // List indexes start at 1, so the second corner has index 2.
  EXPECT_EQ(index, 2);
  OdIBrEdge* current = nullptr;
  // A null previous edge starts the round. Corner 0 is the start of edge 0 and the end of edge 2,
  // so passing edge 0 back in leads to edge 2.
  EXPECT_EQ(corners[0]->nextEdgeAtVertex(nullptr, current), coedges[0]->edge());
  EXPECT_EQ(corners[0]->nextEdgeAtVertex(coedges[0]->edge(), current), coedges[2]->edge());
}

} // namespace
