// The geometry metafile and its records: what each record keeps of its primitive and plays back,
// images kept adjusted or cloned, shell runs drawn as one quadrilateral when tiny on screen, and
// the storage of records in the chunk allocator.

#include "graphics/vectorise/metafile/OdGiGeometryMetafile.h"
#include "graphics/vectorise/metafile/OdGiMetafileRecords.h"
#include "graphics/vectorise/metafile/tests/MetafileTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "graphics/vectorise/memory/OdGiChunkAllocator.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Shared by the tests here: records are appended to one metafile and played into m_geometry, which
// keeps a list of the calls it receives. A test that plays more than once clears both the metafile
// and that list in between, or the calls of earlier rounds would be counted again.
class GiGeometryMetafile : public ::testing::Test {
protected:
  // The metafile is created here, after all members are constructed, so the runtime and the module
  // are already up. The view is only pointed to: a test may change its matrix, or take it away,
  // between recording and playing.
  void SetUp() override {
    m_metafile = OdGiGeometryMetafile::createObject();
    m_context.m_pView = &m_view;
  }

  // Records form a chain: the metafile is given only the first, and each later one becomes the
  // tail of the last. After a clear, lastRecord() is null, so the next record starts a new chain.
  // An appended record belongs to the metafile, so the tests never delete one.
  void append(OdGiGeometryMetafile::Record* record) {
    if (OdGiGeometryMetafile::Record* last = m_metafile->lastRecord())
      last->setTail(record);
    else
      m_metafile->setFirstRecord(record);
  }
  void play() { m_metafile->play(m_geometry, &m_context); }

  // The order of these members matters: they are destroyed from the bottom up, so the metafile and
  // its records go while the context, the view, the module and the runtime still exist.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGsView> m_view;
  OdTestConveyorContext m_context;
  OdTestConveyorRecorder m_geometry;
  OdGiGeometryMetafilePtr m_metafile;
};

// The first record splits six points by the counts 2, 3 and 1 into three calls; the second has no
// counts and plays its four points as one call, which makes four in all.
TEST_F(GiGeometryMetafile, PolylineArrayPlaysEachCountedRunWithTheSameSettings) {
  const OdGePoint3d points[6] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
  const OdInt32 counts[3] = {2, 3, 1};
  const OdGeVector3d normal(0, 0, 1);
  const OdGeVector3d extrusion(0, 0, 2);
  append(RecPolylineArray::create(points, 6, counts, 3, &normal, &extrusion, 7));
  append(RecPolylineArray::create(points, 4, nullptr, 1, nullptr, nullptr, -1));
  play();

  const auto calls = m_geometry.callsNamed("polylineProc");
  ASSERT_EQ(calls.size(), 4u);
  // Each run starts where the counts before it end: 0, then 0 + 2 = 2, then 2 + 3 = 5.
  const std::size_t firsts[3] = {0, 2, 5};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(calls[i].points.size(), std::size_t(counts[i]));
    EXPECT_TRUE(calls[i].points[0].isEqualTo(points[firsts[i]]));
    EXPECT_EQ(calls[i].normal, normal);
    EXPECT_EQ(calls[i].extrusion, extrusion);
    EXPECT_EQ(calls[i].marker, 7);
  }
  EXPECT_EQ(calls[3].points.size(), 4u);
  // A vector that was not given must arrive as absent, not as a zero or default vector.
  EXPECT_FALSE(calls[3].normal.has_value());
  EXPECT_FALSE(calls[3].extrusion.has_value());
}

