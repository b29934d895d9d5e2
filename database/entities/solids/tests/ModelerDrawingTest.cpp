// Drawing of solids, bodies and regions: wires captured from the body's drawing, the drawing each
// regeneration asks for, the isoline cache and the silhouettes kept per viewport.

#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "database/entities/solids/OdGeomGrabber.h"
#include "database/entities/solids/tests/ModelerTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeScale3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace modeler_test;

bool near(const OdGePoint3d& a, const OdGePoint3d& b) {
  return a.distanceTo(b) < 1e-9;
}

// ---------------------------------------------------------------------------------------------
// Wire capture

class WireCapture : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestGiRecorder recorder;
  wrWireArray wires;
  OdStaticRxObject<OdWorldGeomGrabber> grabber{wires, recorder.worldDraw()};
};

// Circles and arcs are recorded as three points, polylines with all theirs; every primitive
// still reaches the wrapped draw.
TEST_F(WireCapture, CirclesArcsAndPolylines) {
  OdGiGeometry& geometry = grabber.geometry();
  geometry.circle(OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis);
  geometry.circularArc(OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
                       M_PI / 2);
  const OdGePoint3d one(5, 5, 5);
  geometry.polyline(1, &one);
  geometry.nurbs(OdGeNurbCurve3d());
  geometry.ellipArc(OdGeEllipArc3d());
  EXPECT_EQ(recorder.primitives().size(), 5u);
  ASSERT_EQ(wires.length(), 3u);

  const OdArray<OdGePoint3d>& circle = wires[0].m_points;
  EXPECT_EQ(wires[0].m_type, wrWire::kCircle);
  ASSERT_EQ(circle.length(), 3u);
  // 120 degrees apart, none at the circle's reference direction.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(circle[i].distanceTo(OdGePoint3d::kOrigin), 1.0, 1e-12);
    EXPECT_NEAR(circle[i].distanceTo(circle[(i + 1) % 3]), std::sqrt(3.0), 1e-9);
  }
  const OdGeVector3d reference = OdGeVector3d::kZAxis.perpVector().normal();
  EXPECT_TRUE(near(circle[0], OdGePoint3d::kOrigin - reference));

  EXPECT_EQ(wires[1].m_type, wrWire::kArc);
  ASSERT_EQ(wires[1].m_points.length(), 3u);
  EXPECT_TRUE(near(wires[1].m_points[0], OdGePoint3d(1, 0, 0)));
  EXPECT_TRUE(near(wires[1].m_points[1], OdGePoint3d(std::cos(M_PI / 4), std::sin(M_PI / 4), 0)));
  EXPECT_TRUE(near(wires[1].m_points[2], OdGePoint3d(0, 1, 0)));
  EXPECT_EQ(wires[2].m_type, wrWire::kPolyline);
  EXPECT_EQ(wires[2].m_points.length(), 1u);
}

