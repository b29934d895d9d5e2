// Motion, curve and point paths: DWG and DXF filing with the format version, repeated DXF
// groups, and the geometry a named path gives.

#include "database/entities/objects/OdDbMotionPath.h"
#include "database/entities/objects/OdDbNamedPath.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbMotionPathImpl.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGePoint2d.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks how motion, curve and point paths read and write their records and what curve a path
// gives for its geometry. The fixture registers the path classes and supplies a database and a DXF
// filer; the tests write groups to the filer by hand, rewind it and let a path read them. Where a
// group is repeated, a motion path keeps the first values while curve and point paths take the
// last. The geometry tests mostly set the curve id straight on the implementation object, then
// take ownership of the curve that getGeometry creates.
class MotionPaths : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);

  MotionPaths() {
    OdDbNamedPath::registerClass();
    OdDbCurvePath::registerClass();
    OdDbPointPath::registerClass();
    OdDbMotionPath::registerClass();
  }
  // Members are destroyed only after this body has run, so the filer and the database are released
  // here by hand. Otherwise they would still hold objects while the classes are being
  // unregistered. The classes go in the reverse order of their registration.
  ~MotionPaths() override {
    filer.release();
    drawing.database.release();
    OdDbMotionPath::unregisterClass();
    OdDbPointPath::unregisterClass();
    OdDbCurvePath::unregisterClass();
    OdDbNamedPath::unregisterClass();
  }

  // The object's common groups, then the subclass marker.
  void begin(OdDbObject* object, const OdChar* marker) {
    // The qualified call writes the base class groups alone, so the test decides what follows the
    // marker.
    object->OdDbObject::writeDxfFields(filer.get());
    filer->writeSubclassMarker(marker);
  }
  // Adds a line to model space and returns its id. Tests use different end points to tell which
  // line a path refers to.
  OdDbObjectId addLine(const OdGePoint3d& from, const OdGePoint3d& to) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(from);
    line->setEndPoint(to);
    return drawing.database->addObject(line.get(), drawing.modelSpaceId);
  }
};

TEST_F(MotionPaths, MotionPathDxfKeepsTheFirstOfRepeatedGroups) {
  const OdDbObjectId ids[4] = {addLine({0, 0, 0}, {1, 0, 0}), addLine({0, 0, 0}, {2, 0, 0}),
                               addLine({0, 0, 0}, {3, 0, 0}), addLine({0, 0, 0}, {4, 0, 0})};
  const OdDbMotionPathPtr path = OdDbMotionPath::createObject();
  begin(path.get(), u"AcDbMotionPath");
  // The first group 90 is the format version, and the next one is the first of the two counts.
  filer->writeInt32(90, 1);
  filer->writeInt32(90, 12);
  // There are four ids for three places. The fourth is ignored and does not replace an earlier
  // one, so m_ids[2] must still be the third line.
  for (const OdDbObjectId& id : ids)
    filer->writeObjectId(340, id);
  filer->writeBool(290, true);
  filer->writeBool(290, false);
  filer->rewind();
  ASSERT_EQ(path->readDxfFields(filer.get()), eOk);
  const auto* data = static_cast<const OdDbMotionPathImpl*>(OdDbObjectImpl::getImpl(path.get()));
  EXPECT_EQ(data->m_ids[0], ids[0]);
  EXPECT_EQ(data->m_ids[2], ids[2]);
  EXPECT_EQ(data->m_counts[0], 12);
  // No third group 90 was written, so the second count keeps the value 30 of a new path.
  EXPECT_EQ(data->m_counts[1], 30);
  EXPECT_TRUE(data->m_flag);

  // Written back in order; DWG keeps it too.
  filer->clear();
  path->writeDxfFields(filer.get());
  const std::vector<int> codes = filer->groupCodes();
  // The path's own data is the last eight groups: marker, version, three ids, two counts and the
  // flag. The surplus id and flag that were read are not written back.
  EXPECT_EQ(std::vector<int>(codes.end() - 8, codes.end()),
            (std::vector<int>{100, 90, 340, 340, 340, 90, 90, 290}));
  OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler);
  path->writeDwgFields(dwg.get());
  dwg->rewind();
  const OdDbMotionPathPtr copy = OdDbMotionPath::createObject();
  ASSERT_EQ(copy->readDwgFields(dwg.get()), eOk);
  const auto* copied = static_cast<const OdDbMotionPathImpl*>(OdDbObjectImpl::getImpl(copy.get()));
  EXPECT_EQ(copied->m_ids[1], ids[1]);
  EXPECT_EQ(copied->m_counts[0], 12);
  EXPECT_TRUE(copied->m_flag);
}