// The vectors are kept only when given, each on its own, copied with the points and counts into
// the record's block: changing the sources afterwards changes nothing.
TEST_F(GiGeometryMetafile, PolylineArrayKeepsEitherVectorAloneAsPrivateCopies) {
  struct Case {
    bool normal, extrusion, counts;
  };
  // The cases cover the normal alone, the extrusion alone, both, and neither, so a vector read
  // from the other's place in the block would show up.
  for (const Case c : {Case{true, false, false}, Case{false, true, true}, Case{true, true, true},
                       Case{false, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.normal << c.extrusion << c.counts);
    OdGePoint3d points[3] = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}};
    OdInt32 counts[2] = {1, 2};
    OdGeVector3d normal(0, 1, 0);
    OdGeVector3d extrusion(0, 0, 3);
    // The number of counts is 2 even when the counts pointer is null; a null pointer alone makes
    // the record play all three points as one run.
    RecPolylineArray* record = RecPolylineArray::create(points, 3, c.counts ? counts : nullptr, 2,
                                                        c.normal ? &normal : nullptr,
                                                        c.extrusion ? &extrusion : nullptr, 9);
    // Everything the record was built from is overwritten before playing, so a record that had
    // kept a pointer to a source would play the new values and fail below.
    points[1] = OdGePoint3d(7, 7, 7);
    counts[0] = 3;
    normal = OdGeVector3d(1, 0, 0);
    extrusion = OdGeVector3d(5, 0, 0);
    m_metafile->clear();
    m_geometry.clear();
    append(record);
    play();

    const auto calls = m_geometry.callsNamed("polylineProc");
    ASSERT_EQ(calls.size(), c.counts ? 2u : 1u);
    const auto& last = calls.back();
    // The point (1, 2, 3) had index 1. With the counts {1, 2} the last run begins there, so it is
    // that run's point 0; without counts the only run holds all three points and it stays point 1.
    EXPECT_TRUE(last.points.at(c.counts ? 0 : 1).isEqualTo(OdGePoint3d(1, 2, 3)));
    EXPECT_EQ(calls.front().points.size(), c.counts ? 1u : 3u);
    for (const auto& call : calls) {
      EXPECT_EQ(call.normal.has_value(), c.normal);
      if (c.normal)
        EXPECT_EQ(*call.normal, OdGeVector3d(0, 1, 0));
      EXPECT_EQ(call.extrusion.has_value(), c.extrusion);
      if (c.extrusion)
        EXPECT_EQ(*call.extrusion, OdGeVector3d(0, 0, 3));
      EXPECT_EQ(call.marker, 9);
    }
  }
}

// A vector that is the +Z axis bit for bit takes no room in the block and plays as that axis; any
// other (a -0 component too) is kept inline, and the counts behind the vectors are found again.
TEST_F(GiGeometryMetafile, PolylineArrayKeepsTheZAxisAsABit) {
  const OdGeVector3d z = OdGeVector3d::kZAxis;
  const OdGeVector3d y(0, 1, 0);
  // -0.0 compares equal to 0.0 but has another sign bit, so this vector equals the Z axis by value
  // and not bit for bit. It must be stored in full or the sign would be lost.
  const OdGeVector3d negativeZeroZ(-0.0, 0, 1);
  const OdGeVector3d doubleZ(0, 0, 2);
  struct Case {
    const OdGeVector3d* normal;
    const OdGeVector3d* extrusion;
    bool counts;
    OdGsMarker marker;
    std::size_t bytes; // 24 for the fields, 48 for the points, 8 for two counts
  };
  // An inline vector adds 24 bytes. The Y normal gives 24 + 48 + 24 = 96, and with two counts and
  // a Z extrusion 24 + 48 + 24 + 8 = 104. The last row also comes to 104, without counts: its
  // extrusion takes 24 bytes and its marker, 7 instead of -1, the other 8.
  const Case cases[] = {
      {&z, nullptr, false, -1, 72},
      {&y, nullptr, false, -1, 96},
      {&negativeZeroZ, nullptr, false, -1, 96},
      {&z, &z, true, -1, 80},
      {&y, &z, true, -1, 104},
      {&z, &doubleZ, false, 7, 104},
  };
  // The fixture's metafile keeps this allocator alive, so it is there before the first record is
  // made. The cast gives access to the chunk list, which the size check reads.
  auto* allocator = static_cast<CAllocator*>(odgiChunkAllocator(1));
  ASSERT_NE(allocator, nullptr);
  // Only the last chunk is looked at, so the difference of two readings is a record's size only
  // while both readings fall in the same chunk.
  const auto usedBytes = [allocator]() -> std::size_t {
    const auto chunks = allocator->chunks();
    return chunks.empty() ? 0 : chunks.back().used;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes, counts " << c.counts);
    const OdGePoint3d points[2] = {{0, 0, 0}, {1, 2, 0}};
    const OdInt32 counts[2] = {1, 1};
    m_metafile->clear();
    m_geometry.clear();
    // Read after the clear and right before the new record is made, so that the difference holds
    // this record alone and nothing of the previous case.
    const std::size_t before = usedBytes();
    append(RecPolylineArray::create(points, 2, c.counts ? counts : nullptr, 2, c.normal,
                                    c.extrusion, c.marker));
    // Built with the chunks on the heap the allocator keeps no chunks to measure.
    if (!allocator->chunks().empty())
      EXPECT_EQ(usedBytes() - before, c.bytes);
    play();
    const auto calls = m_geometry.callsNamed("polylineProc");
    ASSERT_EQ(calls.size(), c.counts ? 2u : 1u);
    EXPECT_TRUE(calls.back().points.back().isEqualTo(points[1]));
    for (const auto& call : calls) {
      ASSERT_EQ(call.normal.has_value(), c.normal != nullptr);
      // The bytes are compared because == would accept 0.0 for -0.0 and miss a normal that was
      // wrongly played as the plain Z axis.
      if (c.normal)
        EXPECT_EQ(std::memcmp(&*call.normal, c.normal, sizeof(OdGeVector3d)), 0);
      ASSERT_EQ(call.extrusion.has_value(), c.extrusion != nullptr);
      if (c.extrusion)
        EXPECT_EQ(*call.extrusion, *c.extrusion);
      EXPECT_EQ(call.marker, c.marker);
    }
  }
}

