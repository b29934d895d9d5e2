// Surfaces: the base with its isoline counts and requests, the class rows of the family, the
// source-curve records of the procedural kinds, their creation data and release conversions, and
// plane and NURB surfaces.

#include "database/entities/solids/OdDbSurfaceCurves.h"
#include "database/entities/solids/OdDbSurfaces.h"
#include "database/entities/solids/OdDbSurfacesImpl.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/curves/OdDbHelix.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "database/entities/solids/tests/ModelerTestSupport.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace modeler_test;
using Kind = OdTestFilerValueKind;

// The surface classes and the helix registered for a test.
class SurfaceFixture : public ::testing::Test {
protected:
  // OdDbSurface goes in before the six classes derived from it, whose descriptors name it as their
  // parent. The members below are constructed before this body runs, so the entity scope and the
  // drawing already exist here.
  SurfaceFixture() {
    OdDbHelix::registerClass();
    OdDbSurface::registerClass();
    OdDbNurbSurface::registerClass();
    OdDbLoftedSurface::registerClass();
    OdDbExtrudedSurface::registerClass();
    OdDbRevolvedSurface::registerClass();
    OdDbPlaneSurface::registerClass();
    OdDbSweptSurface::registerClass();
  }
  // Takes the classes out in the exact reverse of the constructor, so each derived surface class
  // is gone before OdDbSurface. The scope and the drawing are still alive at this point, since
  // members are destroyed after the destructor body.
  ~SurfaceFixture() override {
    OdDbSweptSurface::unregisterClass();
    OdDbPlaneSurface::unregisterClass();
    OdDbRevolvedSurface::unregisterClass();
    OdDbExtrudedSurface::unregisterClass();
    OdDbLoftedSurface::unregisterClass();
    OdDbNurbSurface::unregisterClass();
    OdDbSurface::unregisterClass();
    OdDbHelix::unregisterClass();
  }

  // Declared before the drawing so that it is constructed first and destroyed last; swapping the
  // two would let the drawing outlive the scope.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // Gives a copy filer bound to the fixture's drawing. A test whose result depends on the file
  // format passes its own version; the others get kAC1021.
  OdTestDwgFilerPtr dwgFiler(OdDb::DwgVersion version = OdDb::kAC1021) {
    return OdTestDwgFiler::create(OdDb::kCopyFiler, version, drawing.database);
  }
  // The DXF counterpart of dwgFiler, with the same default version. As there, a test writes, calls
  // rewind and then reads from the same filer.
  OdTestDxfFilerPtr dxfFiler(OdDb::DwgVersion version = OdDb::kAC1021) {
    return OdTestDxfFiler::create(OdDb::kCopyFiler, version, drawing.database);
  }
};

using SurfaceEntity = SurfaceFixture;
using SurfaceCurveRecords = SurfaceFixture;
using NurbSurfaceEntity = SurfaceFixture;
using ProceduralSurfaces = SurfaceFixture;
using AcisWirePolyline = SurfaceFixture;

OdDbLinePtr lineOf(const OdGePoint3d& start, const OdGePoint3d& end) {
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(start);
  line->setEndPoint(end);
  return line;
}

// The groups codes after the last subclass marker of that name (the marker included).
std::vector<int> codesFrom(const std::vector<int>& codes, std::size_t markerIndex) {
  // Copies the tail from markerIndex to the end, with the element at that index included. The
  // caller does the searching; an index equal to the size gives an empty result, and a larger one
  // would be out of range.
  return std::vector<int>(codes.begin() + std::ptrdiff_t(markerIndex), codes.end());
}

// ---------------------------------------------------------------------------------------------
// The base

TEST_F(SurfaceEntity, FamilyClassRowsAndDoubleRegistration) {
  // One expected row per class. The custom flags and the application name are left out because the
  // loop expects the same values from all seven.
  struct Row {
    OdRxClass* descriptor;
    const char16_t* dxfName;
    const char16_t* name;
    OdRxClass* parent;
    int version;
    OdUInt32 proxyFlags;
  };
  const Row rows[] = {
      {OdDbSurface::classDescriptor(), u"SURFACE", u"AcDbSurface", OdDbEntity::classDescriptor(),
       26, 4095},
      {OdDbNurbSurface::classDescriptor(), u"NURBSURFACE", u"AcDbNurbSurface",
       OdDbSurface::classDescriptor(), 29, 0},
      {OdDbLoftedSurface::classDescriptor(), u"LOFTEDSURFACE", u"AcDbLoftedSurface",
       OdDbSurface::classDescriptor(), 26, 4093},
      {OdDbExtrudedSurface::classDescriptor(), u"EXTRUDEDSURFACE", u"AcDbExtrudedSurface",
       OdDbSurface::classDescriptor(), 26, 4093},
      {OdDbRevolvedSurface::classDescriptor(), u"REVOLVEDSURFACE", u"AcDbRevolvedSurface",
       OdDbSurface::classDescriptor(), 26, 4093},
      {OdDbPlaneSurface::classDescriptor(), u"PLANESURFACE", u"AcDbPlaneSurface",
       OdDbSurface::classDescriptor(), 26, 4095},
      {OdDbSweptSurface::classDescriptor(), u"SWEPTSURFACE", u"AcDbSweptSurface",
       OdDbSurface::classDescriptor(), 26, 4093},
  };
  for (const Row& row : rows) {
    // A fatal check, because the lines below dereference the descriptor.
    ASSERT_NE(row.descriptor, nullptr);
    // The loop takes the rows by reference, so the pointer difference is the row's index, and a
    // failure names the row it came from.
    SCOPED_TRACE(int(&row - rows));
    EXPECT_EQ(row.descriptor->dxfClassName(), OdString(row.dxfName));
    EXPECT_EQ(row.descriptor->name(), OdString(row.name));
    EXPECT_EQ(row.descriptor->parentClass(), row.parent);
    // Starts at -1 so that the 0 expected below can only have been written by classVersion.
    int maintenance = -1;
    EXPECT_EQ(row.descriptor->classVersion(&maintenance), row.version);
    EXPECT_EQ(maintenance, 0);
    EXPECT_EQ(row.descriptor->proxyFlags(), row.proxyFlags);
    EXPECT_EQ(row.descriptor->customFlags(), 131u);
    EXPECT_EQ(row.descriptor->applicationName(), OdString(u"ObjectDBX Classes"));
  }
  // The fixture has registered this class already, so a second call must throw. FAIL is reached
  // only when it does not. The refused call must leave the first registration in place, since the
  // fixture's destructor still unregisters the class once.
  try {
    OdDbSurface::registerClass();
    FAIL() << "registered twice";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
  }
}