TEST_F(MotionPaths, VersionsAndSequencesTheReadersRefuse) {
  struct Case {
    const char* what;
    bool ownMarker;
    std::vector<std::pair<int, OdInt32>> groups;
    OdResult result;
  };
  // A version other than 1 asks for a proxy, and data that does not begin with the version is
  // refused, as is a subclass with no data. Under another subclass's marker the same version 2 is
  // not looked at, and the read succeeds.
  const Case cases[] = {
      {"version 2", true, {{90, 2}}, eMakeMeProxy},
      {"no version", true, {{340, 0}}, eInvalidGroupCode},
      {"no data", true, {}, eInvalidGroupCode},
      {"another subclass", false, {{90, 2}}, eOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New objects are made for each case, so nothing from a refused read carries over to the next.
    const std::pair<OdDbObjectPtr, const OdChar*> objects[] = {
        {OdDbMotionPath::createObject(), u"AcDbMotionPath"},
        {OdDbCurvePath::createObject(), u"AcDbCurvePath"},
        {OdDbPointPath::createObject(), u"AcDbPointPath"}};
    for (const auto& [object, marker] : objects) {
      SCOPED_TRACE(&object - &objects[0].first);
      filer->clear();
      begin(object.get(), c.ownMarker ? marker : u"AcDbOther");
      for (const auto& [code, value] : c.groups)
        filer->writeInt32(code, value);
      filer->rewind();
      EXPECT_EQ(object->readDxfFields(filer.get()), c.result);
    }
  }
  // DWG: another version makes a proxy.
  OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler);
  const OdDbMotionPathPtr path = OdDbMotionPath::createObject();
  path->writeDwgFields(dwg.get());
  dwg->rewind();
  OdTestDwgFilerPtr changed = OdTestDwgFiler::create(OdDb::kFileFiler);
  const OdDbMotionPathPtr bare = OdDbMotionPath::createObject();
  // Writes the base class fields only, so the version 2 that follows stands where the path's own
  // version would be.
  bare->OdDbObject::writeDwgFields(changed.get());
  changed->writeInt32(2);
  changed->rewind();
  EXPECT_EQ(OdDbMotionPath::createObject()->readDwgFields(changed.get()), eMakeMeProxy);
  // The unchanged record reads well, which shows that the version alone causes the refusal above.
  EXPECT_EQ(OdDbMotionPath::createObject()->readDwgFields(dwg.get()), eOk);
}

TEST_F(MotionPaths, ACurvePathFollowsTheLastCurveItWasGiven) {
  const OdDbObjectId first = addLine({0, 0, 0}, {1, 0, 0});
  const OdDbObjectId second = addLine({0, 0, 0}, {5, 0, 0});
  const OdDbCurvePathPtr path = OdDbCurvePath::createObject();
  begin(path.get(), u"AcDbCurvePath");
  filer->writeInt32(90, 1);
  filer->writeObjectId(340, first);
  // The second id replaces the first, unlike the ids of a motion path, which fill separate places.
  filer->writeObjectId(340, second);
  filer->rewind();
  ASSERT_EQ(path->readDxfFields(filer.get()), eOk);
  OdGeCurve3d* made = nullptr;
  ASSERT_EQ(path->getGeometry(made), eOk);
  // getGeometry hands over a new curve through its argument, and the caller must delete it.
  const std::unique_ptr<OdGeCurve3d> curve(made);
  ASSERT_EQ(curve->type(), kLineSeg3d);
  const auto* segment = static_cast<const OdGeLineSeg3d*>(curve.get());
  EXPECT_EQ(segment->endPoint(), OdGePoint3d(5, 0, 0));
}

