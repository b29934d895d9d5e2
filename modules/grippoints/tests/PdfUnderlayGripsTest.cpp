// Grips and end-point snaps of PDF underlays, and the snap grabber the PDF module draws into.

#include "modules/grippoints/OdDbGripPointsExtensions.h"
#include "modules/grippoints/OdGripPointsModule.h"
#include "modules/grippoints/OdPdfSnapGrabber.h"

#include "database/entities/underlays/OdDbUnderlayReference.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The PDF classes, registered before the grip module starts so that it attaches to them.
class PdfClassesScope {
public:
  // Base classes are registered before the classes derived from them, the underlay definition
  // before the PDF definition and likewise for the references.
  PdfClassesScope() {
    OdDbUnderlayDefinition::registerClass();
    OdDbPdfDefinition::registerClass();
    OdDbUnderlayReference::registerClass();
    OdDbPdfReference::registerClass();
  }
  // Runs in the exact reverse order, so that no class loses its base while it is still registered.
  ~PdfClassesScope() {
    OdDbPdfReference::unregisterClass();
    OdDbUnderlayReference::unregisterClass();
    OdDbPdfDefinition::unregisterClass();
    OdDbUnderlayDefinition::unregisterClass();
  }
  // A copy would unregister the same classes a second time when it is destroyed.
  PdfClassesScope(const PdfClassesScope&) = delete;
  PdfClassesScope& operator=(const PdfClassesScope&) = delete;
};

// "PdfModuleVI": the page is one closed square of five points drawn at the reference's position.
class TestPdfModule : public OdPdfSnapModule {
public:
  void initApp() override {}
  void uninitApp() override {}
  // Expects a PDF reference, since the result of the cast is used at once. The first corner is
  // repeated as the fifth point to close the square.
  OdResult getSnapGeometry(const OdDbEntity* pdfReference, OdGiGeometry* sink) override {
    const OdGePoint3d at = OdDbPdfReference::cast(pdfReference)->position();
    const OdGePoint3d square[5] = {at, at + OdGeVector3d(1, 0, 0), at + OdGeVector3d(1, 1, 0),
                                   at + OdGeVector3d(0, 1, 0), at};
    // The points live in a local array, so the sink has to take what it keeps during this call.
    sink->polyline(5, square);
    return eOk;
  }
};
// Has the signature a static module table entry asks for, and builds the module under the name it
// was requested by.
OdRxModule* newPdfModule(const OdString& name) {
  return OdRxStaticModule<TestPdfModule>::createModule(name);
}
// The null entry marks the end of the table. The name has to equal the one the snap asks for, or
// the lookup finds nothing.
constexpr OdRxStaticModuleEntry kModules[] = {{u"PdfModuleVI", &newPdfModule}, {nullptr, nullptr}};

class RasterPdfGripsUnderlay : public ::testing::Test {
protected:
  void SetUp() override {
    module = OdGripPointsModule::createModule(OdGripPointsModule::kModuleName);
    module->initApp();
  }
  void TearDown() override {
    module->uninitApp();
    module->deleteModule();
  }

  // Results go into the caller's array, which lets a test check that a refused snap added nothing
  // to it.
  OdResult snap(const OdDbEntity* entity, OdDb::OsnapMode mode, OdGePoint3dArray& points) {
    return entity->getOsnapPoints(mode, 0, OdGePoint3d(), OdGePoint3d(), OdGeMatrix3d::kIdentity,
                                  points, OdGeMatrix3d::kIdentity);
  }

  // The scope comes before the class registrations and so outlives them. Both exist before SetUp
  // starts the grip module.
  OdTestEntityScope scope;
  PdfClassesScope classes;
  OdRxModule* module = nullptr;
};