// One record of each kind is appended and the calls are expected in the same order, each with the
// values that tell its primitive apart: radius, sweep, arc type or end points.
TEST_F(GiGeometryMetafile, CurveRecordsPlayTheirPrimitivesWithPrivateCopies) {
  OdGePoint3d polygon[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const OdGeVector3d normal(0, 0, 1);
  const OdGeVector3d start(1, 0, 0);
  append(RecPolygon::create(3, polygon, &normal, nullptr));
  append(new RecCircle(OdGePoint3d(1, 2, 3), 4.0, normal, &normal));
  append(
      new RecCircle3pt(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 0, 0), nullptr));
  append(new RecCircularArc(OdGePoint3d::kOrigin, 2.0, normal, start, 1.5, kOdGiArcChord, nullptr));
  append(new RecCircularArc3pt(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 0, 0),
                               kOdGiArcSector, nullptr));
  OdGeEllipArc3d arc;
  const OdGePoint3d ends[2] = {OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
  append(new RecEllipArc(arc, ends, kOdGiArcSimple, nullptr));
  // The polygon's source array changes after recording; its first point must still play as the
  // origin. The other records were given their points by value, except for the two end points of
  // the elliptical arc.
  polygon[0] = OdGePoint3d(9, 9, 9);
  play();

  const auto& calls = m_geometry.calls();
  ASSERT_EQ(calls.size(), 6u) << m_geometry.describe();
  const char* names[6] = {"polygonProc",     "circleProc",       "circleProc3",
                          "circularArcProc", "circularArcProc3", "ellipArcProc"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(calls[i].name, names[i]);
  EXPECT_TRUE(calls[0].points[0].isEqualTo(OdGePoint3d::kOrigin));
  EXPECT_EQ(calls[1].radius, 4.0);
  EXPECT_EQ(calls[1].extrusion, normal);
  EXPECT_EQ(calls[3].sweep, 1.5);
  EXPECT_EQ(calls[3].arcType, kOdGiArcChord);
  EXPECT_EQ(calls[4].arcType, kOdGiArcSector);
  ASSERT_EQ(calls[5].endPoints.size(), 2u);
  EXPECT_TRUE(calls[5].endPoints[1].isEqualTo(ends[1]));
}

TEST_F(GiGeometryMetafile, MeshAndShellRecordsCopyOneAttributePerEdgeFaceAndVertex) {
  // A mesh of 3 rows and 4 columns: 17 edges, 6 faces, 12 vertices.
  std::vector<OdGePoint3d> grid;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      grid.emplace_back(c, r, 0);
  // A grid of 3 rows and 4 columns has 3 * 3 = 9 edges along the rows and 4 * 2 = 8 along the
  // columns, 17 together, and 2 * 3 = 6 faces. The arrays have exactly these sizes, so a record
  // that counts one too many reads past their end.
  std::vector<OdUInt16> edgeColors(17), faceColors(6);
  std::vector<OdCmPackedColor> vertexColors(12);
  // Every element gets a different value, so checking the last one shows both that the copy is
  // long enough and that it is not shifted: edge 16 holds 17, face 5 holds 105, and vertex 11 ends
  // in 0B.
  for (std::size_t i = 0; i < edgeColors.size(); ++i)
    edgeColors[i] = OdUInt16(i + 1);
  for (std::size_t i = 0; i < faceColors.size(); ++i)
    faceColors[i] = OdUInt16(100 + i);
  for (std::size_t i = 0; i < vertexColors.size(); ++i)
    vertexColors[i] = OdCmPackedColor(0xC2000000u + OdUInt32(i));
  OdGiEdgeData edges;
  edges.setColors(edgeColors.data());
  OdGiFaceData faces;
  faces.setColors(faceColors.data());
  OdGiVertexData vertices;
  vertices.setTrueColors(vertexColors.data());
  vertices.setOrientationFlag(OdGiVertexData::kOdGiClockwise);
  append(new RecMesh(3, 4, grid.data(), &edges, &faces, &vertices));

  // A shell of two faces, the second with a hole: 4 + 3 + 3 edges, 2 faces.
  const OdInt32 faceList[] = {4, 0, 1, 2, 3, 3, 0, 1, 4, -3, 4, 5, 6};
  OdGiEdgeData shellEdges;
  std::vector<OdGsMarker> markers(10);
  for (std::size_t i = 0; i < markers.size(); ++i)
    markers[i] = OdGsMarker(i * 10);
  shellEdges.setSelectionMarkers(markers.data());
  OdGiFaceData shellFaces;
  const OdGeVector3d normals[2] = {OdGeVector3d(0, 0, 1), OdGeVector3d(0, 0, -1)};
  shellFaces.setNormals(normals);
  // The list has 13 entries: 1 + 4 for the first face, 1 + 3 for the second and 1 + 3 for the
  // hole. The hole's negative count adds three edges but no face, hence ten markers and two
  // normals. Only the first 7 of the 12 grid points are used, which covers the indices 0 to 6.
  append(new RecShell(7, grid.data(), 13, faceList, &shellEdges, &shellFaces, nullptr));

  // The sources change after recording: the records kept copies.
  std::fill(edgeColors.begin(), edgeColors.end(), 0);
  std::fill(markers.begin(), markers.end(), 0);
  play();

  ASSERT_EQ(m_geometry.calls().size(), 2u);
  const OdTestConveyorCall& mesh = m_geometry.calls()[0];
  ASSERT_EQ(mesh.edgeColors.size(), 17u);
  EXPECT_EQ(mesh.edgeColors[16], 17);
  ASSERT_EQ(mesh.faceColors.size(), 6u);
  EXPECT_EQ(mesh.faceColors[5], 105);
  ASSERT_EQ(mesh.vertexTrueColors.size(), 12u);
  EXPECT_EQ(mesh.vertexTrueColors[11], 0xC200000Bu);
  EXPECT_EQ(mesh.vertexOrientation, OdGiVertexData::kOdGiClockwise);
  const OdTestConveyorCall& shell = m_geometry.calls()[1];
  ASSERT_EQ(shell.edgeMarkers.size(), 10u);
  EXPECT_EQ(shell.edgeMarkers[9], 90);
  ASSERT_EQ(shell.faceNormals.size(), 2u);
  EXPECT_EQ(shell.faceNormals[1], normals[1]);
  // Attribute data passed as null must stay absent when played, not turn into an empty set.
  EXPECT_FALSE(shell.hasVertexData);
}

// When the adjustment has been worked into the kept image, playing must pass the neutral values
// 50, 50 and 0, or it would be applied a second time.
TEST_F(GiGeometryMetafile, RasterImagesAreKeptAdjustedOrClonedAndPlayedUnadjusted) {
  OdTestRasterProcessorScope processor;
  struct Case {
    double brightness, contrast, fade;
    OdUInt32 depth;
    const char* kept;
  };
  // An image is adjusted only when a value is off neutral by more than a small tolerance: a fade
  // of 1e-11 still counts as neutral, a brightness off by 2e-10 does not. A depth of 1 is cloned
  // whatever the contrast, and plays with the neutral values too.
  const Case cases[] = {
      {50.0, 50.0, 0.0, 8, "clone"},
      {50.0, 60.0, 0.0, 1, "clone"},
      {50.0, 60.0, 0.0, 8, "adjusted"},
      {50.0, 50.0, 1e-11, 8, "clone"},
      {50.0 + 2e-10, 50.0, 0.0, 24, "adjusted"},
      {50.0, 50.0, 5.0, 32, "adjusted"},
  };
  for (const Case& c : cases) {
    m_metafile->clear();
    m_geometry.clear();
    OdStaticRxObject<OdTestCloneableImage> image(8, 4, c.depth);
    auto* record = new RecRasterImage();
    append(record);
    // The record is appended before it is filled, so the metafile already owns it and frees it
    // even if filling throws.
    record->fill(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, &image, nullptr,
                 0, true, c.brightness, c.contrast, c.fade);
    play();
    ASSERT_EQ(m_geometry.calls().size(), 1u);
    const OdTestConveyorCall& call = m_geometry.calls()[0];
    // The call holds a pointer to the image inside the record, not to the source. It is valid
    // until the metafile is cleared at the start of the next case.
    const auto* kept = static_cast<const OdTestCloneableImage*>(call.object);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, &image);
    EXPECT_EQ(kept->m_tag, c.kept) << c.contrast << " depth " << c.depth;
    EXPECT_EQ(kept->m_depth, c.depth);
    if (std::string(c.kept) == "adjusted")
      EXPECT_EQ(kept->m_adjustment, (std::vector<double>{c.brightness, c.contrast, c.fade}));
    // The four numbers are the flag given to fill, as 1 or 0, then brightness, contrast and fade.
    ASSERT_EQ(call.scalars.size(), 4u);
    EXPECT_EQ(call.scalars[0], 1.0);
    EXPECT_EQ(call.scalars[1], 50.0);
    EXPECT_EQ(call.scalars[2], 50.0);
    EXPECT_EQ(call.scalars[3], 0.0);
  }
}