TEST_F(SurfaceEntity, IsolineCountsAreSixteenBitsAndFiled) {
  const OdDbSurfacePtr surface = OdDbSurface::createObject();
  EXPECT_EQ(surface->uIsolineCount(), 6);
  EXPECT_EQ(surface->vIsolineCount(), 6);
  // The count keeps only the low 16 bits: 70000 - 65536 = 4464. An oversized count is wrapped,
  // neither clamped nor refused.
  surface->setUIsolineCount(70000);
  EXPECT_EQ(surface->uIsolineCount(), 4464);
  // The largest 16-bit value is used for the round trips below, because a reading as a signed
  // 16-bit number would turn it into -1.
  surface->setUIsolineCount(65535);
  surface->setVIsolineCount(3);
  // Surfaces draw their isolines by their own counts.
  const OdDbSurfaceImpl* impl = OdDbSurfaceImpl::getImpl(surface.get());
  EXPECT_EQ(impl->isolineDrawFlags(), 16u);
  EXPECT_EQ(impl->isolineCounts()[0], 65535u);

  const auto dwg = dwgFiler();
  surface->writeDwgFields(dwg.get());
  const std::vector<Kind> kinds = dwg->kinds();
  ASSERT_GE(kinds.size(), 2u);
  // The two counts close the DWG record of a plain surface, each as an unsigned 16-bit value.
  // Everything before them belongs to the base classes and is not checked here.
  EXPECT_EQ(std::vector<Kind>(kinds.end() - 2, kinds.end()),
            (std::vector<Kind>{Kind::UInt16, Kind::UInt16}));
  // The same filer holds what was written; without the rewind the read would start behind the last
  // value.
  dwg->rewind();
  const OdDbSurfacePtr fromDwg = OdDbSurface::createObject();
  ASSERT_EQ(fromDwg->readDwgFields(dwg.get()), eOk);
  EXPECT_EQ(fromDwg->uIsolineCount(), 65535);
  EXPECT_EQ(fromDwg->vIsolineCount(), 3);

  const auto dxf = dxfFiler();
  surface->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  ASSERT_GE(codes.size(), 3u);
  // The surface part of the DXF record is its subclass marker (100) followed by the two counts in
  // 71 and 72, with nothing after them.
  EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (std::vector<int>{100, 71, 72}));
  dxf->rewind();
  const OdDbSurfacePtr fromDxf = OdDbSurface::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
  EXPECT_EQ(fromDxf->uIsolineCount(), 65535);
  EXPECT_EQ(fromDxf->vIsolineCount(), 3);

  // Without the subclass the counts keep their values.
  const auto bare = dxfFiler();
  // The qualified call bypasses the virtual one and writes the entity's fields alone, so the filer
  // holds no surface subclass marker.
  OdDbSurface::createObject()->OdDbEntity::writeDxfFields(bare.get());
  bare->rewind();
  ASSERT_EQ(fromDxf->readDxfFields(bare.get()), eOk);
  // fromDxf still holds the counts of the previous read. Seeing 65535 instead of the initial 6
  // shows that a record without the surface part neither changes nor resets them.
  EXPECT_EQ(fromDxf->uIsolineCount(), 65535);
}

TEST_F(SurfaceEntity, RequestsCheckTheirInputs) {
  const OdDbSurfacePtr surface = OdDbSurface::createObject();
  // A line is refused as the other operand of a boolean operation.
  EXPECT_EQ(surface->booleanWithEntity(0, lineOf(OdGePoint3d(), OdGePoint3d(1, 0, 0))),
            eInvalidInput);
  // A region without a body gives nothing to work with.
  EXPECT_EQ(surface->booleanWithEntity(0, OdDbRegion::createObject()), eInvalidInput);
  // Receives the result surface of booleanRequestA; the request is refused because its region has
  // no body either.
  OdDbSurfacePtr none;
  EXPECT_EQ(surface->booleanRequestA(OdDbRegion::createObject(), none), eInvalidInput);
  EXPECT_EQ(surface->booleanRequestD(OdDbEntityPtr(), 0), eInvalidInput);
  EXPECT_EQ(surface->surfaceRequestA(OdRxObjectPtr()), eInvalidInput);
  // An edge subentity is passed where a face is needed, so the subentity type alone is enough for
  // the refusal.
  EXPECT_EQ(surface->setFaceMaterial(OdDbSubentityId{OdDb::kEdgeSubentType, 1}, OdDbObjectId()),
            eInvalidInput);
}

TEST_F(SurfaceEntity, AcisStreamsAndPlaneSurfaceRegions) {
  const Bytes sat = bytesOf(satText(700));
  const OdDbRegionPtr region = OdDbRegion::createObject();
  // The body is put straight into the region's implementation, so no modeler operation is needed
  // to get a region with known bytes.
  OdDbModelerGeometryImpl::getImpl(region.get())->m_pBody = rawBody(sat);

  // No body: nothing written, 0.
  const OdStreamBufPtr empty = OdMemoryStream::createWithPageSize(1024);
  // An entity without a body is no error for this function: it returns eOk and leaves the stream
  // empty, while the boolean requests above answer eInvalidInput to a region without one.
  EXPECT_EQ(oddbModelerEntityAcisOut(OdDbPlaneSurface::createObject().get(), empty.get(), 0), eOk);
  EXPECT_EQ(empty->length(), 0u);

  const OdDbPlaneSurfacePtr plane = OdDbPlaneSurface::createObject();
  ASSERT_EQ(plane->createFromRegion(region.get()), eOk);
  const OdModelerGeometryPtr body = plane->modelerGeometry();
  ASSERT_FALSE(body.isNull());
  // The plane surface must hand out exactly the bytes that were put into the region, so creating
  // it neither rebuilds nor reformats the body.
  EXPECT_EQ(outOf(body.get(), 0), sat);

  OdRxObjectPtrArray pieces;
  // Exploding is the way back: one region that carries the same bytes as the region the surface
  // was made from.
  ASSERT_EQ(plane->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 1u);
  const OdDbRegionPtr piece = OdDbRegion::cast(pieces[0].get());
  ASSERT_FALSE(piece.isNull());
  EXPECT_EQ(outOf(piece->modelerGeometry().get(), 0), sat);
}

// ---------------------------------------------------------------------------------------------
// Source-curve records

// A lightweight polyline with bulges and widths, closed, above the XY plane.
OdDbPolylinePtr samplePolyline(OdUInt32 vertices, bool decorated) {
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  for (OdUInt32 i = 0; i < vertices; ++i)
    polyline->addVertexAt(i, OdGePoint2d(i, i % 2));
  // Bulge, widths, elevation and closure are optional parts of the record. Index 1 is addressed
  // here, so a decorated polyline needs at least two vertices. A plain one leaves all of these
  // parts out, which the field block test relies on.
  if (decorated) {
    polyline->setBulgeAt(1, 0.5);
    polyline->setWidthsAt(0, 0.25, 0.75);
    polyline->setElevation(2.0);
    polyline->setClosed(true);
  }
  return polyline;
}