TEST_F(MotionPaths, CurvePathGeometryByEntityKind) {
  const OdGePoint3d a(0, 0, 0), b(4, 0, 0), c(4, 3, 0);
  const OdDbPolylinePtr closed = OdDbPolyline::createObject();
  for (const OdGePoint3d& point : {a, b, c})
    closed->addVertexAt(closed->numVerts(), OdGePoint2d(point.x, point.y));
  closed->setClosed(true);
  const OdDbObjectId closedId = drawing.database->addObject(closed.get(), drawing.modelSpaceId);
  // A polyline with no vertices has no geometry to follow, so it is refused although its entity
  // type is supported.
  const OdDbObjectId emptyId =
      drawing.database->addObject(OdDbPolyline::createObject().get(), drawing.modelSpaceId);
  const OdDbArcPtr arc = OdDbArc::createObject();
  arc->setRadius(2);
  arc->setEndAngle(1.0);
  const OdDbObjectId arcId = drawing.database->addObject(arc.get(), drawing.modelSpaceId);
  const OdDbObjectId textId =
      drawing.database->addObject(OdDbText::createObject().get(), drawing.modelSpaceId);
  // The id stays valid as a value after the erase, but the path must treat it like a missing
  // curve.
  const OdDbObjectId erasedId = addLine(a, b);
  erasedId.openObjectOrThrow(OdDb::kForWrite)->erase();

  struct Case {
    const char* what;
    OdDbObjectId id;
    OdResult result;
  };
  for (const Case& row :
       {Case{"closed polyline", closedId, eOk}, Case{"arc", arcId, eOk},
        Case{"polyline without vertices", emptyId, eNotApplicable},
        Case{"text", textId, eNotApplicable}, Case{"erased line", erasedId, eNotApplicable},
        Case{"no curve", OdDbObjectId(), eNotApplicable}}) {
    SCOPED_TRACE(row.what);
    const OdDbCurvePathPtr path = OdDbCurvePath::createObject();
    // Setting the id directly allows cases such as a text or a null id without building a DXF
    // record for each.
    static_cast<OdDbCurvePathImpl*>(OdDbObjectImpl::getImpl(path.get()))->m_curveId = row.id;
    OdGeCurve3d* made = nullptr;
    EXPECT_EQ(path->getGeometry(made), row.result);
    const std::unique_ptr<OdGeCurve3d> curve(made);
    // A curve is returned exactly when the call succeeds; on failure the pointer stays null and
    // there is nothing to delete.
    EXPECT_EQ(curve != nullptr, row.result == eOk);
  }

  // Polylines run through their vertices; closed ones end at the first again.
  const OdDb3dPolylinePtr open3d = OdDb3dPolyline::createObject();
  const OdDbObjectId open3dId = drawing.database->addObject(open3d.get(), drawing.modelSpaceId);
  for (const OdGePoint3d& point : {a, b, OdGePoint3d(4, 3, 2)}) {
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
    vertex->setPosition(point);
    open3d->appendVertex(vertex.get());
  }
  const OdDb2dPolylinePtr closed2d = OdDb2dPolyline::createObject();
  const OdDbObjectId closed2dId = drawing.database->addObject(closed2d.get(), drawing.modelSpaceId);
  for (const OdGePoint3d& point : {a, b, c}) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    vertex->setPosition(point);
    closed2d->appendVertex(vertex.get());
  }
  closed2d->makeClosed();
  struct Through {
    const char* what;
    OdDbObjectId id;
    std::vector<OdGePoint3d> points;
  };
  // Closing shows up as a repeated first point: three vertices give four fit points. The open
  // polyline gives just its three, and its last point keeps its own height of 2.
  for (const Through& row : {Through{"closed lightweight polyline", closedId, {a, b, c, a}},
                             Through{"open 3D polyline", open3dId, {a, b, {4, 3, 2}}},
                             Through{"closed 2D polyline", closed2dId, {a, b, c, a}}}) {
    SCOPED_TRACE(row.what);
    const OdDbCurvePathPtr path = OdDbCurvePath::createObject();
    static_cast<OdDbCurvePathImpl*>(OdDbObjectImpl::getImpl(path.get()))->m_curveId = row.id;
    OdGeCurve3d* made = nullptr;
    ASSERT_EQ(path->getGeometry(made), eOk);
    const std::unique_ptr<OdGeCurve3d> curve(made);
    ASSERT_EQ(curve->type(), kPolyline3d);
    const auto* polyline = static_cast<const OdGePolyline3d*>(curve.get());
    std::vector<OdGePoint3d> points;
    for (int i = 0; i < polyline->numFitPoints(); ++i)
      points.push_back(polyline->fitPointAt(i));
    EXPECT_EQ(points, row.points);
  }
}