// With no processor in scope nothing can work the adjustment into the image, so the record keeps a
// plain clone and hands 40, 60 and 10 on for the receiver to apply.
TEST_F(GiGeometryMetafile, WithoutARasterProcessorTheCloneKeepsTheAdjustmentToPlay) {
  OdStaticRxObject<OdTestCloneableImage> image(8, 4, 8);
  auto* record = new RecRasterImage();
  append(record);
  record->fill(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, &image, nullptr, 0,
               false, 40.0, 60.0, 10.0);
  play();
  ASSERT_EQ(m_geometry.calls().size(), 1u);
  const OdTestConveyorCall& call = m_geometry.calls()[0];
  EXPECT_EQ(static_cast<const OdTestCloneableImage*>(call.object)->m_tag, "clone");
  EXPECT_EQ(call.scalars, (std::vector<double>{0.0, 40.0, 60.0, 10.0}));
}

TEST_F(GiGeometryMetafile, AnImageTheProcessorCannotConvertIsClonedWithItsAdjustment) {
  OdTestRasterProcessorScope processor;
  // The processor is present this time, but it does not take a depth of 16, unlike the 8, 24 and
  // 32 of the adjusted cases above. The result must be the same as with no processor at all.
  OdStaticRxObject<OdTestCloneableImage> image(8, 4, 16);
  auto* record = new RecRasterImage();
  append(record);
  record->fill(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, &image, nullptr, 0,
               false, 40.0, 60.0, 10.0);
  play();
  ASSERT_EQ(m_geometry.calls().size(), 1u);
  const OdTestConveyorCall& call = m_geometry.calls()[0];
  EXPECT_EQ(static_cast<const OdTestCloneableImage*>(call.object)->m_tag, "clone");
  EXPECT_EQ(call.scalars, (std::vector<double>{0.0, 40.0, 60.0, 10.0}));
}