// The entity's DWG fields (a copy-filer write) as kinds, integers and reals, to compare entities.
std::vector<std::vector<double>> fieldsOf(const OdDbEntity* entity, OdDbDatabase* database) {
  // The version is fixed, not taken from the caller, so two entities are compared in the same
  // format whichever filer they came through.
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1024, database);
  entity->writeDwgFields(filer.get());
  std::vector<std::vector<double>> fields;
  // Flattens each value to five doubles: its kind, its integer and its three reals. Comparing the
  // vectors is then exact, without a tolerance, and covers the order and number of values too.
  // Byte contents are not part of the comparison.
  for (const OdTestFilerValue& value : filer->values())
    fields.push_back({double(value.kind), double(value.integer), value.reals[0], value.reals[1],
                      value.reals[2]});
  return fields;
}

TEST_F(SurfaceCurveRecords, EveryCurveKindRoundTripsInDwgAndDxf) {
  const OdDbArcPtr arc = OdDbArc::createObject();
  arc->setCenter(OdGePoint3d(1, 2, 3));
  arc->setRadius(4);
  arc->setStartAngle(0.5);
  arc->setEndAngle(2.5);
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(-1, 0, 5));
  circle->setRadius(2);
  circle->setNormal(OdGeVector3d(0, 1, 0));
  const OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
  ellipse->set(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, OdGeVector3d(3, 0, 0), 0.5, 0.25, 3.0);
  const OdDbSplinePtr spline = OdDbSpline::createObject();
  OdGePoint3dArray fit;
  fit.append(OdGePoint3d(0, 0, 0));
  fit.append(OdGePoint3d(1, 2, 0));
  fit.append(OdGePoint3d(3, 1, 1));
  spline->setFitData(fit, 3, 1e-10, OdGeVector3d(), OdGeVector3d());
  const OdDbHelixPtr helix = OdDbHelix::createObject();
  // The helix parameters are set directly in the implementation, and these are the two values
  // looked for after the DWG round trip.
  OdDbHelixImpl::getImpl(helix.get())->m_turns = 2.5;
  OdDbHelixImpl::getImpl(helix.get())->m_endRadius = 3.0;

  struct Case {
    OdDbEntityPtr entity;
    OdInt32 code;
  };
  // Pairs each entity with the type code its record must carry. Code 77 stands twice, once for a
  // polyline with all optional parts and once for one without, because the two take different
  // paths through the field block.
  const Case cases[] = {
      {arc, 17},
      {circle, 18},
      {lineOf(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6)), 19},
      {ellipse, 35},
      {spline, 36},
      {samplePolyline(4, true), 77},
      {samplePolyline(3, false), 77},
      {helix, 501},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(oddbSurfaceCurveTypeCode(c.entity.get()), c.code);
    // DWG at the 2010 format.
    OdBinaryData bits;
    // The lambda writes one record, and the filer that comes back reads it. The buffer is declared
    // inside the loop, so each case starts with an empty one.
    const auto dwg = written(OdDb::kFileFiler, OdDb::kAC1024, bits, [&](OdDbDwgFiler* filer) {
      oddbSurfaceCurveDwgOut(filer, c.entity.get());
    });
    OdDbEntityPtr fromDwg;
    oddbSurfaceCurveDwgIn(dwg.get(), fromDwg);
    ASSERT_FALSE(fromDwg.isNull());
    // Checks that the type code led to the same class before the fields are compared.
    EXPECT_EQ(fromDwg->getRxClass(), c.entity->getRxClass());
    if (c.code == 501) {
      // The helix's own fields only: its parameters, no spline.
      EXPECT_EQ(OdDbHelix::cast(fromDwg.get())->turns(), 2.5);
      EXPECT_EQ(OdDbHelix::cast(fromDwg.get())->endRadius(), 3.0);
    } else {
      EXPECT_EQ(fieldsOf(fromDwg.get(), drawing.database),
                fieldsOf(c.entity.get(), drawing.database));
    }
    // DXF: the type group, the size group and the 310 bytes.
    const auto dxf = dxfFiler(OdDb::kAC1024);
    // The caller chooses the group numbers: 91 carries the type code and 90 the size. The function
    // takes them as arguments so that one entity can file several curves under different type
    // groups.
    oddbSurfaceCurveDxfOut(dxf.get(), 91, c.entity.get(), 90);
    const std::vector<int> codes = dxf->groupCodes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], 91);
    EXPECT_EQ(codes[1], 90);
    dxf->rewind();
    // The type group is consumed here, by the caller. oddbSurfaceCurveDxfIn gets the code as a
    // value and starts at the size group, whose number is its last argument.
    ASSERT_EQ(dxf->nextItem(), 91);
    OdDbEntityPtr fromDxf;
    ASSERT_EQ(oddbSurfaceCurveDxfIn(dxf.get(), dxf->readInt32(), fromDxf, 90), eOk);
    ASSERT_FALSE(fromDxf.isNull());
    // The helix is checked only for being read at all: its record leaves out the spline part,
    // which a field comparison would include.
    if (c.code != 501)
      EXPECT_EQ(fieldsOf(fromDxf.get(), drawing.database),
                fieldsOf(c.entity.get(), drawing.database));
  }
}

TEST_F(SurfaceCurveRecords, FieldBlocksArePaddedAndChunked) {
  // Three plain vertices: neither the bulge nor the width flag, no such counts or values.
  OdBinaryData bytes;
  OdUInt32 bits = 0;
  oddbSurfaceCurveFieldsOut(bytes, bits, samplePolyline(3, false).get(), 77, OdDb::kAC1024);
  // The bit count covers the padded block, not just the fields, so it is the byte length times 8.
  EXPECT_EQ(bits, bytes.length() * 8);
  // The padding brings the block to an even number of bytes.
  EXPECT_EQ(bytes.length() % 2, 0u);
  OdStaticRxObject<OdDwgSurfaceStream> stream;
  stream.openForRead(&bytes);
  const OdInt16 flags = stream.readInt16();
  EXPECT_EQ(flags & (16 | 32), 0);
  // The vertex count comes directly after the flags, because a plain polyline files none of the
  // optional values that could stand between them.
  EXPECT_EQ(stream.readInt32(), 3);
  // The rest: six raw doubles and the padding, every padding byte 0xCC.
  const OdUInt32 used = (stream.position() + 6 * 64 + 7) / 8;
  ASSERT_LE(used, bytes.length());
  for (OdUInt32 i = used; i < bytes.length(); ++i)
    EXPECT_EQ(bytes[i], 0xCC) << i;

  // A long block goes in 310 groups of 127 bytes and the rest.
  const OdDbPolylinePtr longOne = samplePolyline(20, false);
  // The buffer and the bit count are used again. The chunk arithmetic below needs them to describe
  // this block alone, so the call has to replace the earlier contents.
  oddbSurfaceCurveFieldsOut(bytes, bits, longOne.get(), 77, OdDb::kAC1024);
  const auto dxf = dxfFiler();
  // The type and the size may share one group number; here both are 90 and are told apart by their
  // order alone.
  oddbSurfaceCurveDxfOut(dxf.get(), 90, longOne.get(), 90);
  const std::vector<OdTestFilerValue>& items = dxf->items();
  // Two items for the type and the size, then the byte length divided by 127 and rounded up. A
  // block of 326 bytes would take (326 + 126) / 127 = 3 chunks.
  ASSERT_EQ(items.size(), 2 + (bytes.length() + 126) / 127);
  EXPECT_EQ(items[1].integer, OdInt64(bits));
  for (std::size_t i = 2; i < items.size(); ++i) {
    EXPECT_EQ(items[i].groupCode, 310);
    // Each chunk but the last is full. The last holds what the i - 2 chunks before it left over:
    // for 326 bytes and i = 4, 326 - 254 = 72.
    const std::size_t expected = i + 1 < items.size() ? 127 : bytes.length() - 127 * (i - 2);
    EXPECT_EQ(items[i].bytes.size(), expected);
  }
}

