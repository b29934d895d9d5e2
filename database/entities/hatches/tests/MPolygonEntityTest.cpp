// The polygon entity: a new polygon, loops with the crossing check and their index errors, loops
// from circles and polylines, the DWG record and DXF groups with their round trips, explode into
// polylines, and erasing on R12 saves.

#include "database/entities/hatches/OdDbMPolygon.h"
#include "database/entities/hatches/OdDbMPolygonImpl.h"
#include "database/entities/hatches/tests/HatchTestSupport.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace hatch_test;

namespace {

// A DWG stream that reports whatever version the test sets, so one polygon can be written and read
// in several record layouts.
class VersionedStream : public OdDwgStream {
public:
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintenance = nullptr) const override {
    // The maintenance release is the current one even when m_version is older.
    if (maintenance)
      *maintenance = OdDb::kCurrentMaintRelease;
    return m_version;
  }
  // Set on the writer and the reader alike before the stream is opened; the two must match for the
  // record to be read as it was written.
  OdDb::DwgVersion m_version = OdDb::kCurrentVersion;
};

OdGePoint2dArray points(std::initializer_list<OdGePoint2d> list) {
  OdGePoint2dArray result;
  for (const OdGePoint2d& p : list)
    result.append(p);
  return result;
}

// Inside this namespace the name hides the hatch_test function of the same name, so a hatch's data
// is reached through the polygon's hatchImpl().
OdDbMPolygonImpl* implOf(const OdDbMPolygon* polygon) {
  return OdDbMPolygonImpl::getImpl(polygon);
}

class MPolygonEntity : public ::testing::Test {
protected:
  // m_scope is constructed before this body, so the hatch classes are registered before the
  // polygon class. The destructor's body runs before m_scope goes, which keeps the reverse order.
  MPolygonEntity() { OdDbMPolygon::registerClass(); }
  ~MPolygonEntity() override { OdDbMPolygon::unregisterClass(); }