TEST_F(GiGeometryMetafile, RasterBoundariesAreStoredAsCornersOrPoints) {
  OdStaticRxObject<OdTestCloneableImage> image(8, 4, 8);
  const OdGePoint2d two[2] = {OdGePoint2d(1, 2), OdGePoint2d(5, 7)};
  const OdGePoint2d five[5] = {OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1),
                               OdGePoint2d(0, 1), OdGePoint2d(0, 0)};
  const OdGePoint2d one[1] = {OdGePoint2d(3, 3)};
  struct Case {
    const OdGePoint2d* points;
    OdUInt32 count;
    std::vector<OdGePoint2d> stored;
  };
  // Two points are opposite corners and become four: (1, 2) and (5, 7) give (1, 2), (1, 7), (5,
  // 7), (5, 2). No points mean the whole 8 by 4 image, from -0.5 to 8 - 0.5 = 7.5 and 4 - 0.5 =
  // 3.5. Five points are kept as they are. A single point serves as both corners, so it is stored
  // four times.
  const Case cases[] = {
      {two, 2, {{1, 2}, {1, 7}, {5, 7}, {5, 2}}},
      {nullptr, 0, {{-0.5, -0.5}, {-0.5, 3.5}, {7.5, 3.5}, {7.5, -0.5}}},
      {five, 5, {five, five + 5}},
      {one, 1, {{3, 3}, {3, 3}, {3, 3}, {3, 3}}},
  };
  for (const Case& c : cases) {
    m_metafile->clear();
    m_geometry.clear();
    auto* record = new RecRasterImage();
    append(record);
    record->fill(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, &image, c.points,
                 c.count, false, 50, 50, 0);
    play();
    ASSERT_EQ(m_geometry.calls().size(), 1u);
    const auto& boundary = m_geometry.calls()[0].boundary;
    ASSERT_EQ(boundary.size(), c.stored.size()) << c.count;
    for (std::size_t i = 0; i < boundary.size(); ++i)
      EXPECT_TRUE(boundary[i].isEqualTo(c.stored[i])) << c.count << " point " << i;
  }
}