TEST_F(SurfaceCurveRecords, DamagedRecordsAreErrors) {
  // A negative size, and one beyond the data: the read error before anything is allocated.
  for (const OdInt32 size : {-8, 1 << 30}) {
    SCOPED_TRACE(size);
    OdBinaryData bits;
    const auto filer = written(OdDb::kFileFiler, OdDb::kAC1024, bits, [&](OdDbDwgFiler* out) {
      // Code 19 is a valid type, a line, so the record can be refused only for its size. No field
      // data follows the two integers.
      out->writeInt32(19);
      out->writeInt32(size);
    });
    OdDbEntityPtr entity;
    try {
      oddbSurfaceCurveDwgIn(filer.get(), entity);
      FAIL() << "read";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eObjectImproperlyRead);
    }
  }
  // A field block without its size group.
  const auto dxf = dxfFiler();
  // The writer puts a group 91 where the reader is told to expect the size in 90. In DXF the
  // failure comes back as a result, while the DWG reader above throws.
  dxf->writeInt32(91, 7);
  dxf->rewind();
  OdDbEntityPtr entity;
  EXPECT_EQ(oddbSurfaceCurveDxfIn(dxf.get(), 19, entity, 90), eBadDxfSequence);
  EXPECT_TRUE(entity.isNull());
  // Codes: 0 is no entity; creating one for 0 or an unknown code fails.
  OdBinaryData bits;
  // A null curve is written as a record of its own, so an absent optional curve can still be
  // filed.
  const auto zero = written(OdDb::kFileFiler, OdDb::kAC1024, bits,
                            [&](OdDbDwgFiler* out) { oddbSurfaceCurveDwgOut(out, nullptr); });
  // The variable holds a line beforehand, so finding it null afterwards shows that the reader
  // cleared it, not merely that it left it alone.
  entity = OdDbLine::createObject();
  oddbSurfaceCurveDwgIn(zero.get(), entity);
  EXPECT_TRUE(entity.isNull());
  // The reader accepts code 0 as no entity, as just seen, but the creating function has nothing to
  // create for it and calls it invalid input. An unknown code such as 600 is reported as damage to
  // the file instead.
  for (const auto& [code, result] : {std::pair{0, eInvalidInput}, {600, eDwgFileNeedsRecovery}}) {
    try {
      oddbSurfaceCurveCreate(code);
      FAIL() << code;
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), result);
    }
  }
}

TEST_F(SurfaceCurveRecords, PreparedCurves) {
  // A simple 2D polyline becomes a lightweight one.
  const OdDb2dPolylinePtr simple = OdDb2dPolyline::createObject();
  // Three corners with no curve fit, the plain case that a lightweight polyline can hold.
  for (const OdGePoint3d& point :
       {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 1, 0)}) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    vertex->setPosition(point);
    simple->appendVertex(vertex.get());
  }
  const OdDbPolylinePtr light = OdDbPolyline::cast(oddbPrepareSurfaceCurve(simple.get()).get());
  ASSERT_FALSE(light.isNull());
  EXPECT_EQ(light->numVerts(), 3u);

  // A quadratic spline-fit one: a clamped spline through its control vertices.
  const OdDb2dPolylinePtr fitted = OdDb2dPolyline::createObject();
  fitted->setPolyType(OdDb::k2dQuadSplinePoly);
  for (int i = 0; i < 5; ++i) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    vertex->setPosition(OdGePoint3d(i, i % 2, 0));
    // The flags are set directly in the implementation. All five vertices have to count as control
    // vertices for the spline below to get five control points.
    OdDb2dVertexImpl::getImpl(vertex.get())->m_vertexFlags = 0x18;
    fitted->appendVertex(vertex.get());
  }
  const OdDbSplinePtr spline = OdDbSpline::cast(oddbPrepareSurfaceCurve(fitted.get()).get());
  ASSERT_FALSE(spline.isNull());
  // The degree follows from the polyline type: quadratic gives 2.
  EXPECT_EQ(spline->degree(), 2);
  EXPECT_EQ(spline->numControlPoints(), 5);
  int degree = 0;
  bool rational = true, closed = true, periodic = true;
  OdGePoint3dArray points;
  OdGeKnotVector knots;
  OdGeDoubleArray weights;
  double tolerance = 0.0;
  spline->getNurbsData(degree, rational, closed, periodic, points, knots, weights, tolerance);
  std::vector<double> knotValues;
  for (int i = 0; i < knots.length(); ++i)
    knotValues.push_back(knots[i]);
  // Five control points of degree 2 need 5 + 2 + 1 = 8 knots. Each end value is repeated degree +
  // 1 = 3 times, which clamps the spline to its first and last control point, and 1 and 2 separate
  // the three spans.
  EXPECT_EQ(knotValues, (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));

  // Anything else is kept as it is.
  const OdDbLinePtr line = lineOf(OdGePoint3d(), OdGePoint3d(1, 0, 0));
  // The pointers are compared, so the very same object must come back, not a copy of it.
  EXPECT_EQ(oddbPrepareSurfaceCurve(line.get()).get(), line.get());
  // Null is accepted and gives null, so a caller may pass an optional curve without testing it
  // first.
  EXPECT_TRUE(oddbPrepareSurfaceCurve(nullptr).isNull());
}

// ---------------------------------------------------------------------------------------------
// NURB surfaces