// The marker in force when a wire is recorded is stored as -((m - 1) / 4); the traits' colour
// goes with it; the markers reach the wrapped traits.
TEST_F(WireCapture, MarkersAndColours) {
  const OdGePoint3d points[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
  for (const OdGsMarker marker : {1, 5, 6}) {
    grabber.subEntityTraits().setSelectionMarker(marker);
    grabber.geometry().polyline(2, points);
    EXPECT_EQ(grabber.currentMarker(), marker);
    EXPECT_EQ(recorder.traits().m_selectionMarker, marker);
  }
  ASSERT_EQ(wires.length(), 3u);
  EXPECT_EQ(wires[0].m_selectionMarker, 0);
  EXPECT_EQ(wires[1].m_selectionMarker, -1);
  EXPECT_EQ(wires[2].m_selectionMarker, -1);
  // Drawn back with 1 - 4 x stored: the marker 6 comes back as 5.
  EXPECT_EQ(wires[2].replayMarker(), 5);
  EXPECT_EQ(wires[0].m_color, recorder.traits().trueColor());
  EXPECT_EQ(grabber.subEntityTraits().auxMode(), 3u);
}

// ---------------------------------------------------------------------------------------------
// Drawing

class ModelerDrawing : public ::testing::Test {
protected:
  ModelerDrawing() {
    spy = OdRxObjectImpl<SpyBody>::createObject();
    solid = OdDb3dSolid::createObject();
    OdDbModelerGeometryImpl::getImpl(solid.get())->m_pBody = spy.get();
  }

  // Draws the entity in a new recorder of the regeneration type.
  std::vector<std::string> draw(const OdDbEntity* entity, OdGiRegenType type) {
    OdTestGiRecorder recorder(drawing.database.get());
    recorder.m_regenType = type;
    recorder.draw(entity);
    markers = recorder.primitiveMarkers();
    return recorder.primitives();
  }
  OdDbModelerGeometryImpl* impl() { return OdDbModelerGeometryImpl::getImpl(solid.get()); }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdSmartPtr<SpyBody> spy;
  OdDb3dSolidPtr solid;
  std::vector<OdGsMarker> markers;
};

// Each regeneration asks the body for its drawing: standard display and extents the isolines
// and the edges, hidden and rendered views the shaded faces at FACETRES, explode and proxy
// graphics by the host settings.
TEST_F(ModelerDrawing, RegenerationTypesPickTheFlags) {
  struct Case {
    OdGiRegenType type;
    OdInt16 saveAsMode;
    bool proxyMode;
    std::vector<OdUInt32> flags;
  };
  const Case cases[] = {
      {kOdGiRegenStandardDisplay, 0, true, {1, 2}},
      {kOdGiRegenHideOrShade, 0, true, {4}},
      {kOdGiRegenRender, 0, true, {4}},
      {kOdGiRegenForExplode, 0, true, {4}},
      {kOdGiRegenForExplode, 1, true, {1, 8}},
      {kOdGiRegenForProxyGraphics, 0, true, {1, 8}},
      {kOdGiRegenForProxyGraphics, 0, false, {4}},
      {kOdGiRegenForExtents, 0, true, {1, 2}},
  };
  drawing.database->setFACETRES(2.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type) * 10 + c.saveAsMode);
    drawing.host.setAcisSaveAsMode(c.saveAsMode);
    drawing.host.setAcisProxyMode(c.proxyMode);
    impl()->invalidateWireCache();
    spy->m_draws.clear();
    spy->m_facetResolutions.clear();
    draw(solid.get(), c.type);
    EXPECT_EQ(spy->flags(), c.flags);
    const bool shaded = c.flags == std::vector<OdUInt32>{4};
    EXPECT_EQ(spy->m_facetResolutions, shaded ? std::vector<double>{2.5} : std::vector<double>{});
    // Extents capture into a set of their own: the cache stays empty.
    if (c.type == kOdGiRegenForExtents) {
      EXPECT_EQ(impl()->m_isolines.m_isolineCount, -1);
    }
  }
  // A region in standard display: the flags-8 edges alone.
  const OdDbRegionPtr region = OdDbRegion::createObject();
  OdDbModelerGeometryImpl::getImpl(region.get())->m_pBody = spy.get();
  spy->m_draws.clear();
  draw(region.get(), kOdGiRegenStandardDisplay);
  EXPECT_EQ(spy->flags(), std::vector<OdUInt32>{8});
}

// Wires filed with the isoline count that ISOLINES holds are drawn as they are, with their replay
// markers, and the body is not asked for isolines; another count captures anew.
TEST_F(ModelerDrawing, FiledWiresAreReplayed) {
  wrWire polyline;
  polyline.m_type = wrWire::kPolyline;
  polyline.m_selectionMarker = -1;
  polyline.m_points = arrayOf({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 0, 0)});
  wrWire circle;
  circle.m_type = wrWire::kCircle;
  circle.m_selectionMarker = -2;
  circle.m_points = arrayOf({OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0)});
  wrWire arc = circle;
  arc.m_type = wrWire::kArc;
  arc.m_selectionMarker = 0;
  // Too few or too many points: nothing.
  wrWire lonely = polyline;
  lonely.m_points = arrayOf({OdGePoint3d(0, 0, 0)});
  wrWire square = circle;
  square.m_points.append(OdGePoint3d(0, -1, 0));
  impl()->m_isolines.m_isolineCount = 4;
  impl()->m_isolines.m_wires = arrayOf({polyline, circle, arc, lonely, square});

  drawing.database->setISOLINES(4);
  std::vector<std::string> primitives = draw(solid.get(), kOdGiRegenStandardDisplay);
  EXPECT_EQ(primitives,
            (std::vector<std::string>{"polyline(3)", "circle", "circularArc", "polyline(2)"}));
  EXPECT_EQ(std::vector<OdGsMarker>(markers.begin(), markers.begin() + 3),
            (std::vector<OdGsMarker>{5, 9, 1}));
  EXPECT_EQ(spy->flags(), std::vector<OdUInt32>{2});

  drawing.database->setISOLINES(8);
  draw(solid.get(), kOdGiRegenStandardDisplay);
  EXPECT_EQ(spy->flags(), (std::vector<OdUInt32>{2, 1, 2}));
  EXPECT_EQ(impl()->m_isolines.m_isolineCount, 8);
  // The capture: the body's polyline under marker 5, its circle under 9.
  ASSERT_EQ(impl()->m_isolines.m_wires.length(), 2u);
  EXPECT_EQ(impl()->m_isolines.m_wires[0].m_selectionMarker, -1);
  EXPECT_EQ(impl()->m_isolines.m_wires[1].m_selectionMarker, -2);
}