TEST_F(GiGeometryMetafile, AnImageWhoseCloneIsNoImageIsRefused) {
  class Uncloneable : public OdGiRasterImage {
  public:
    // A null clone stands for the failure: the record cannot keep an image of its own, and must
    // not fall back on sharing the caller's.
    OdRxObjectPtr cloneObject() const override { return OdRxObjectPtr(); }
  };
  OdStaticRxObject<Uncloneable> image;
  auto* record = new RecRasterImage();
  append(record);
  EXPECT_THROW(record->fill(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                            &image, nullptr, 0, false, 50, 50, 0),
               OdError_NotThatKindOfClass);
  // The record stays in the list and plays nothing.
  play();
  EXPECT_TRUE(m_geometry.calls().empty());
}

// Adds a record of two runs to the fixture, so that the same shapes can be played whole or as one
// box, depending on the view and the space.
class GiShellArrayPlay : public GiGeometryMetafile {
protected:
  // Two unit squares side by side at x 0..2, y 0..1; the first with face normals, the second a
  // glyph outline with curve types.
  RecShellArray* makeRecord(OdInt32 space) {
    // The two squares share no vertices, and each run's face list counts from its own first
    // vertex. That is why the second list also reads 0 to 3, though it means the vertices 4 to 7.
    const OdGePoint3d vertices[8] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0},
                                     {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}};
    const OdInt32 faces[10] = {4, 0, 1, 2, 3, 4, 0, 1, 2, 3};
    // An entry says how much of each shared array its run takes: vertices, face list entries,
    // normals, curve types. The columns must add up to the lengths given to create: 4 + 4 = 8, 5 +
    // 5 = 10, 1 + 0 = 1 and 0 + 4 = 4.
    const RecShellArray::Entry entries[2] = {{4, 5, 1, 0}, {4, 5, 0, 4}};
    const OdGeVector3d normals[1] = {OdGeVector3d(0, 0, 1)};
    const OdUInt8 curves[4] = {6, 2, 2, 3};
    return RecShellArray::create(vertices, 8, faces, 10, entries, 2, normals, 1, curves, 4,
                                 &m_context, space);
  }
};