TEST_F(NurbSurfaceEntity, OwnFieldsFromTheTwentyThirteenFormat) {
  const OdDbNurbSurfacePtr surface = OdDbNurbSurface::createObject();
  // The fields are set through the implementation. Each differs from what a fresh surface is
  // expected to read back for the older format below.
  OdDbNurbSurfaceImpl* impl = OdDbNurbSurfaceImpl::getImpl(surface.get());
  impl->m_flag = true;
  impl->m_value = 7;
  // Each vector gets its own values, (0,1,2) up to (3,4,5), so a swapped or repeated vector would
  // be noticed.
  for (int i = 0; i < 4; ++i)
    impl->m_vectors[i] = OdGeVector3d(i, i + 1, i + 2);

  for (const OdDb::DwgVersion version : {OdDb::kAC1024, OdDb::kAC1027}) {
    SCOPED_TRACE(int(version));
    // The NURB part is filed for kAC1027 and left out for kAC1024. Every expectation in the loop
    // is written in terms of this flag.
    const bool filed = version == OdDb::kAC1027;
    const auto dwg = dwgFiler(version);
    surface->writeDwgFields(dwg.get());
    const std::vector<Kind> kinds = dwg->kinds();
    const std::vector<Kind> own = {Kind::Int16,    Kind::Bool,     Kind::Vector3d,
                                   Kind::Vector3d, Kind::Vector3d, Kind::Vector3d};
    // The comparison yields a bool that must equal filed, so one line checks both that the fields
    // are there in the newer format and that they are not in the older one.
    EXPECT_EQ(std::vector<Kind>(kinds.end() - 6, kinds.end()) == own, filed);
    dwg->rewind();
    const OdDbNurbSurfacePtr fromDwg = OdDbNurbSurface::createObject();
    ASSERT_EQ(fromDwg->readDwgFields(dwg.get()), eOk);
    const OdDbNurbSurfaceImpl* read = OdDbNurbSurfaceImpl::getImpl(fromDwg.get());
    // For the older format the reader must leave the initial values (false, 0 and zero vectors)
    // and must not look for fields that were never written.
    EXPECT_EQ(read->m_flag, filed);
    EXPECT_EQ(read->m_value, filed ? 7 : 0);
    EXPECT_EQ(read->m_vectors[3], filed ? OdGeVector3d(3, 4, 5) : OdGeVector3d(0, 0, 0));

    const auto dxf = dxfFiler(version);
    surface->writeDxfFields(dxf.get());
    const std::vector<int> codes = dxf->groupCodes();
    // The first three codes are the surface's own part, the rest the NURB part after its marker.
    // The order differs from DWG: here the bool (290) comes before the integer (170).
    const std::vector<int> ownCodes = {100, 71, 72, 100, 290, 170, 10, 11, 12, 13};
    // In the older format the record ends with the surface's second count, so not even the NURB
    // subclass marker is written.
    if (filed)
      EXPECT_EQ(std::vector<int>(codes.end() - 10, codes.end()), ownCodes);
    else
      EXPECT_EQ(codes.back(), 72);
    dxf->rewind();
    const OdDbNurbSurfacePtr fromDxf = OdDbNurbSurface::createObject();
    ASSERT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
    EXPECT_EQ(OdDbNurbSurfaceImpl::getImpl(fromDxf.get())->m_vectors[1],
              filed ? OdGeVector3d(1, 2, 3) : OdGeVector3d(0, 0, 0));
  }
}

// A save below the 2013 format puts a plain surface with the round-trip xrecord in the NURB
// surface's place; loading it brings the NURB surface back under the same id.
TEST_F(NurbSurfaceEntity, OlderReleasesGetAPlainSurfaceAndLoadingRestoresIt) {
  const OdDbNurbSurfacePtr nurb = OdDbNurbSurface::createObject();
  const OdDbObjectId id = drawing.database->addObject(nurb.get());
  OdDbModelerGeometryImpl::getImpl(nurb.get())->m_pBody = rawBody(bytesOf(satText(700)));
  nurb->setUIsolineCount(9);
  OdDbNurbSurfaceImpl::getImpl(nurb.get())->m_checksum = u"sum";
  // The conversion is called directly, without saving a file. It replaces the object under the id,
  // so from here on the surface has to be reached through the id and not through nurb.
  OdDbObjectImpl::getImpl(nurb.get())->decomposeForSave(nurb.get(), OdDb::kDwg, OdDb::kAC1024);

  const OdDbSurfacePtr plain = OdDbSurface::cast(id.openObjectOrNull(OdDb::kForWrite).get());
  ASSERT_FALSE(plain.isNull());
  // The cast to OdDbSurface above would also succeed for a NURB surface; this one proves that the
  // object was really exchanged.
  EXPECT_TRUE(OdDbNurbSurface::cast(plain.get()).isNull());
  // What a plain surface can hold itself, the isoline counts and the body, is carried over
  // directly.
  EXPECT_EQ(plain->uIsolineCount(), 9);
  EXPECT_EQ(outOf(plain->modelerGeometry().get(), 0), bytesOf(satText(700)));
  const OdDbXrecordPtr xrecord = plain->openOrCreateExtensionXrecord(u"ACAD_XREC_ROUNDTRIP", false);
  ASSERT_FALSE(xrecord.isNull());
  OdResult status = eOk;
  std::vector<int> codes;
  // Walks the chain for its group codes only. The values are checked indirectly, through the
  // surface restored further down.
  for (OdResBufPtr item = xrecord->getResBufChain(drawing.database, &status); !item.isNull();
       item = item->next())
    codes.push_back(item->groupCode());
  // Three sections, each opened by a 102 group: 90 with 310, then 90, then 1.
  EXPECT_EQ(codes, (std::vector<int>{102, 90, 310, 102, 90, 102, 1}));
  // Gives up write access before the conversion below, which needs the record's data; an object
  // still open for writing can refuse to be opened again.
  xrecord->downgradeToRead();

  // The version passed is the one the surface was decomposed for, as it would be when loading such
  // a file.
  OdDbObjectImpl::getImpl(plain.get())
      ->composeForLoad(plain.get(), OdDb::kDwg, OdDb::kAC1024, nullptr);
  // The same id now opens a NURB surface again, so references to it hold through both conversions.
  const OdDbNurbSurfacePtr back = OdDbNurbSurface::cast(id.openObjectOrNull().get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->uIsolineCount(), 9);
  const OdDbNurbSurfaceImpl* impl = OdDbNurbSurfaceImpl::getImpl(back.get());
  EXPECT_TRUE(impl->m_decomposed);
  // The test assigned only the checksum text, never this flag, so it is set by the restoring.
  EXPECT_TRUE(impl->m_hasChecksum);
  EXPECT_EQ(impl->m_checksum, OdString(u"sum"));
}

// ---------------------------------------------------------------------------------------------
// Procedural surfaces