// An entity of a true colour is drawn by its body every time, until its colour is set through
// the entity: the cached wires then take it and are replayed.
// Without a modeler nothing can shade the held bytes: shaded views, a shaded explode (the save
// to R12) and shaded proxy graphics show the filed wires instead of nothing.
TEST_F(ModelerDrawing, WithoutAModelerShadedDrawingsShowTheFiledWires) {
  impl()->m_pBody = OdModelerGeometryOnDemand::createForOwner(&impl()->m_pBody);
  impl()->m_pBody->in(streamOf(bytesOf(satText(700))).get(), nullptr, true);
  ASSERT_EQ(getModelerGeometryCreator(), nullptr);
  wrWire polyline;
  polyline.m_type = wrWire::kPolyline;
  polyline.m_points = arrayOf({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 0, 0)});
  drawing.database->setISOLINES(4);
  drawing.host.setAcisSaveAsMode(0);
  drawing.host.setAcisProxyMode(false);
  for (const OdGiRegenType type : {kOdGiRegenHideOrShade, kOdGiRegenRender, kOdGiRegenForExplode,
                                   kOdGiRegenForProxyGraphics}) {
    SCOPED_TRACE(int(type));
    impl()->m_isolines.m_isolineCount = 4;
    impl()->m_isolines.m_wires = arrayOf({polyline});
    EXPECT_EQ(draw(solid.get(), type), std::vector<std::string>{"polyline(3)"});
  }
  // Exploded for a save to R12: the wire becomes an entity.
  impl()->m_isolines.m_isolineCount = 4;
  impl()->m_isolines.m_wires = arrayOf({polyline});
  OdRxObjectPtrArray pieces;
  EXPECT_EQ(solid->explodeGeometry(pieces), eOk);
  EXPECT_EQ(pieces.length(), 1u);
}

TEST_F(ModelerDrawing, TrueColourCapturesUntilTheColourIsSet) {
  OdCmColor rgb;
  rgb.setRGB(10, 20, 30);
  OdDbEntityImpl::getImpl(solid.get())->m_entityColor = OdCmPackedColor(rgb.color());
  draw(solid.get(), kOdGiRegenStandardDisplay);
  draw(solid.get(), kOdGiRegenStandardDisplay);
  EXPECT_EQ(spy->flags(), (std::vector<OdUInt32>{1, 2, 1, 2}));
  solid->setColor(rgb);
  EXPECT_EQ(spy->m_colorClears, 1);
  for (const wrWire& wire : impl()->m_isolines.m_wires) {
    EXPECT_EQ(wire.m_color.color(), rgb.color());
  }
  draw(solid.get(), kOdGiRegenStandardDisplay);
  EXPECT_EQ(spy->flags(), (std::vector<OdUInt32>{1, 2, 1, 2, 2}));
}