TEST_F(GiShellArrayPlay, TinyRunsOnScreenPlayAsOneQuadrilateral) {
  struct Case {
    double scaleX, scaleY;
    bool withView;
    OdInt32 space;
    bool quad;
  };
  // The run is 2 by 1 world units. Only a run under one device unit both ways is a quadrilateral:
  // one only narrow or only low (a glyph a few pixels wide) keeps its shape.
  const Case cases[] = {
      {0.45, 0.9, true, 2, true},   // 0.9 by 0.9 device units
      {0.5, 0.9, true, 2, false},   // 1 by 0.9
      {1.5, 100.0, true, 2, false}, // 3 by 100
      {100.0, 0.5, true, 2, false}, // 200 by 0.5
      {1.0, 1.0, false, 2, false},  // no view
      {1.0, 1.0, true, 0, false},   // no space: no extents
      {1.0, 1.0, true, 4, false},   // device space: 2 by 1 device units
  };
  for (const Case& c : cases) {
    m_metafile->clear();
    m_geometry.clear();
    // The matrix only scales, so the size on screen is the 2 by 1 box times the factors: 2 * 0.45
    // = 0.9 is under one unit, while 2 * 0.5 = 1 is not, as the limit itself does not count as
    // tiny.
    m_view.m_worldToDevice = OdGeMatrix3d::scaling(OdGeScale3d(c.scaleX, c.scaleY, 1.0));
    // The view is set again because an earlier case may have removed it, and making the record
    // takes the context. It is removed, where a case asks for that, only between recording and
    // playing.
    m_context.m_pView = &m_view;
    append(makeRecord(c.space));
    m_context.m_pView = c.withView ? &m_view : nullptr;
    play();
    const auto& calls = m_geometry.calls();
    if (c.quad) {
      // Both runs together become a single call, so one call instead of two is the first sign that
      // the box was drawn.
      ASSERT_EQ(calls.size(), 1u) << m_geometry.describe();
      EXPECT_EQ(calls[0].name, "shellProc");
      EXPECT_EQ(calls[0].faceList, (std::vector<OdInt32>{4, 0, 1, 2, 3}));
      ASSERT_EQ(calls[0].points.size(), 4u);
      // Corners m, (m.x, M.y), M, (M.x, m.y) of the box in the recorded space.
      EXPECT_TRUE(calls[0].points[0].isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-9)));
      EXPECT_TRUE(calls[0].points[1].isEqualTo(OdGePoint3d(0, 1, 0), OdGeTol(1e-9)));
      EXPECT_TRUE(calls[0].points[2].isEqualTo(OdGePoint3d(2, 1, 0), OdGeTol(1e-9)));
      EXPECT_TRUE(calls[0].points[3].isEqualTo(OdGePoint3d(2, 0, 0), OdGeTol(1e-9)));
      // The normal recorded for the first square is not passed on with the box.
      EXPECT_FALSE(calls[0].hasFaceData);
    } else {
      ASSERT_EQ(calls.size(), 2u) << m_geometry.describe();
      // The first shell has its normal as face attributes; the glyph outline arrives as the
      // shell its ttfPolyDrawProc makes (the recorder does not override it).
      EXPECT_EQ(calls[0].name, "shellProc");
      EXPECT_EQ(calls[0].faceNormals, (std::vector<OdGeVector3d>{OdGeVector3d(0, 0, 1)}));
      // Point 2 of the second run is vertex 4 + 2 = 6 of the shared array, which is (2, 1, 0).
      EXPECT_TRUE(calls[1].points[2].isEqualTo(OdGePoint3d(2, 1, 0)));
    }
  }
}