TEST_F(ProceduralSurfaces, LoftedSurfaceFilesItsSectionRecords) {
  OdDbEntityPtrArray sections;
  // Three parallel lines at z = 0, 1 and 2. The height tells them apart, so their order can be
  // checked after reading.
  for (int i = 0; i < 3; ++i)
    sections.append(lineOf(OdGePoint3d(0, 0, i), OdGePoint3d(1, 0, i)));
  const OdDbLoftedSurfacePtr loft = OdDbLoftedSurface::createObject();
  // A stream with no body to read it: the inputs are kept, nothing read.
  const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(1024);
  // An empty guide array and a null path are valid: a loft needs neither.
  ASSERT_EQ(loft->createFromSections(sections, OdDbEntityPtrArray(), nullptr, OdDbLoftParams(),
                                     stream.get()),
            eOk);
  ASSERT_EQ(loft->crossSections().length(), 3u);

  const auto dwg = dwgFiler();
  loft->writeDwgFields(dwg.get());
  // After the transform: counts 3 and 0, no path.
  const std::vector<OdTestFilerValue>& values = dwg->values();
  // Looks for the first Int32 that holds 3, which is the number of sections; the iterator
  // therefore stands on that count, not on the transform. The guide count and the bool for the
  // path are the two values after it.
  const auto transform = std::find_if(values.begin(), values.end(), [](const OdTestFilerValue& v) {
    return v.kind == Kind::Int32 && v.integer == 3;
  });
  ASSERT_NE(transform, values.end());
  EXPECT_EQ((transform + 1)->integer, 0);
  EXPECT_EQ((transform + 2)->kind, Kind::Bool);
  EXPECT_EQ((transform + 2)->integer, 0);
  dwg->rewind();
  const OdDbLoftedSurfacePtr fromDwg = OdDbLoftedSurface::createObject();
  ASSERT_EQ(fromDwg->readDwgFields(dwg.get()), eOk);
  ASSERT_EQ(fromDwg->crossSections().length(), 3u);
  // The third section must be the one at z = 2, so the sections come back in the order they were
  // given.
  EXPECT_EQ(OdDbLine::cast(fromDwg->crossSections()[2].get())->startPoint(), OdGePoint3d(0, 0, 2));
  EXPECT_TRUE(fromDwg->guides().isEmpty());
  EXPECT_TRUE(fromDwg->path().isNull());

  const auto dxf = dxfFiler();
  loft->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  // The first 40 group opens the transform, so the tail taken from here starts at its first value.
  const auto marker = std::find(codes.begin(), codes.end(), 40) - codes.begin();
  const std::vector<int> own = codesFrom(codes, std::size_t(marker));
  // A 4 x 4 matrix, one group for each element. No other 40 group may follow it here.
  EXPECT_EQ(std::count(own.begin(), own.end(), 40), 16);
  // With neither guides nor a path, groups 91 and 92 are left out altogether; no zero is written
  // for them.
  EXPECT_EQ(std::count(own.begin(), own.end(), 91), 0);
  EXPECT_EQ(std::count(own.begin(), own.end(), 92), 0);
  dxf->rewind();
  const OdDbLoftedSurfacePtr fromDxf = OdDbLoftedSurface::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
  EXPECT_EQ(fromDxf->crossSections().length(), 3u);
  EXPECT_TRUE(fromDxf->guides().isEmpty());

  // A transform cut short is a bad sequence.
  const auto cut = dxfFiler();
  // The qualified call writes a complete surface part. The loft part is then made by hand: its
  // marker, one of the sixteen matrix values, and a 70 group where the second 40 is due.
  OdDbSurface::createObject()->OdDbSurface::writeDxfFields(cut.get());
  cut->writeSubclassMarker(u"AcDbLoftedSurface");
  cut->writeDouble(40, 1.0);
  cut->writeInt16(70, 1);
  cut->rewind();
  EXPECT_EQ(OdDbLoftedSurface::createObject()->readDxfFields(cut.get()), eBadDxfSequence);
}

TEST_F(ProceduralSurfaces, TransformsMoveTheCreationData) {
  const OdDbExtrudedSurfacePtr extruded = OdDbExtrudedSurface::createObject();
  const OdStreamBufPtr body = streamOf(bytesOf(satText(700)));
  // The stream supplies the finished body, so the creation does not depend on a modeler that can
  // build one.
  ASSERT_EQ(extruded->createFromProfile(lineOf(OdGePoint3d(), OdGePoint3d(1, 0, 0)),
                                        OdGeVector3d(0, 0, 5), OdDbSweepParams(), body.get()),
            eOk);
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(10, 20, 30));
  ASSERT_EQ(extruded->transformBy(move), eOk);
  // The profile is moved along with the body: its start goes from the origin to (10,20,30).
  EXPECT_EQ(OdDbLine::cast(extruded->profile().get())->startPoint(), OdGePoint3d(10, 20, 30));
  // The direction is a vector, so a translation leaves it as it was.
  EXPECT_EQ(extruded->direction(), OdGeVector3d(0, 0, 5));
  // Besides moving its inputs, the surface records the movement in its own transform.
  EXPECT_EQ(extruded->transform().getTranslation(), OdGeVector3d(10, 20, 30));

  const OdDbRevolvedSurfacePtr revolved = OdDbRevolvedSurface::createObject();
  OdDbRevolveParams settings;
  settings.draftAngle = 0.5;
  ASSERT_EQ(revolved->createFromProfile(lineOf(OdGePoint3d(1, 0, 0), OdGePoint3d(1, 0, 1)),
                                        OdGePoint3d(), OdGeVector3d::kZAxis, 3.0, 0.5, settings,
                                        streamOf(bytesOf(satText(700))).get()),
            eOk);
  // Although the draft angle is 0.5, both distances remain 0 for a surface whose body came from a
  // stream.
  EXPECT_EQ(revolved->startDraftDistance(), 0.0);
  EXPECT_EQ(revolved->endDraftDistance(), 0.0);
  // A quarter turn about X takes the Z axis (0,0,1) to (0,-1,0). The checks use isEqualTo because
  // the cosine of this angle is not exactly 0 in double precision.
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(1.5707963267948966, OdGeVector3d::kXAxis);
  ASSERT_EQ(revolved->transformBy(turn), eOk);
  EXPECT_TRUE(revolved->axisDirection().isEqualTo(OdGeVector3d(0, -1, 0)));
  EXPECT_TRUE(revolved->transform().isEqualTo(turn));

  // No profile, or an axis of no length: invalid input before anything else.
  for (const bool noProfile : {true, false}) {
    try {
      // Exactly one argument is bad in each pass: a null profile with a good axis, then a good
      // profile with a zero axis. No stream is given, so the refusal must come before any modeler
      // work. The temporary line lives until the call ends, which keeps its raw pointer valid.
      revolved->createFromProfile(
          noProfile ? nullptr : lineOf(OdGePoint3d(), OdGePoint3d(1, 0, 0)).get(), OdGePoint3d(),
          noProfile ? OdGeVector3d::kZAxis : OdGeVector3d(), 1.0, 0.0, settings);
      FAIL() << noProfile;
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
  }
  // Without a stream the modeler builds the body; this one cannot, and nothing is kept.
  const OdDbSweptSurfacePtr swept = OdDbSweptSurface::createObject();
  // This failure is returned, not thrown, unlike the invalid input above.
  EXPECT_NE(swept->createFromProfile(lineOf(OdGePoint3d(), OdGePoint3d(1, 0, 0)),
                                     lineOf(OdGePoint3d(), OdGePoint3d(0, 0, 1)),
                                     OdDbSweepParams()),
            eOk);
  EXPECT_TRUE(swept->profile().isNull());
}