// Transforms keep the cache: the wires' transform and the silhouettes' follow, the points stay.
TEST_F(ModelerDrawing, TransformsMoveTheCache) {
  draw(solid.get(), kOdGiRegenStandardDisplay);
  const auto pointsOf = [&] {
    const OdArray<OdGePoint3d>& points = impl()->m_isolines.m_wires[0].m_points;
    return std::vector<OdGePoint3d>(points.begin(), points.end());
  };
  const std::vector<OdGePoint3d> points = pointsOf();
  impl()->m_silhouetteCache.m_silhouettes.append(wrSilhouette());
  const OdGeMatrix3d rotation = OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis);
  EXPECT_EQ(solid->transformBy(rotation), eOk);
  EXPECT_EQ(pointsOf(), points);
  EXPECT_EQ(impl()->m_isolines.m_transform, rotation);
  EXPECT_EQ(impl()->m_silhouetteCache.m_silhouettes[0].m_transform, rotation);
  EXPECT_EQ(spy->m_transforms.size(), 1u);
  // Replayed under the transform.
  spy->m_draws.clear();
  draw(solid.get(), kOdGiRegenStandardDisplay);
  EXPECT_EQ(spy->flags(), std::vector<OdUInt32>{2});

  OdGeMatrix3d stretch;
  stretch.setToScaling(OdGeScale3d(2, 1, 1));
  EXPECT_EQ(solid->transformBy(stretch), eCannotTransformByNonUniformScalingMatrix);
  OdGeMatrix3d flat;
  flat.setCoordSystem(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kXAxis,
                      OdGeVector3d::kZAxis);
  EXPECT_EQ(solid->transformBy(flat), eDegenerateGeometry);
  EXPECT_EQ(impl()->m_isolines.m_transform, rotation);
  EXPECT_EQ(spy->m_transforms.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Silhouettes

// A viewport of the test: its camera, drawn into a geometry that counts polylines.
class TestViewport : public OdGiViewport {
public:
  OdGePoint3d m_location{0, 0, 10};
  OdGeVector3d m_up{0, 1, 0};
  OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d(); }
  OdGePoint3d getCameraLocation() const override { return m_location; }
  OdGePoint3d getCameraTarget() const override { return OdGePoint3d::kOrigin; }
  OdGeVector3d getCameraUpVector() const override { return m_up; }
  OdGeVector3d viewDir() const override { return m_location.asVector(); }
};

class TestViewportGeometry : public OdGiViewportGeometry {
public:
  int m_polylines = 0;
  void pushModelTransform(const OdGeMatrix3d&) override {}
  void popModelTransform() override {}
  void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
  void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                   OdGiArcType) override {}
  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, OdGsMarker) override {
    ++m_polylines;
  }
  void polygon(OdInt32, const OdGePoint3d*) override {}
  void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
  void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
  void draw(const OdGiDrawable*) override {}
};

class TestContext : public OdGiDefaultContext {
public:
  OdRxObject* m_pDatabase = nullptr;
  OdRxObject* database() const override { return m_pDatabase; }
  OdGsModel* gsModelHint() const override { return nullptr; }
  void setGsModelHint(OdGsModel*) override {}
  void setPlotGeneration(bool) override {}
};

class TestViewportDraw : public OdGiViewportDraw {
public:
  OdGiRegenType m_regenType = kOdGiRegenStandardDisplay;
  OdDbStub* m_viewportId = nullptr;
  mutable OdStaticRxObject<TestViewportGeometry> m_geometry;
  mutable OdStaticRxObject<OdTestSubEntityTraits> m_traits;
  mutable OdStaticRxObject<TestContext> m_context;
  OdStaticRxObject<TestViewport> m_viewport;

  OdGiRegenType regenType() const override { return m_regenType; }
  bool regenAbort() const override { return false; }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  OdGiContext* context() const override { return &m_context; }
  OdGiViewportGeometry& geometry() const override { return m_geometry; }
  const OdGiViewport& viewport() const override { return m_viewport; }
  OdDbStub* viewportObjectId() const override { return m_viewportId; }
};

class SilhouetteFiling : public ModelerDrawing {
protected:
  SilhouetteFiling() {
    view.m_context.m_pDatabase = drawing.database.get();
    drawing.database->setDISPSILH(1);
  }
  void drawIn(const OdDbObjectId& viewportId) {
    view.m_viewportId = viewportId.stub();
    solid->viewportDraw(&view);
  }
  wrSilhouetteCache& cache() { return impl()->m_silhouetteCache; }

  OdStaticRxObject<TestViewportDraw> view;
};