TEST_F(MotionPaths, ACurvePathOnAnEllipseKeepsItsAxesAndAngles) {
  const OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
  // The major axis vector (0, 4, 0) carries the radius 4 in its length, and the ratio 0.25 makes
  // the minor radius 4 * 0.25 = 1. The curve reports the axis as the unit vector (0, 1, 0), apart
  // from the radius.
  ellipse->set(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, OdGeVector3d(0, 4, 0), 0.25, 0.5, 2.0);
  const OdDbCurvePathPtr path = OdDbCurvePath::createObject();
  static_cast<OdDbCurvePathImpl*>(OdDbObjectImpl::getImpl(path.get()))->m_curveId =
      drawing.database->addObject(ellipse.get(), drawing.modelSpaceId);
  OdGeCurve3d* made = nullptr;
  ASSERT_EQ(path->getGeometry(made), eOk);
  const std::unique_ptr<OdGeCurve3d> curve(made);
  ASSERT_EQ(curve->type(), kEllipArc3d);
  const auto* arc = static_cast<const OdGeEllipArc3d*>(curve.get());
  EXPECT_DOUBLE_EQ(arc->majorRadius(), 4.0);
  EXPECT_DOUBLE_EQ(arc->minorRadius(), 1.0);
  EXPECT_DOUBLE_EQ(arc->startAng(), 0.5);
  EXPECT_DOUBLE_EQ(arc->endAng(), 2.0);
  EXPECT_TRUE(arc->majorAxis().isEqualTo(OdGeVector3d(0, 1, 0)));
}

TEST_F(MotionPaths, ACurvePathOnASplineKeepsItsControlData) {
  const OdDbSplinePtr spline = OdDbSpline::createObject();
  // A spline of degree 2 with 3 control points needs 3 + 2 + 1 = 6 knots. Change the three
  // together.
  const double knots[] = {0, 0, 0, 1, 1, 1};
  OdGePoint3dArray controlPoints;
  for (const OdGePoint3d& point :
       {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 0, 0)})
    controlPoints.append(point);
  spline->setNurbsData(2, false, false, false, controlPoints, OdGeKnotVector(6, knots),
                       OdGeDoubleArray(), 0.0);
  const OdDbCurvePathPtr path = OdDbCurvePath::createObject();
  static_cast<OdDbCurvePathImpl*>(OdDbObjectImpl::getImpl(path.get()))->m_curveId =
      drawing.database->addObject(spline.get(), drawing.modelSpaceId);
  OdGeCurve3d* made = nullptr;
  ASSERT_EQ(path->getGeometry(made), eOk);
  const std::unique_ptr<OdGeCurve3d> curve(made);
  ASSERT_EQ(curve->type(), kNurbCurve3d);
  const auto* nurbs = static_cast<const OdGeNurbCurve3d*>(curve.get());
  EXPECT_EQ(nurbs->degree(), 2);
  ASSERT_EQ(nurbs->numControlPoints(), 3);
  // The middle control point lies off the curve, which passes through (1.25, 1, 0) at parameter
  // 0.5. Finding it here shows that the control data was taken over and not sampled points.
  EXPECT_EQ(nurbs->controlPointAt(1), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(nurbs->knots().length(), 6);
}

TEST_F(MotionPaths, APointPathIsAZeroLengthSegmentAndFilesItsPoint) {
  const OdDbPointPathPtr path = OdDbPointPath::createObject();
  begin(path.get(), u"AcDbPointPath");
  filer->writeInt32(90, 1);
  // The point is given twice and the later one, (1, 2, 3), is expected at the end.
  filer->writePoint3d(10, OdGePoint3d(9, 9, 9));
  filer->writePoint3d(10, OdGePoint3d(1, 2, 3));
  filer->rewind();
  ASSERT_EQ(path->readDxfFields(filer.get()), eOk);
  // The point goes from DXF into the path, then through DWG into a copy, so the geometry below
  // checks both formats at once.
  OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler);
  path->writeDwgFields(dwg.get());
  dwg->rewind();
  const OdDbPointPathPtr copy = OdDbPointPath::createObject();
  ASSERT_EQ(copy->readDwgFields(dwg.get()), eOk);
  OdGeCurve3d* made = nullptr;
  ASSERT_EQ(copy->getGeometry(made), eOk);
  const std::unique_ptr<OdGeCurve3d> curve(made);
  ASSERT_EQ(curve->type(), kLineSeg3d);
  const auto* segment = static_cast<const OdGeLineSeg3d*>(curve.get());
  // Both ends are the filed point, so a caller gets a curve of the usual kind but with zero length
  // and no direction.
  EXPECT_EQ(segment->startPoint(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(segment->endPoint(), OdGePoint3d(1, 2, 3));
}

} // namespace