  // A polygon with a square loop (0, 0) to (10, 10) and a bulged inner loop, a pattern, an
  // offset and a fill colour.
  OdDbMPolygonPtr sample() {
    const OdDbMPolygonPtr polygon = OdDbMPolygon::createObject();
    const OdGeDoubleArray none;
    // An empty bulge array stands for straight segments all round.
    EXPECT_EQ(polygon->appendLoop(points({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), none), eOk);
    OdGeDoubleArray bulges;
    // The bulge belongs to the segment from (2, 2) to (4, 2). Its arc rises 0.5 * 2 / 2 = 0.5 from
    // the chord, down to y = 1.5, so the loop stays inside the square and passes the crossing
    // check.
    bulges.append(0.5);
    bulges.append(0.0);
    bulges.append(0.0);
    EXPECT_EQ(polygon->appendLoop(points({{2, 2}, {4, 2}, {4, 4}}), bulges), eOk);
    // The pattern goes straight into the fields, so the single line below is the whole definition
    // and nothing is loaded for the name.
    OdDbHatchImpl* hatch = implOf(polygon)->hatchImpl();
    hatch->m_patternName = u"ANSI31";
    hatch->m_patternType = 1;
    hatch->m_angle = 0.25;
    OdHatchPatternLine line;
    line.angle = 0.75;
    line.patternOffset.set(0.0, 1.0);
    hatch->m_patternLines.append(line);
    hatch->m_offsetVector.set(1.0, 2.0);
    // This is the inner hatch's colour, which serves as the fill colour; the polygon entity has a
    // colour of its own.
    hatch->setColorIndex(3, true);
    implOf(polygon)->m_value99 = 7;
    return polygon;
  }

  // Writes the polygon's fields to a buffer and reads them into a new polygon under the same
  // version. The EXPECT macros are used because the ASSERT ones need a function that returns void,
  // so after a failed read the polygon is still returned.
  OdDbMPolygonPtr dwgRoundTrip(const OdDbMPolygon* source, OdDb::DwgVersion version) {
    OdBinaryData bytes;
    OdStaticRxObject<VersionedStream> out;
    out.m_version = version;
    out.openForWrite(&bytes);
    implOf(source)->dwgOutFields(&out);
    const OdUInt32 end = out.endBit();
    OdStaticRxObject<VersionedStream> in;
    in.m_version = version;
    in.openForRead(&bytes);
    // Gives the reader the limit of the data, taken from the writer.
    in.setEndBit(end);
    const OdDbMPolygonPtr read = OdDbMPolygon::createObject();
    EXPECT_EQ(implOf(read)->dwgInFields(&in), eOk);
    // The reader must stop exactly where the writer did, which catches a field that only one side
    // handles even if the values compared later agree.
    EXPECT_EQ(in.position(), end);
    return read;
  }

  HatchScope m_scope;
};

TEST_F(MPolygonEntity, NewPolygon) {
  const OdDbMPolygonPtr polygon = OdDbMPolygon::createObject();
  EXPECT_EQ(implOf(polygon)->m_value70, 1);
  EXPECT_EQ(implOf(polygon)->m_value99, 0);
  EXPECT_EQ(polygon->numLoops(), 0);
  EXPECT_EQ(polygon->patternType(), 0);
  EXPECT_EQ(polygon->numPatternDefinitions(), 0);
  EXPECT_EQ(implOf(polygon)->hatchImpl()->m_hatchStyle, 0);
  // The fixture has already registered the class, and a second registration throws.
  EXPECT_EQ(errorOf([] { OdDbMPolygon::registerClass(); }), eExtendedError);
}

TEST_F(MPolygonEntity, CrossingCheckAndIndexes) {
  const OdGeDoubleArray none;
  struct Row {
    const char* what;
    OdGePoint2dArray loop;
    OdResult checked;
  };
  // Touching counts as crossing: the corner (6, 0) lies on the square's lower edge and is refused.
  // A loop wholly inside or wholly outside is accepted, so loops need not be nested.
  const Row rows[] = {
      {"inside", points({{2, 2}, {4, 2}, {4, 4}, {2, 4}}), eOk},
      {"corner on the edge", points({{6, 0}, {8, 2}, {6, 4}, {4, 2}}), eAmbiguousInput},
      {"crossing", points({{8, 8}, {12, 8}, {12, 12}, {8, 12}}), eAmbiguousInput},
      {"outside", points({{20, 0}, {22, 0}, {22, 2}}), eOk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const bool check : {true, false}) {
      const OdDbMPolygonPtr polygon = OdDbMPolygon::createObject();
      ASSERT_EQ(polygon->appendLoop(points({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), none), eOk);
      // With the check off, each of the loops is accepted, including those that cross.
      const OdResult expected = check ? row.checked : eOk;
      EXPECT_EQ(polygon->appendLoop(row.loop, none, check, 1e-9), expected);
      // A refused loop leaves the polygon unchanged, with only the square in it.
      EXPECT_EQ(polygon->numLoops(), expected == eOk ? 2 : 1);
    }
  }
  // An arc span that reaches the outer square crosses it.
  const OdDbMPolygonPtr polygon = OdDbMPolygon::createObject();
  ASSERT_EQ(polygon->appendLoop(points({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), none), eOk);
  OdGeDoubleArray bulges;
  // On the chord from (2, 2) to (2, 8) a bulge of 3 gives an arc that rises 3 * 6 / 2 = 9, so it
  // reaches x = 11, past the square's edge at 10. Both vertices are inside, so a check of the
  // vertices alone would miss it.
  bulges.append(3.0);
  bulges.append(0.0);
  EXPECT_EQ(polygon->appendLoop(points({{2, 2}, {2, 8}}), bulges), eAmbiguousInput);

  OdGePoint2dArray vertices;
  OdGeDoubleArray loopBulges;
  // The arc loop was refused, so index 1 is one past the end. That comes back as a returned code,
  // while a negative index throws, hence errorOf on the next line only.
  EXPECT_EQ(polygon->getLoopAt(1, vertices, loopBulges), eInvalidInput);
  EXPECT_EQ(errorOf([&] { polygon->getLoopAt(-1, vertices, loopBulges); }), eInvalidIndex);
  EXPECT_EQ(polygon->insertLoopAt(-1, points({{20, 0}, {21, 0}, {21, 1}}), none), eInvalidIndex);
  // With one loop, 0 and 1 are valid places to insert; 1 puts the new loop at the end.
  EXPECT_EQ(polygon->insertLoopAt(2, points({{20, 0}, {21, 0}, {21, 1}}), none), eInvalidIndex);
  EXPECT_EQ(polygon->insertLoopAt(1, points({{20, 0}, {21, 0}, {21, 1}}), none), eOk);
  // The index is valid, but the same triangle is already in the polygon, and coinciding edges
  // count as crossing.
  EXPECT_EQ(polygon->insertLoopAt(0, points({{20, 0}, {21, 0}, {21, 1}}), none), eAmbiguousInput);
  // Removal needs an existing loop, so with two loops index 2 is refused although an insertion
  // could use it.
  EXPECT_EQ(polygon->removeLoopAt(2), eInvalidIndex);
  // The triangle moves down from index 1 to 0, as its first vertex shows.
  EXPECT_EQ(polygon->removeLoopAt(0), eOk);
  ASSERT_EQ(polygon->getLoopAt(0, vertices, loopBulges), eOk);
  EXPECT_EQ(vertices[0], OdGePoint2d(20, 0));
}

TEST_F(MPolygonEntity, LoopsFromCircleAndPolyline) {
  const OdDbMPolygonPtr polygon = OdDbMPolygon::createObject();
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  // A circle becomes two vertices at the ends of its horizontal diameter, x = 5 + 2 and 5 - 2. A
  // bulge of 1 is a half circle, so two of them close the loop.
  circle->setCenter(OdGePoint3d(5, 5, 0));
  circle->setRadius(2.0);
  ASSERT_EQ(polygon->appendLoopFromCircle(circle), eOk);
  OdGePoint2dArray vertices;
  OdGeDoubleArray bulges;
  ASSERT_EQ(polygon->getLoopAt(0, vertices, bulges), eOk);
  ASSERT_EQ(vertices.length(), 2u);
  EXPECT_EQ(vertices[0], OdGePoint2d(7, 5));
  EXPECT_EQ(vertices[1], OdGePoint2d(3, 5));
  ASSERT_EQ(bulges.length(), 2u);
  EXPECT_EQ(bulges[0], 1.0);
  EXPECT_EQ(bulges[1], 1.0);

  // A polyline whose last vertex repeats the first, in a plane facing the other way.
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  polyline->addVertexAt(0, OdGePoint2d(20, 0));
  polyline->addVertexAt(1, OdGePoint2d(22, 0));
  polyline->addVertexAt(2, OdGePoint2d(22, 2));
  polyline->addVertexAt(3, OdGePoint2d(20, 0));
  ASSERT_EQ(polygon->appendLoopFromPolyline(polyline), eOk);
  // The arrays still hold the circle's two entries. A length of 3 shows that getLoopAt replaces
  // their contents, and that the fourth vertex, equal to the first, was left out.
  ASSERT_EQ(polygon->getLoopAt(1, vertices, bulges), eOk);
  EXPECT_EQ(vertices.length(), 3u);
  // The polygon's own plane does not change, so the vertices of the turned polyline have to be
  // converted into it.
  polyline->setNormal(OdGeVector3d(0, 0, -1));
  ASSERT_EQ(polygon->appendLoopFromPolyline(polyline, false), eOk);
  ASSERT_EQ(polygon->getLoopAt(2, vertices, bulges), eOk);
  // Seen from the other side, x changes sign.
  EXPECT_NEAR(vertices[1].x, -22.0, 1e-12);
  EXPECT_NEAR(vertices[1].y, 0.0, 1e-12);
}

TEST_F(MPolygonEntity, DwgRecordRoundTrip) {
  const OdDbMPolygonPtr source = sample();
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1024}) {
    SCOPED_TRACE(int(version));
    const OdDbMPolygonPtr read = dwgRoundTrip(source, version);
    const OdDbHatchImpl* a = implOf(source)->hatchImpl();
    const OdDbHatchImpl* b = implOf(read)->hatchImpl();
    ASSERT_EQ(b->m_loops.size(), 2u);
    EXPECT_EQ(b->m_loops[0].polyline->vertices().length(), 4u);
    EXPECT_TRUE(b->m_loops[1].polyline->isClosed());
    // The first bulge of the inner loop is the only one that isn't zero, so it shows whether
    // bulges are kept with their vertices.
    EXPECT_DOUBLE_EQ(b->m_loops[1].polyline->bulges()[0], 0.5);
    EXPECT_EQ(b->m_patternName, a->m_patternName);
    EXPECT_DOUBLE_EQ(b->m_angle, 0.25);
    EXPECT_EQ(b->m_patternLines.length(), 1u);
    EXPECT_EQ(b->m_offsetVector, OdGeVector2d(1, 2));
    EXPECT_EQ(implOf(read)->m_hatch->colorIndex(), 3);
    // The last value comes back from DWG; the first is read and left as it was.
    EXPECT_EQ(implOf(read)->m_value99, 7);
  }
  // A closing vertex equal to the first is dropped on reading.
  const OdDbMPolygonPtr closing = OdDbMPolygon::createObject();
  // The loop is put straight into m_loops with its repeated vertex, so four vertices reach the
  // writer and the three found afterwards show the repeated one gone.
  implOf(closing)->hatchImpl()->m_loops.push_back(polylineLoop({{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
  EXPECT_EQ(dwgRoundTrip(closing, OdDb::kAC1015)->numLoops(), 1);
  EXPECT_EQ(implOf(dwgRoundTrip(closing, OdDb::kAC1015))
                ->hatchImpl()
                ->m_loops[0]
                .polyline->vertices()
                .length(),
            3u);
}

TEST_F(MPolygonEntity, DxfGroupsAndRoundTrip) {
  const OdDbMPolygonPtr source = sample();
  // A new polygon starts with 1 here, so only a value that was really read back can give 5.
  implOf(source)->m_value70 = 5;
  struct Row {
    OdDb::DwgVersion version;
    bool gradientGroups;
  };
  // The two versions lie on either side of the change that adds the fill colour and gradient
  // groups.
  for (const Row row : {Row{OdDb::kAC1015, false}, Row{OdDb::kAC1018b, true}}) {
    SCOPED_TRACE(int(row.version));
    const OdSmartPtr<OdTestDxfFiler> filer = OdTestDxfFiler::create(OdDb::kFileFiler, row.version);
    implOf(source)->dxfOutFields(filer.get());
    const std::vector<int> codes = filer->groupCodes();
    // The list runs up to the first vertex: 91 counts the loops, 92 to 72 describe the first loop
    // and 93 counts its vertices. The second 10 is that loop's first vertex.
    const std::vector<int> head = {100, 70, 10, 210, 2, 71, 91, 92, 73, 72, 93, 10};
    // Has to stop the test when the list is too short, because the next line takes an iterator
    // that far into it.
    ASSERT_GE(codes.size(), head.size());
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + long(head.size())), head);
    const bool has63 = std::find(codes.begin(), codes.end(), 63) != codes.end();
    const bool has450 = std::find(codes.begin(), codes.end(), 450) != codes.end();
    EXPECT_EQ(has63, row.gradientGroups);
    EXPECT_EQ(has450, row.gradientGroups);
    if (row.gradientGroups) {
      // No colours: 453 with 0, then the name.
      EXPECT_EQ(codes.back(), 470);
      EXPECT_EQ(codes[codes.size() - 2], 453);
    } else {
      // Without gradient groups the record ends with 99.
      EXPECT_EQ(codes.back(), 99);
    }

    filer->rewind();
    const OdDbMPolygonPtr read = OdDbMPolygon::createObject();
    // Moves past the subclass marker, the 100 at the head of the record; dxfInFields starts with
    // the groups behind it.
    ASSERT_TRUE(filer->atSubclassData(OdString(u"AcDbMPolygon")));
    EXPECT_EQ(implOf(read)->dxfInFields(filer.get(), read.get()), eOk);
    const OdDbHatchImpl* b = implOf(read)->hatchImpl();
    ASSERT_EQ(b->m_loops.size(), 2u);
    EXPECT_EQ(b->m_loops[1].polyline->vertices().length(), 3u);
    EXPECT_DOUBLE_EQ(b->m_loops[1].polyline->bulges()[0], 0.5);
    EXPECT_EQ(b->m_patternLines.length(), 1u);
    EXPECT_NEAR(b->m_angle, 0.25, 1e-12);
    EXPECT_EQ(b->m_offsetVector, OdGeVector2d(1, 2));
    // The first value comes back from DXF, the last does not.
    EXPECT_EQ(implOf(read)->m_value70, 5);
    EXPECT_EQ(implOf(read)->m_value99, 0);
  }
}

TEST_F(MPolygonEntity, DamagedCountsStopCleanly) {
  // A DXF loop claiming more vertices than follow keeps those that do.
  const OdSmartPtr<OdTestDxfFiler> filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024);
  filer->writeSubclassMarker(OdString(u"AcDbMPolygon"));
  filer->writeInt32(91, 1);
  // The type 2 marks a polyline loop, so the reader expects a vertex count and points rather than
  // edges.
  filer->writeInt32(92, 2);
  filer->writeInt16(73, 0);
  filer->writeInt16(72, 0);
  // One million vertices are announced and three follow. The 76 group behind them isn't a vertex,
  // so it ends the list.
  filer->writeInt32(93, 1000000);
  filer->writePoint2d(10, OdGePoint2d(0, 0));
  filer->writePoint2d(10, OdGePoint2d(1, 0));
  filer->writePoint2d(10, OdGePoint2d(1, 1));
  filer->writeInt16(76, 1);
  filer->rewind();
  const OdDbMPolygonPtr read = OdDbMPolygon::createObject();
  ASSERT_TRUE(filer->atSubclassData(OdString(u"AcDbMPolygon")));
  EXPECT_EQ(implOf(read)->dxfInFields(filer.get(), read.get()), eOk);
  ASSERT_EQ(read->numLoops(), 1);
  EXPECT_EQ(implOf(read)->hatchImpl()->m_loops[0].polyline->vertices().length(), 3u);
  // A new polygon has pattern type 0, so 1 shows that the 76 group which ended the vertices was
  // still read as a field of its own.
  EXPECT_EQ(implOf(read)->hatchImpl()->m_patternType, 1);

  // A DWG vertex count beyond the data is an error, not an allocation.
  OdBinaryData bytes;
  OdStaticRxObject<VersionedStream> out;
  out.m_version = OdDb::kAC1015;
  out.openForWrite(&bytes);
  // The fields follow the order in which dwgInFields takes them, as far as the vertex count: one
  // loop, its two flags, then a count of 2147483647 with no vertices.
  out.writeInt16(1);
  out.writeDouble(0.0);
  oddbWriteNormal(&out, OdGeVector3d::kZAxis);
  out.writeString(OdString(u"SOLID"));
  out.writeBool(true);
  out.writeInt32(1);
  out.writeBool(true);
  out.writeBool(false);
  out.writeInt32(0x7FFFFFFF);
  const OdUInt32 end = out.endBit();
  OdStaticRxObject<VersionedStream> in;
  in.m_version = OdDb::kAC1015;
  in.openForRead(&bytes);
  in.setEndBit(end);
  const OdDbMPolygonPtr damaged = OdDbMPolygon::createObject();
  // The code that dwgInFields returns is dropped in the lambda, so this passes only if the reader
  // throws. Which error it throws is left open.
  EXPECT_NE(errorOf([&] { implOf(damaged)->dwgInFields(&in); }), eOk);
}

TEST_F(MPolygonEntity, ExplodeIntoClosedPolylines) {
  const OdDbMPolygonPtr polygon = sample();
  // The fill colour in the sample is 3, so the 2 found on the pieces comes from the polygon entity
  // and not from its hatch.
  polygon->setColorIndex(2);
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(polygon->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 2u);
  for (OdUInt32 i = 0; i < 2; ++i) {
    const OdDbPolylinePtr polyline = OdDbPolyline::cast(pieces[i].get());
    ASSERT_FALSE(polyline.isNull());
    EXPECT_TRUE(polyline->isClosed());
    EXPECT_EQ(polyline->colorIndex(), 2);
  }
  const OdDbPolylinePtr inner = OdDbPolyline::cast(pieces[1].get());
  ASSERT_EQ(inner->numVerts(), 3u);
  OdGePoint2d first;
  inner->getPointAt(0, first);
  // The loop's first vertex is (2, 2); explode adds the polygon's offset (1, 2), which gives (3,
  // 4). The bulge is not affected by the move.
  EXPECT_EQ(first, OdGePoint2d(3, 4));
  EXPECT_DOUBLE_EQ(inner->getBulgeAt(0), 0.5);
}

TEST_F(MPolygonEntity, ErasedWhenSavedAsR12) {
  OdTestEntityDatabase drawing;
  for (const OdDb::DwgVersion version : {OdDb::kAC1009, OdDb::kAC1012}) {
    OdDbMPolygonPtr made = sample();
    made->setDatabaseDefaults(drawing.database.get());
    const OdDbObjectId id = drawing.database->addObject(made.get(), drawing.modelSpaceId);
    // Gives up this reference once the database has the polygon, so the test goes on with the
    // object opened through its id.
    made.release();
    const OdDbMPolygonPtr polygon = OdDbMPolygon::cast(id.openObjectOrThrow(OdDb::kForWrite).get());
    implOf(polygon)->decomposeForSave(polygon.get(), OdDb::kDwg, version);
    // Without undo an erased object leaves the database at once.
    const bool gone = polygon->objectId().isNull() || polygon->isErased();
    // Only the R12 version removes the polygon; for the next one, kAC1012, it stays in the
    // database.
    EXPECT_EQ(gone, version == OdDb::kAC1009);
  }
}

} // namespace