TEST_F(ProceduralSurfaces, EveryKindRoundTripsItsCreationData) {
  const OdDbSweptSurfacePtr swept = OdDbSweptSurface::createObject();
  OdDbSweepParams sweep;
  sweep.twistAngle = 0.75;
  ASSERT_EQ(swept->createFromProfile(samplePolyline(4, true),
                                     lineOf(OdGePoint3d(), OdGePoint3d(0, 0, 9)), sweep,
                                     streamOf(bytesOf(satText(700))).get()),
            eOk);
  // Scaling after the creation gives the surface a transform that is not the identity and doubles
  // the path, so its end is expected at z = 18 instead of 9.
  swept->transformBy(OdGeMatrix3d::scaling(2.0));
  const OdDbRevolvedSurfacePtr revolved = OdDbRevolvedSurface::createObject();
  ASSERT_EQ(revolved->createFromProfile(lineOf(OdGePoint3d(1, 0, 0), OdGePoint3d(1, 0, 1)),
                                        OdGePoint3d(1, 2, 3), OdGeVector3d::kYAxis, 3.0, 0.5,
                                        OdDbRevolveParams(), streamOf(bytesOf(satText(700))).get()),
            eOk);

  // One comparison per class, in the same order as the surfaces array below; the shared index is
  // what makes the static casts valid.
  const std::function<void(const OdDbEntity*, const OdDbEntity*)> same[] = {
      [](const OdDbEntity* a, const OdDbEntity* b) {
        const auto* x = static_cast<const OdDbSweptSurface*>(a);
        const auto* y = static_cast<const OdDbSweptSurface*>(b);
        EXPECT_EQ(x->profileTransform(), y->profileTransform());
        EXPECT_EQ(x->pathTransform(), y->pathTransform());
        EXPECT_EQ(x->sweepParams().twistAngle, y->sweepParams().twistAngle);
        // A bulge is a ratio, so scaling the polyline by 2 leaves it at 0.5.
        EXPECT_EQ(OdDbPolyline::cast(y->profile().get())->getBulgeAt(1), 0.5);
        EXPECT_EQ(OdDbLine::cast(y->path().get())->endPoint(), OdGePoint3d(0, 0, 18));
      },
      [](const OdDbEntity* a, const OdDbEntity* b) {
        const auto* x = static_cast<const OdDbRevolvedSurface*>(a);
        const auto* y = static_cast<const OdDbRevolvedSurface*>(b);
        EXPECT_EQ(x->axisPoint(), y->axisPoint());
        EXPECT_EQ(x->axisDirection(), y->axisDirection());
        EXPECT_EQ(x->revolveAngle(), y->revolveAngle());
        EXPECT_EQ(x->startAngle(), y->startAngle());
        EXPECT_EQ(OdDbLine::cast(y->profile().get())->endPoint(), OdGePoint3d(1, 0, 1));
      }};
  const OdDbEntityPtr surfaces[] = {swept, revolved};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto dwg = dwgFiler();
    surfaces[i]->writeDwgFields(dwg.get());
    dwg->rewind();
    // Creates an empty object of the same class through its descriptor, so the loop needs no
    // knowledge of the concrete type.
    const OdDbEntityPtr fromDwg = OdDbEntity::cast(surfaces[i]->getRxClass()->createInstance());
    ASSERT_EQ(fromDwg->readDwgFields(dwg.get()), eOk);
    same[i](surfaces[i], fromDwg);
    const auto dxf = dxfFiler();
    surfaces[i]->writeDxfFields(dxf.get());
    dxf->rewind();
    const OdDbEntityPtr fromDxf = OdDbEntity::cast(surfaces[i]->getRxClass()->createInstance());
    ASSERT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
    same[i](surfaces[i], fromDxf);
  }
}

TEST_F(ProceduralSurfaces, SavedByObjectVersionMarksTwentyZeroFourFiles) {
  const OdDbExtrudedSurfacePtr extruded = OdDbExtrudedSurface::createObject();
  // The surface joins the drawing's database before its extended data is used.
  drawing.database->addObject(extruded.get());
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(extruded.get());
  // Fetches the extended data anew on each call, since the conversions below change it. An entity
  // without such data counts as unmarked, and the short circuit keeps the search from running on a
  // null chain.
  const auto marked = [&] {
    const OdResBufPtr data = extruded->getXData(u"ACAD");
    OdResBufPtr found;
    OdResBufPtr previous;
    return !data.isNull() && OdResBuf::findCodeWithString(
                                 data.get(), 1000, u"AcDbSavedByObjectVersion", found, previous);
  };
  // The steps build on each other, all on one object: kAC1021 must add no mark, kAC1018 adds it,
  // and loading from kAC1018 takes it away again.
  impl->decomposeForSave(extruded.get(), OdDb::kDwg, OdDb::kAC1021);
  EXPECT_FALSE(marked());
  impl->decomposeForSave(extruded.get(), OdDb::kDwg, OdDb::kAC1018);
  EXPECT_TRUE(marked());
  impl->composeForLoad(extruded.get(), OdDb::kDwg, OdDb::kAC1018, nullptr);
  EXPECT_FALSE(marked());
}

// ---------------------------------------------------------------------------------------------
// 3D polylines as ACIS wire bodies

// A 3D polyline through the points, its vertices of the type; smooth type 6 (cubic) or 5
// (quadratic) makes it spline-fit.
OdDb3dPolylinePtr polyline3d(const std::vector<OdGePoint3d>& points, OdInt32 vertexType = 0,
                             OdUInt16 smoothType = 0) {
  const OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
  for (const OdGePoint3d& point : points) {
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
    vertex->setPosition(point);
    vertex->setVertexType(vertexType);
    polyline->appendVertex(vertex.get());
  }
  // A smooth type of 0 leaves the polyline simple. Otherwise the spline-fit flag is added to the
  // flags already there, and the type is set directly in the implementation.
  if (smoothType) {
    OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(polyline.get());
    impl->m_polyFlags |= OdPolylineBaseImpl::kSplineFit;
    impl->m_smoothType = smoothType;
  }
  return polyline;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Each line ends at a newline, and text after the last newline is dropped: \"a\", newline, \"b\"
  // gives only \"a\". Empty lines are kept. The body moves from forward before the loop searches
  // again, so each search starts behind the newline just found.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  return lines;
}