// A silhouette is computed once per viewport and view and replayed while the view holds; a view
// of another direction computes it anew; without DISPSILH nothing is drawn; a draw without a
// viewport id is not kept.
TEST_F(SilhouetteFiling, KeptPerViewportAndView) {
  const OdDbObjectId first = drawing.addEntity();
  const OdDbObjectId second = drawing.addEntity();
  drawIn(first);
  drawIn(first);
  drawIn(second);
  EXPECT_EQ(spy->m_silhouettes, 2);
  EXPECT_EQ(view.m_geometry.m_polylines, 3);
  ASSERT_EQ(cache().m_silhouettes.length(), 2u);
  EXPECT_EQ(cache().m_silhouettes[0].m_cameraLocation, OdGePoint3d(0, 0, 10));
  EXPECT_FALSE(cache().m_indicesCurrent);

  view.m_viewport.m_up = OdGeVector3d(1, 0, 0);
  drawIn(first);
  EXPECT_EQ(spy->m_silhouettes, 3);
  EXPECT_EQ(cache().m_silhouettes.length(), 2u);

  drawIn(OdDbObjectId());
  EXPECT_EQ(spy->m_silhouettes, 4);
  EXPECT_EQ(cache().m_silhouettes.length(), 2u);

  drawing.database->setDISPSILH(0);
  drawIn(second);
  EXPECT_EQ(spy->m_silhouettes, 4);

  // The entity's colour recolours them; a change of the body drops them.
  solid->setColorIndex(3);
  for (const wrSilhouette& silhouette : cache().m_silhouettes)
    for (const wrWire& wire : silhouette.m_wires) {
      EXPECT_EQ(wire.m_color, OdCmPackedColor(0xC3000003u));
    }
  solid->makeBox(1, 2, 3);
  EXPECT_TRUE(cache().m_silhouettes.isEmpty());
}

// Saving numbers the silhouettes by their viewports' positions in the viewport table and drops
// those of viewports that are gone; loading gives each number its viewport's id again.
TEST_F(SilhouetteFiling, NumberedOnSaveAndResolvedOnLoad) {
  OdDbAbstractViewTable::registerClass();
  OdDbAbstractViewTableRecord::registerClass();
  OdDbViewportTable::setClassDescriptor(
      odTestRegisterCoreClass(u"OdDbViewportTable", OdDbAbstractViewTable::classDescriptor(),
                              &OdDbViewportTable::pseudoConstructor));
  OdDbViewportTableRecord::setClassDescriptor(odTestRegisterCoreClass(
      u"OdDbViewportTableRecord", OdDbAbstractViewTableRecord::classDescriptor(),
      &OdDbViewportTableRecord::pseudoConstructor));
  {
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(drawing.database);
    const OdDbViewportTablePtr table = OdDbViewportTable::createObject();
    impl->m_viewportTableId = drawing.database->addObject(table.get());
    OdDbObjectId records[3];
    for (OdDbObjectId& record : records) {
      const OdDbViewportTableRecordPtr created = OdDbViewportTableRecord::createObject();
      created->setName(u"*Active");
      record = table->add(created.get());
    }
    drawIn(records[0]);
    drawIn(records[2]);
    records[0].openObjectOrThrow(OdDb::kForWrite)->erase(true);
    cache().numberForSave(drawing.database.get());
    ASSERT_EQ(cache().m_silhouettes.length(), 1u);
    EXPECT_EQ(cache().m_silhouettes[0].m_viewportIndex, 1);

    // Filed and read back: the number finds its viewport.
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
    OdDbModelerGeometryImpl* source = OdDbModelerGeometryImpl::getImpl(solid.get());
    source->m_pBody = rawBody(bytesOf(satText(700)));
    source->writeDwgFields(filer.get());
    filer->rewind();
    const OdDb3dSolidPtr copy = OdDb3dSolid::createObject();
    OdDbModelerGeometryImpl* read = OdDbModelerGeometryImpl::getImpl(copy.get());
    read->readDwgFields(filer.get());
    ASSERT_EQ(read->m_silhouetteCache.m_silhouettes.length(), 1u);
    EXPECT_TRUE(read->m_silhouetteCache.m_silhouettes[0].m_viewportId.isNull());
    read->m_silhouetteCache.resolveViewportIds(drawing.database.get());
    EXPECT_EQ(read->m_silhouetteCache.m_silhouettes[0].m_viewportId, records[2]);
    EXPECT_EQ(read->m_silhouetteCache.findByViewportNumber(1),
              &read->m_silhouetteCache.m_silhouettes[0]);
  }
  odrxUnregisterClass(OdDbViewportTableRecord::classDescriptor());
  OdDbViewportTableRecord::setClassDescriptor(nullptr);
  odrxUnregisterClass(OdDbViewportTable::classDescriptor());
  OdDbViewportTable::setClassDescriptor(nullptr);
  OdDbAbstractViewTableRecord::unregisterClass();
  OdDbAbstractViewTable::unregisterClass();
}

} // namespace