TEST_F(RasterPdfGripsUnderlay, PdfUnderlaySnapsThroughTheModule) {
  const OdDbPdfReferencePtr reference = OdDbPdfReference::createObject();
  reference->setPosition(OdGePoint3d(3, 4, 0));
  // Shows that the module attached its extension to the PDF reference class. The snaps below
  // depend on it.
  ASSERT_FALSE(OdDbGripPointsPE::cast(reference.get()).isNull());
  OdGePoint3dArray points;
  // Modes other than end point: 3; no module: 446, nothing added.
  EXPECT_EQ(snap(reference, OdDb::kOsnapMid, points), eNotImplementedYet);
  EXPECT_EQ(snap(reference, OdDb::kOsnapEnd, points), eTxApplicationError);
  EXPECT_TRUE(points.isEmpty());

  // The table is process-wide, so the previous one is kept and put back for the tests that follow.
  const OdRxStaticModuleEntry* previous = odrxStaticModuleTable();
  odrxSetStaticModuleTable(kModules);
  EXPECT_EQ(snap(reference, OdDb::kOsnapEnd, points), eOk);
  // The snap loaded the module by name. It is unloaded, and the old table restored, before the
  // fatal check below, so a failure there can't skip the cleanup.
  odrxGetDynamicLinker()->unloadModule(u"PdfModuleVI");
  odrxSetStaticModuleTable(previous);
  ASSERT_EQ(points.length(), 5u);
  EXPECT_EQ(points[0], OdGePoint3d(3, 4, 0));
  EXPECT_EQ(points[2], OdGePoint3d(4, 5, 0));
  // The repeated closing corner is kept as a point of its own, giving five snaps for four corners.
  EXPECT_EQ(points[4], points[0]);

  // Another class handed to the extension directly.
  const OdStaticRxObject<OdDbPdfUnderlayGripPointsPE> extension;
  const OdTestEntityPtr other = OdTestEntity::createObject();
  // The extension reports a wrong class by throwing, so there is no status to compare here.
  EXPECT_THROW(extension.getOsnapPoints(other, OdDb::kOsnapEnd, 0, OdGePoint3d(), OdGePoint3d(),
                                        OdGeMatrix3d::kIdentity, points, OdGeMatrix3d::kIdentity),
               OdError);
}

TEST_F(RasterPdfGripsUnderlay, PdfSnapGrabberKeepsEndPoints) {
  OdGePoint3dArray points;
  // The grabber writes into the array it is given. The test reads its results from there.
  PdfSnapGrabberImpl grabber(points);
  OdGiGeometry& sink = grabber;
  // Transforms and clips change nothing.
  sink.pushModelTransform(OdGeMatrix3d::translation(OdGeVector3d(100, 0, 0)));
  const OdGePoint3d line[2] = {{0, 0, 0}, {2, 0, 0}};
  sink.polyline(2, line);
  // Adds one point on the circle. The check below fixes only its distance of 2 from the centre,
  // not where on the circle it lies.
  sink.circle(OdGePoint3d(0, 0, 0), 2.0, OdGeVector3d::kZAxis);
  // An arc given by three points keeps its first and last one. The middle point (0, 1, 0) is
  // dropped.
  sink.circularArc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0));
  // The three-point circle, the arc given by centre and sweep, and the polygon add nothing: the
  // arc ends at index 4 are followed directly by the curve ends at index 5.
  sink.circle(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0));
  sink.circularArc(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0);
  sink.polygon(2, line);
  // A curve of degree 1 with two control points needs 2 + 1 + 1 = 4 knots. Doubled end knots make
  // it start and end exactly on the controls, so the expected ends can be read from them.
  const double knotValues[4] = {0.0, 0.0, 1.0, 1.0};
  const OdGeKnotVector knots(4, knotValues);
  OdGePoint3dArray controls;
  controls.append(OdGePoint3d(5, 5, 0));
  controls.append(OdGePoint3d(6, 7, 0));
  sink.nurbs(OdGeNurbCurve3d(1, knots, controls, false));
  // Balances the push at the top. The points stay as they were drawn: the line's end is at 2, not
  // shifted to 102.
  sink.popModelTransform();

  // Two from the polyline, one from the circle, two from the three-point arc and two from the
  // curve.
  ASSERT_EQ(points.length(), 7u);
  EXPECT_EQ(points[1], OdGePoint3d(2, 0, 0));
  EXPECT_NEAR(points[2].distanceTo(OdGePoint3d::kOrigin), 2.0, 1e-12);
  EXPECT_EQ(points[3], OdGePoint3d(1, 0, 0));
  EXPECT_EQ(points[4], OdGePoint3d(-1, 0, 0));
  EXPECT_TRUE(points[5].isEqualTo(OdGePoint3d(5, 5, 0)));
  EXPECT_TRUE(points[6].isEqualTo(OdGePoint3d(6, 7, 0)));
}

} // namespace