TEST_F(GiGeometryMetafile, ClearingDeletesEveryRecordAndPlayingNothingCallsNothing) {
  const OdGePoint3d points[2] = {{0, 0, 0}, {1, 1, 0}};
  for (int i = 0; i < 100; ++i)
    append(RecPolylineArray::create(points, 2, nullptr, 1, nullptr, nullptr, i));
  m_metafile->clear();
  EXPECT_TRUE(m_metafile->isEmpty());
  play();
  EXPECT_TRUE(m_geometry.calls().empty());
  // The metafile can be used again after a clear: the new record must become the first one and
  // play alone, with none of the hundred earlier markers.
  append(RecPolylineArray::create(points, 2, nullptr, 1, nullptr, nullptr, 5));
  play();
  ASSERT_EQ(m_geometry.calls().size(), 1u);
  EXPECT_EQ(m_geometry.calls()[0].marker, 5);
}

TEST_F(GiGeometryMetafile, AMetafileMadeByItsClassHoldsTheRecordsAllocatorUntilItGoes) {
  // Nothing else holds the records' allocator here: the metafile of the fixture does.
  const std::size_t live = odgiLiveChunkAllocators();
  EXPECT_NE(odgiChunkAllocator(1), nullptr);
  const OdGePoint3d points[2] = {{0, 0, 0}, {1, 1, 0}};
  append(RecPolylineArray::create(points, 2, nullptr, 1, nullptr, nullptr, 1));
  // A second metafile shares the allocator that the first one brought to life, so the number of
  // live allocators stays the same.
  OdGiGeometryMetafilePtr second = OdGiGeometryMetafile::createObject();
  EXPECT_EQ(odgiLiveChunkAllocators(), live);
  // The first metafile goes together with its record, yet the allocator stays because the second
  // still holds it. Only when that one goes too does the lookup give null and the live count drop
  // by one.
  m_metafile.release();
  EXPECT_NE(odgiChunkAllocator(1), nullptr);
  second.release();
  EXPECT_EQ(odgiChunkAllocator(1), nullptr);
  EXPECT_EQ(odgiLiveChunkAllocators(), live - 1);
}

// Records after odd-sized ones (curve-type bytes) still start where their pointers and doubles may.
TEST_F(GiGeometryMetafile, RecordsAreEightByteAligned) {
  const OdGePoint3d points[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
  const OdUInt8 curves[3] = {6, 2, 3};
  const OdInt32 faces[4] = {3, 0, 1, 2};
  // Three vertices, four face list entries, no normals and three curve type bytes; the three
  // single bytes are what gives the record its odd size.
  const RecShellArray::Entry entry{3, 4, 0, 3};
  // Several rounds are needed because the first record starts at a fresh position; it is the
  // circle after each shell record, and the next shell record after that, that would be misplaced
  // if sizes were not rounded up.
  for (int i = 0; i < 5; ++i) {
    auto* shells =
        RecShellArray::create(points, 3, faces, 4, &entry, 1, nullptr, 0, curves, 3, nullptr, 0);
    auto* circle = new RecCircle(points[1], 1.0, OdGeVector3d::kZAxis, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(shells) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(circle) % 8, 0u);
    append(shells);
    append(circle);
  }
}

} // namespace