TEST_F(AcisWirePolyline, SatTextsOfSimpleAndSplineFitPolylines) {
  // A closed square: the first corner again at the end, 26 records, five points.
  const OdDb3dPolylinePtr square = polyline3d(
      {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 0)});
  square->makeClosed();
  const std::string squareSat = oddbSatFromPolyline3d(square.get());
  const std::vector<std::string> lines = linesOf(squareSat);
  ASSERT_GT(lines.size(), 8u);
  EXPECT_EQ(lines[0], "400 26 1 0 ");
  // The spaces around the word keep longer words that contain it from being counted. Four corners
  // and the repeated first one make five.
  EXPECT_EQ(std::count_if(
                lines.begin(), lines.end(),
                [](const std::string& line) { return line.find(" point ") != std::string::npos; }),
            5);
  // In this text a record's number is its line index less 3, so lines[6] holds record -3 and
  // lines[10] record -7.
  EXPECT_EQ(lines[6], "-3 wire $-1 $-1 $7 $2 $-1 out #");
  EXPECT_EQ(lines[7], "-4 point $-1 0.00000000000000000 0.00000000000000000 0.00000000000000000 #");
  // The first coedge refers to itself as previous, the last one as next.
  EXPECT_EQ(lines[10], "-7 coedge $-1 $12 $7 $-1 $6 forward $3 $-1 #");
  EXPECT_EQ(lines.back(), "End-of-ACIS-data #");
  const OdModelerGeometryPtr body = OdModelerGeometryOnDemand::createForOwner(nullptr);
  ASSERT_EQ(oddbAcisFromPolyline3d(square.get(), body.get()), eOk);
  // The body must hold the text byte for byte, so both functions give the same result for the same
  // polyline.
  EXPECT_EQ(outOf(body.get(), 0), bytesOf(squareSat));

  // A cubic spline-fit polyline of six control vertices.
  std::vector<OdGePoint3d> controls;
  for (int i = 0; i < 6; ++i)
    controls.push_back(OdGePoint3d(i, i % 2, 0));
  // The vertices are given type 1 and the polyline smooth type 6, the cubic case.
  const std::string splineSat = oddbSatFromPolyline3d(polyline3d(controls, 1, 6).get());
  const std::vector<std::string> splineLines = linesOf(splineSat);
  ASSERT_GT(splineLines.size(), 12u);
  EXPECT_EQ(splineLines[0], "400 11 1 0 ");
  EXPECT_EQ(splineLines[11], "-8 intcurve-curve $-1 forward { exactcur nubs 3 open 4 ");
  // Pairs of a knot and its multiplicity: 0 three times, 1 and 2 once each, 3 three times, 8 in
  // all. A clamped cubic with six control points has 6 + 3 + 1 = 10 knots; the text gives one
  // fewer at each end.
  EXPECT_EQ(splineLines[12], "0 3 1 1 2 1 3 3");

  // No vertex, or one: no text and invalid input, the body untouched.
  for (const std::vector<OdGePoint3d>& points :
       {std::vector<OdGePoint3d>(), std::vector<OdGePoint3d>{OdGePoint3d(1, 2, 3)}}) {
    // One point spans no segment, so it is refused in the same way as an empty polyline.
    const OdDb3dPolylinePtr poor = polyline3d(points);
    EXPECT_TRUE(oddbSatFromPolyline3d(poor.get()).empty());
    EXPECT_EQ(oddbAcisFromPolyline3d(poor.get(), body.get()), eInvalidInput);
  }
  // The body still holds the square from before, so the refused calls wrote nothing into it.
  EXPECT_EQ(outOf(body.get(), 0), bytesOf(squareSat));
}

TEST_F(AcisWirePolyline, BuilderChainsSegmentsAtTheTolerance) {
  using Segment = std::unique_ptr<OdGeCurve3d>;
  const auto line = [](const OdGePoint3d& a, const OdGePoint3d& b) -> Segment {
    return std::make_unique<OdGeLineSeg3d>(a, b);
  };
  // Out of order and one backwards: one closed chain from the first segment.
  OdStaticRxObject<PolylineFromSATBuilder> builder;
  // The accessor gives a const reference. Casting that away lets the test put segments in without
  // reading any SAT text; this is allowed because the builder itself is not const.
  auto& segments = const_cast<std::vector<Segment>&>(builder.segments());
  segments.push_back(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)));
  segments.push_back(line(OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 0)));
  // The backwards one: its end, not its start, meets the end of the first segment. The 1e-9 in z
  // is a gap the chaining has to bridge by its tolerance.
  segments.push_back(line(OdGePoint3d(1, 1, 0), OdGePoint3d(1, 0, 1e-9)));
  segments.push_back(line(OdGePoint3d(0, 1, 0), OdGePoint3d(0, 0, 0)));
  // Sorts and turns the segments in place. The chain runs (0,0), (1,0), (1,1), (0,1) and back to
  // (0,0), which puts the segment added third into second place, reversed.
  builder.chainSegments();
  EXPECT_TRUE(builder.segmentsContiguous());
  EXPECT_TRUE(builder.chainClosed());
  OdGePoint3d start;
  // segments refers to the builder's own vector and so shows the new order. The second segment now
  // starts where it used to end.
  segments[1]->hasStartPoint(start);
  EXPECT_TRUE(start.isEqualTo(OdGePoint3d(1, 0, 1e-9)));
  const OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
  builder.fillPolyline3d(polyline.get());
  EXPECT_TRUE(polyline->isClosed());
  const OdDbPolylinePtr light = OdDbPolyline::createObject();
  builder.fillPolyline(light.get());
  // Four segments give four start points and the last end point. The first corner is therefore
  // repeated even though the polyline is also marked closed.
  EXPECT_EQ(light->numVerts(), 5u);
  EXPECT_TRUE(light->isClosed());

  // Two disjoint segments make no chain.
  OdStaticRxObject<PolylineFromSATBuilder> apart;
  auto& pieces = const_cast<std::vector<Segment>&>(apart.segments());
  pieces.push_back(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)));
  pieces.push_back(line(OdGePoint3d(5, 5, 0), OdGePoint3d(6, 5, 0)));
  // No end of one segment lies near an end of the other, so chaining fails. It reports this
  // through segmentsContiguous, not by throwing.
  apart.chainSegments();
  EXPECT_FALSE(apart.segmentsContiguous());
}

} // namespace
