// The geometry recorder and player: primitives are written as typed records into a memory
// stream and replayed into any conveyor geometry.

#include "graphics/vectorise/conveyor/OdGiEmptyGeometry.h"
#include "graphics/vectorise/record/OdGiGeometryRecorder.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"

#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

using Bytes = std::vector<OdUInt8>;

// Only Array is named at the call. T is deduced from the braced list, so the elements must all
// have one type, as in arrayOf<OdGeDoubleArray>({1.0, 0.5, 2.0, 1.0, 1.0}).
template <class Array, class T>
Array arrayOf(std::initializer_list<T> values) {
  Array array;
  for (const T& value : values)
    array.append(value);
  return array;
}

// The bytes written so far (from 0 to the position), the position kept.
Bytes recorded(OdGiGeometryRecorder& recorder) {
  // The position marks the end, not length(): a stream that was rewound and written again can
  // still hold older bytes behind the position. Reading exactly this many bytes from 0 brings the
  // position back to where it was.
  const OdUInt64 end = recorder.tell();
  Bytes bytes(end);
  recorder.seek(0, OdSeek::kFromStart);
  // With nothing written the position is already 0 again, and no zero-sized read through the data
  // pointer of an empty vector is made.
  if (end)
    recorder.getBytes(bytes.data(), OdUInt32(end));
  return bytes;
}

// Copies the object's memory as it stands, in the byte order of the machine. An array argument
// keeps its array type in T, so append(b, points) with two points adds 2 x 24 = 48 bytes in one
// go.
template <class T>
void append(Bytes& bytes, const T& value) {
  const auto* raw = reinterpret_cast<const OdUInt8*>(&value);
  bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

std::vector<OdTestConveyorCall> replay(OdGiGeometryRecorder& recorder) {
  // Must be read before the seek, since the write position is the end offset for the player; after
  // rewinding it would be 0 and nothing would be played.
  const OdInt32 end = OdInt32(recorder.tell());
  recorder.seek(0, OdSeek::kFromStart);
  OdTestConveyorRecorder calls;
  OdGiGeometryPlayer(recorder, calls).play(end);
  return calls.calls();
}

// Every recordable primitive, each option present and absent, every attribute array.
struct Scene {
  OdGePoint3d points[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}};
  OdGeVector3d normal{0, 0, 1};
  OdGeVector3d extrusion{0, 0, 2.5};
  OdGePoint3d ends[2] = {{2, 0, 0}, {0, 1, 0}};
  // Four indices form the face 0-1-2-3. The negative count opens a further loop of three (4, 5, 0)
  // in the same face, so it adds edges but no face: 4 + 3 = 7 edges, 1 face.
  OdInt32 faceList[9] = {4, 0, 1, 2, 3, -3, 4, 5, 0};
  // 7 edges, 1 face, 6 vertices; the mesh of 2 x 3 points has 7 edges and 2 faces.
  OdUInt16 colors[7] = {1, 2, 3, 4, 5, 6, 7};
  // One array serves edges, faces and vertices. The primitive decides how much is read: seven
  // entries for the edges, two for the mesh faces, one for the shell face, six for the vertices.
  OdCmPackedColor trueColors[7] = {OdCmPackedColor(0xC2010203u), OdCmPackedColor(0xC2040506u),
                                   OdCmPackedColor(0xC3000001u), OdCmPackedColor(0xC2000000u),
                                   OdCmPackedColor(0xC2FFFFFFu), OdCmPackedColor(0xC0000000u),
                                   OdCmPackedColor(0xC1000000u)};
  // These addresses belong to no object. They can only be carried and compared as values, and
  // following one would be undefined behaviour; the null entry has to survive the round trip as
  // well.
  OdDbStub* ids[7] = {reinterpret_cast<OdDbStub*>(0x10),
                      reinterpret_cast<OdDbStub*>(0x20),
                      nullptr,
                      reinterpret_cast<OdDbStub*>(0x30),
                      reinterpret_cast<OdDbStub*>(0x40),
                      reinterpret_cast<OdDbStub*>(0x50),
                      reinterpret_cast<OdDbStub*>(0x60)};
  // 0x123456789 needs more than 32 bits, so a marker narrowed on the way would be noticed, and the
  // negative values check the sign.
  OdGsMarker markers[7] = {-1, 0, 7, 0x123456789LL, -5, 3, 4};
  OdUInt8 visibility[7] = {1, 0, 2, 1, 1, 0, 1};
  OdGeVector3d vectors[7] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1},
                             {1, 1, 0}, {0, 0, 1}, {0, 0, 1}};
  // The first mapper keeps its default state and the second is changed in the constructor, so that
  // the two mesh faces carry different mappers.
  OdGiMapper mappers[2];
  OdCmPackedTransparency transparencies[2] = {OdCmPackedTransparency(0x020000FFu),
                                              OdCmPackedTransparency(0x01000000u)};
  OdGiEdgeData edgeData;
  OdGiFaceData faceData;
  OdGiVertexData vertexData;
  // The sparse sets have a single array each, which checks that absent arrays before or after a
  // present one are skipped correctly.
  OdGiEdgeData sparseEdges;
  OdGiFaceData sparseFaces;
  OdGiVertexData sparseVertices;
  const OdGiTextStyle* style = reinterpret_cast<const OdGiTextStyle*>(0x1000);
  const OdGiRasterImage* image = reinterpret_cast<const OdGiRasterImage*>(0x2000);
  const OdGiMetafile* metafile = reinterpret_cast<const OdGiMetafile*>(0x3000);
  OdGePoint2d boundary[3] = {{0, 0}, {5, 0}, {0, 5}};

  // The attribute setters receive bare arrays without a count. An array must therefore be long
  // enough for the largest primitive that is drawn with it.
  Scene() {
    mappers[1].m_projection = 3;
    mappers[1].m_transform = OdGeMatrix3d::translation({1, 2, 3});
    edgeData.setColors(colors);
    edgeData.setTrueColors(trueColors);
    edgeData.setLayers(ids);
    edgeData.setLinetypes(ids + 1);
    edgeData.setSelectionMarkers(markers);
    edgeData.setVisibility(visibility);
    faceData.setColors(colors);
    faceData.setTrueColors(trueColors);
    faceData.setLayers(ids);
    // The offset gives the two mesh faces the markers 7 and 0x123456789, which differ from the
    // first edge markers, so mixing up the two blocks would show.
    faceData.setSelectionMarkers(markers + 2);
    faceData.setNormals(vectors);
    faceData.setVisibility(visibility);
    faceData.setMaterials(ids + 3);
    faceData.setMappers(mappers);
    faceData.setTransparency(transparencies);
    vertexData.setNormals(vectors);
    vertexData.setTrueColors(trueColors);
    vertexData.setOrientationFlag(OdGiVertexData::kOdGiCounterClockwise);
    sparseEdges.setVisibility(visibility);
    sparseFaces.setNormals(vectors);
    sparseVertices.setTrueColors(trueColors);
  }

  // Makes the same calls in the same order for whichever destination it is given. The tests
  // compare by call index, so the sequence must not depend on the destination or on earlier draws.
  void draw(OdGiConveyorGeometry& g) const {
    g.circleProc(points[1], 2.0, normal, nullptr);
    g.circleProc(points[1], 2.0, normal, &extrusion);
    g.circleProc(points[0], points[1], points[2], nullptr);
    g.circleProc(points[0], points[1], points[2], &extrusion);
    g.circularArcProc(points[0], 3.0, normal, {1, 0, 0}, 1.5, kOdGiArcSector, nullptr);
    // The negative sweep checks that the direction of the arc is kept.
    g.circularArcProc(points[0], 3.0, normal, {1, 0, 0}, -1.5, kOdGiArcChord, &extrusion);
    g.circularArcProc(points[0], points[2], points[3], kOdGiArcSimple, nullptr);
    g.circularArcProc(points[0], points[2], points[3], kOdGiArcChord, &extrusion);
    // Marker -1 stands for no marker and takes no room in the record, as the layout test shows.
    // The calls below use other values, among them one beyond 32 bits and the negative -9.
    g.polylineProc(3, points, nullptr, nullptr, -1);
    g.polylineProc(3, points, &normal, &extrusion, 7);
    g.polylineProc(2, points, &normal, nullptr, 0x7FFFFFFF1LL);
    g.polylineProc(1, points, nullptr, &extrusion, -9);
    g.polygonProc(4, points, &normal, nullptr);
    // An extrusion without a normal is the one combination here that does not come back unchanged:
    // the replay supplies a zero normal, which the round-trip test allows for.
    g.polygonProc(4, points, nullptr, &extrusion);
    g.polygonProc(4, points, &normal, &extrusion);
    // Two rows of three points have 2 x 2 edges along the rows and 3 x 1 across them, 7 together,
    // and 1 x 2 = 2 faces.
    g.meshProc(2, 3, points, &edgeData, &faceData, &vertexData);
    g.meshProc(2, 3, points, &sparseEdges, &sparseFaces, &sparseVertices);
    g.meshProc(2, 3, points, nullptr, nullptr, nullptr);
    g.shellProc(6, points, 9, faceList, &edgeData, &faceData, &vertexData);
    g.shellProc(6, points, 9, faceList, &sparseEdges, nullptr, &sparseVertices);
    // A list length of 5 cuts the same face list off after the first loop, leaving a plain face
    // with four edges.
    g.shellProc(6, points, 5, faceList, nullptr, nullptr, nullptr);
    g.textProc(points[2], {1, 0, 0}, {0, 1, 0}, u"Hello", 5, true, style, nullptr);
    // Both characters lie outside the 8-bit range, so text stored in narrower units would not come
    // back intact.
    g.textProc(points[2], {1, 0, 0}, {0, 1, 0}, u"\u4e2d\u6587", 2, false, nullptr, &extrusion);
    g.shapeProc(points[3], {2, 0, 0}, {0, 2, 0}, 135, style, nullptr);
    g.shapeProc(points[3], {2, 0, 0}, {0, 2, 0}, -4, nullptr, &extrusion);
    // A cubic with five control points needs 5 + 3 + 1 = 9 knots; the same knots serve the curve
    // without weights and the one with them.
    const double knots[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    const auto controls =
        arrayOf<OdGePoint3dArray>({points[0], points[1], points[2], points[3], points[4]});
    g.nurbsProc(OdGeNurbCurve3d(3, OdGeKnotVector(9, knots), controls));
    const auto weights = arrayOf<OdGeDoubleArray>({1.0, 0.5, 2.0, 1.0, 1.0});
    g.nurbsProc(OdGeNurbCurve3d(3, OdGeKnotVector(9, knots), controls, weights));
    const OdGeEllipArc3d arc(points[1], {1, 0, 0}, {0, 1, 0}, 3.0, 1.5, 0.25, 4.0);
    g.ellipArcProc(arc, nullptr, kOdGiArcSimple, nullptr);
    g.ellipArcProc(arc, ends, kOdGiArcSector, nullptr);
    g.ellipArcProc(arc, nullptr, kOdGiArcChord, &extrusion);
    g.ellipArcProc(arc, ends, kOdGiArcSimple, &extrusion);
    // The three trailing numbers are all different, so exchanged fields would be noticed. The next
    // call covers a null image and a null boundary with a count of 0.
    g.rasterImageProc(points[0], {1, 0, 0}, {0, 1, 0}, image, boundary, 3, true, 40.0, 60.0, 25.0);
    g.rasterImageProc(points[0], {1, 0, 0}, {0, 1, 0}, nullptr, nullptr, 0, false, 50.0, 50.0, 0.0);
    g.metafileProc(points[1], {1, 0, 0}, {0, 1, 0}, metafile, false, true);
    g.xlineProc(points[0], points[2]);
    g.rayProc(points[1], points[3]);
  }
};

// Draws the scene once straight into the call recorder and once by way of the stream, then
// compares the two lists call by call.
TEST(GiGeometryRecorder, EveryPrimitiveComesBackAsItWasRecorded) {
  const Scene scene;
  OdTestConveyorRecorder direct;
  scene.draw(direct);
  OdGiGeometryRecorder recorder;
  EXPECT_EQ(recorder.pageSize(), 4096u);
  scene.draw(recorder);
  const std::vector<OdTestConveyorCall> replayed = replay(recorder);
  // Has to stop the test on a mismatch, because the loop uses an index into the replayed calls for
  // the direct ones too.
  ASSERT_EQ(replayed.size(), direct.calls().size());
  for (std::size_t i = 0; i < replayed.size(); ++i) {
    OdTestConveyorCall expected = direct.calls()[i];
    // The documented normalisations: a polygon with an extrusion keeps a pointer to its normal
    // (zero when none was given).
    if (expected.name == "polygonProc" && expected.extrusion && !expected.normal)
      expected.normal = OdGeVector3d();
    // A small tolerance is needed because not every number is stored as given: an elliptical arc
    // is recorded with its axes scaled by the radii, so the radii have to be worked out again.
    EXPECT_TRUE(odTestSameCall(replayed[i], expected, 1e-12))
        << "call " << i << "\nreplayed " << replayed[i] << "\nexpected " << expected;
  }
}

// Only the names of the primitives it receives (a cheap destination for many replays).
class CallNames : public OdGiEmptyGeometry {
public:
  void polylineProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*,
                    OdGsMarker) override {
    // These strings must equal the names that OdTestConveyorRecorder gives to the same calls,
    // since the cut test compares the two lists.
    names.push_back("polylineProc");
  }
  void polygonProc(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*) override {
    names.push_back("polygonProc");
  }
  void xlineProc(const OdGePoint3d&, const OdGePoint3d&) override { names.push_back("xlineProc"); }
  void rayProc(const OdGePoint3d&, const OdGePoint3d&) override { names.push_back("rayProc"); }
  void meshProc(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData*, const OdGiFaceData*,
                const OdGiVertexData*) override {
    names.push_back("meshProc");
  }
  void shellProc(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData*,
                 const OdGiFaceData*, const OdGiVertexData*) override {
    names.push_back("shellProc");
  }
  void circleProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&,
                  const OdGeVector3d*) override {
    // The trailing 3 keeps the three-point overload apart from the centre and radius form; with
    // one shared name a replay through the wrong overload would pass.
    names.push_back("circleProc3");
  }
  void circleProc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {
    names.push_back("circleProc");
  }
  void circularArcProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                       const OdGeVector3d*) override {
    names.push_back("circularArcProc3");
  }
  void circularArcProc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                       OdGiArcType, const OdGeVector3d*) override {
    names.push_back("circularArcProc");
  }
  void ellipArcProc(const OdGeEllipArc3d&, const OdGePoint3d*, OdGiArcType,
                    const OdGeVector3d*) override {
    names.push_back("ellipArcProc");
  }
  void nurbsProc(const OdGeNurbCurve3d&) override { names.push_back("nurbsProc"); }
  void textProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*,
                OdInt32, bool, const OdGiTextStyle*, const OdGeVector3d*) override {
    names.push_back("textProc");
  }
  void shapeProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, int,
                 const OdGiTextStyle*, const OdGeVector3d*) override {
    names.push_back("shapeProc");
  }
  void rasterImageProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                       const OdGiRasterImage*, const OdGePoint2d*, OdUInt32, bool, double, double,
                       double) override {
    names.push_back("rasterImageProc");
  }
  void metafileProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                    const OdGiMetafile*, bool, bool) override {
    names.push_back("metafileProc");
  }

  // Filled in the order of arrival, which lets the entries be checked against the full replay
  // index by index.
  std::vector<std::string> names;
};

// Tries each possible length of the stream, from empty to complete. A short stream must end in the
// end-of-file error after replaying nothing but calls that match the start of the full list.
TEST(GiGeometryRecorder, AStreamCutAnywhereReplaysAPrefixThenFails) {
  const Scene scene;
  OdGiGeometryRecorder recorder;
  scene.draw(recorder);
  const Bytes whole = recorded(recorder);
  const std::vector<OdTestConveyorCall> all = replay(recorder);
  // The bound is inclusive, as the last round with the complete stream is the one that must
  // succeed.
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    OdBlob stream;
    if (cut)
      stream.putBytes(whole.data(), OdUInt32(cut));
    stream.seek(0, OdSeek::kFromStart);
    CallNames calls;
    bool failed = false;
    try {
      // The end offset is that of the whole recording, not the cut. With the cut as the end, a
      // stream cut exactly between two records would finish normally instead of failing.
      OdGiGeometryPlayer(stream, calls).play(OdInt32(whole.size()));
    } catch (const OdError& error) {
      ASSERT_EQ(error.code(), eUnexpectedEndOfFile) << "cut at " << cut;
      failed = true;
    }
    ASSERT_EQ(failed, cut < whole.size()) << "cut at " << cut;
    // Guards the index into the full list below. How many calls arrive for a given cut is not
    // checked, only that they are the right ones in the right order.
    ASSERT_LE(calls.names.size(), all.size());
    for (std::size_t i = 0; i < calls.names.size(); ++i)
      ASSERT_EQ(calls.names[i], all[i].name) << "cut at " << cut << ", call " << i;
    if (!failed)
      EXPECT_EQ(calls.names.size(), all.size());
  }
}

// Pins the byte layout itself. A round trip alone would still pass if the recorder and the player
// changed their format together.
TEST(GiGeometryRecorder, RecordsAreLaidOutAsTabled) {
  const OdGePoint3d points[2] = {{1, 2, 3}, {4, 5, 6}};
  // One case: the call to record and a function that builds the bytes expected for it by hand.
  struct Row {
    const char* name;
    std::function<void(OdGiConveyorGeometry&)> draw;
    std::function<void(Bytes&)> expected;
  };
  const Row rows[] = {
      {"polyline without options",
       [&](OdGiConveyorGeometry& g) { g.polylineProc(2, points, nullptr, nullptr, -1); },
       [&](Bytes& b) {
         append(b, OdInt32(5));
         append(b, OdInt32(2));
         append(b, points);
         // The options word is written even when it is 0, and with marker -1 nothing follows it.
         append(b, OdInt32(0));
       }},
      {"polyline with marker 7 and no normal",
       [&](OdGiConveyorGeometry& g) { g.polylineProc(2, points, nullptr, nullptr, 7); },
       [&](Bytes& b) {
         append(b, OdInt32(5));
         append(b, OdInt32(2));
         append(b, points);
         // Option 4 announces a marker, which then follows as 64 bits; neither a normal nor an
         // extrusion is written in between.
         append(b, OdInt32(4));
         append(b, OdInt64(7));
       }},
      {"elliptical arc with extrusion and end points",
       [&](OdGiConveyorGeometry& g) {
         const OdGeEllipArc3d arc(points[0], {1, 0, 0}, {0, 1, 0}, 2.0, 1.0, 0.5, 1.5);
         const OdGeVector3d extrusion(0, 0, 3);
         g.ellipArcProc(arc, points, kOdGiArcChord, &extrusion);
       },
       [&](Bytes& b) {
         append(b, OdInt32(14));
         append(b, points[0]);
         // The axes are stored multiplied by their radii, 2.0 x (1, 0, 0) and 1.0 x (0, 1, 0), and
         // the record has no separate radii.
         append(b, OdGeVector3d(2, 0, 0));
         append(b, OdGeVector3d(0, 1, 0));
         append(b, 0.5);
         append(b, 1.5);
         append(b, OdInt16(2));
         append(b, OdInt16(3));
         // The optional parts come last, the extrusion ahead of the two end points.
         append(b, OdGeVector3d(0, 0, 3));
         append(b, points);
       }},
      {"text of five characters",
       [&](OdGiConveyorGeometry& g) {
         g.textProc(points[0], {1, 0, 0}, {0, 1, 0}, u"abcde", 5, false, nullptr, nullptr);
       },
       [&](Bytes& b) {
         append(b, OdInt32(11));
         append(b, points[0]);
         append(b, OdGeVector3d(1, 0, 0));
         append(b, OdGeVector3d(0, 1, 0));
         // The length counts 16-bit characters, and no terminator is written after them.
         append(b, OdInt32(5));
         for (char16_t c : std::u16string(u"abcde"))
           append(b, c);
         append(b, OdUInt8(0));
         // The style is recorded as a bare pointer. Its width is that of the platform's pointers,
         // and its value has a meaning only inside the running process.
         append(b, static_cast<const void*>(nullptr));
         // A missing extrusion takes up its room as a zero vector, where a polyline would leave it
         // out through its options.
         append(b, OdGeVector3d());
       }},
      {"text with a negative length",
       [&](OdGiConveyorGeometry& g) {
         g.textProc(points[0], {1, 0, 0}, {0, 1, 0}, u"abc", -1, true, nullptr, nullptr);
       },
       [&](Bytes& b) {
         append(b, OdInt32(11));
         append(b, points[0]);
         append(b, OdGeVector3d(1, 0, 0));
         append(b, OdGeVector3d(0, 1, 0));
         // A negative length is recorded as no text at all; the string is not measured up to its
         // terminator.
         append(b, OdInt32(0));
         append(b, OdUInt8(1));
         append(b, static_cast<const void*>(nullptr));
         append(b, OdGeVector3d());
       }},
      {"direction form of a ray",
       [&](OdGiConveyorGeometry& g) {
         g.rayDirProc(points[0], {1, 1, 1});
       },
       [&](Bytes& b) {
         append(b, OdInt32(18));
         append(b, points[0]);
         // The direction form is stored as a second point on the ray: (1, 2, 3) + (1, 1, 1) = (2,
         // 3, 4).
         append(b, OdGePoint3d(2, 3, 4));
       }},
      {"not recorded",
       [&](OdGiConveyorGeometry& g) {
         // Neither of these calls may leave a byte behind, so the expected recording is empty.
         g.setExtentsProc(points);
         g.reservedPrimitiveProc(1, 2, 3, 4, 5);
       },
       [&](Bytes&) {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own recorder, so its record starts at offset 0 and no bytes of an earlier
    // row are compared.
    OdGiGeometryRecorder recorder;
    row.draw(recorder);
    Bytes expected;
    row.expected(expected);
    EXPECT_EQ(recorded(recorder), expected);
  }
}

// Attribute arrays are stored without a length. The recorder and the player both have to derive it
// from the mesh size or the face list, and a wrong count would shift whatever comes after.
TEST(GiGeometryRecorder, AttributeBlocksAreCountedFromTheirPrimitive) {
  // A 3 x 4 mesh has 3 x 3 + 4 x 2 = 17 edges and 2 x 3 = 6 faces.
  std::vector<OdGePoint3d> grid;
  // The points run along the rows, four to a row, to suit the 3 x 4 mesh: i = 5 gives (1, 1, 0).
  for (int i = 0; i < 12; ++i)
    grid.emplace_back(i % 4, i / 4, 0);
  std::vector<OdUInt16> edgeColors(17);
  // The colours 1 to 17 are all different, so a missing, surplus or displaced entry is visible.
  for (std::size_t i = 0; i < edgeColors.size(); ++i)
    edgeColors[i] = OdUInt16(i + 1);
  std::vector<OdGeVector3d> faceNormals(6, OdGeVector3d(0, 0, 1));
  OdGiEdgeData edges;
  edges.setColors(edgeColors.data());
  OdGiFaceData faces;
  faces.setNormals(faceNormals.data());
  OdGiGeometryRecorder recorder;
  recorder.meshProc(3, 4, grid.data(), &edges, &faces, nullptr);
  Bytes expected;
  append(expected, OdInt32(8));
  append(expected, OdInt32(3));
  append(expected, OdInt32(4));
  for (const OdGePoint3d& point : grid)
    append(expected, point);
  append(expected, OdUInt8(1)); // edge block
  // Each array has a presence byte of its own, followed by its entries only when that byte is 1.
  // Here 17 colours follow, then five zero bytes for the absent edge arrays.
  append(expected, OdUInt8(1));
  for (OdUInt16 color : edgeColors)
    append(expected, color);
  for (int i = 0; i < 5; ++i)
    append(expected, OdUInt8(0));
  append(expected, OdUInt8(1)); // face block
  // A face block has nine arrays and the normals are the fifth: four absent ones, the six normals,
  // then four more absent ones.
  for (int i = 0; i < 4; ++i)
    append(expected, OdUInt8(0));
  append(expected, OdUInt8(1));
  for (const OdGeVector3d& normal : faceNormals)
    append(expected, normal);
  for (int i = 0; i < 4; ++i)
    append(expected, OdUInt8(0));
  append(expected, OdUInt8(0)); // no vertex block
  EXPECT_EQ(recorded(recorder), expected);
  const std::vector<OdTestConveyorCall> mesh = replay(recorder);
  ASSERT_EQ(mesh.size(), 1u);
  // The vectors compare by length too, which shows that the player found 17 edges and 6 faces
  // again from the mesh size alone.
  EXPECT_EQ(mesh[0].edgeColors, edgeColors);
  EXPECT_EQ(mesh[0].faceNormals, faceNormals);

  // A shell whose face list is (4, 0, 1, 2, 3, -3, 4, 5, 6): 7 edges, 1 face; the vertex block
  // always has its orientation.
  const OdGePoint3d vertices[7] = {};
  // The indices run up to 6, which is why this shell has seven vertices; its single face needs
  // just one marker.
  const OdInt32 faceList[] = {4, 0, 1, 2, 3, -3, 4, 5, 6};
  const OdUInt8 visible[7] = {1, 1, 1, 1, 0, 0, 0};
  const OdGsMarker faceMarkers[1] = {-2};
  OdGiEdgeData shellEdges;
  shellEdges.setVisibility(visible);
  OdGiFaceData shellFaces;
  shellFaces.setSelectionMarkers(faceMarkers);
  OdGiVertexData vertexData;
  vertexData.setOrientationFlag(0x12345);
  OdGiGeometryRecorder shell;
  shell.shellProc(7, vertices, 9, faceList, &shellEdges, &shellFaces, &vertexData);
  // Only the end of the record is built byte by byte; the fixed part before it is checked through
  // the total size.
  Bytes tail;
  append(tail, OdUInt8(1)); // edge block: five absent arrays, then seven visibilities
  for (int i = 0; i < 5; ++i)
    append(tail, OdUInt8(0));
  append(tail, OdUInt8(1));
  for (OdUInt8 flag : visible)
    append(tail, flag);
  append(tail, OdUInt8(1)); // face block: markers as int64
  for (int i = 0; i < 3; ++i)
    append(tail, OdUInt8(0));
  append(tail, OdUInt8(1));
  append(tail, OdInt64(-2));
  for (int i = 0; i < 5; ++i)
    append(tail, OdUInt8(0));
  append(tail, OdUInt8(1)); // vertex block: the orientation's low 16 bits
  // The flag 0x12345 does not fit into 16 bits, and the upper part is dropped: 0x2345 remains.
  append(tail, OdInt16(0x2345));
  append(tail, OdUInt8(0));
  append(tail, OdUInt8(0));
  const Bytes all = recorded(shell);
  // Without this check a recording that is too short would move the iterator below to before the
  // beginning of the buffer.
  ASSERT_GE(all.size(), tail.size());
  EXPECT_EQ(Bytes(all.end() - OdInt64(tail.size()), all.end()), tail);
  // The parts are the code, the vertex count, seven points of 24 bytes, the list length and nine
  // 32-bit entries: 216 bytes ahead of the attribute blocks.
  EXPECT_EQ(all.size(), 4 + 4 + 7 * 24 + 4 + 9 * 4 + tail.size());
}

TEST(GiGeometryRecorder, ReplayNormalisesOptionalArguments) {
  const OdGePoint3d points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const OdGeVector3d zero;
  const OdGeVector3d up(0, 0, 1);
  OdGiGeometryRecorder recorder;
  // The three polygons cover a zero extrusion alone, a zero normal alone and both zero, because
  // the outcome for the normal depends on the extrusion.
  recorder.polygonProc(3, points, &up, &zero);
  recorder.polygonProc(3, points, &zero, &up);
  recorder.polygonProc(3, points, &zero, &zero);
  recorder.circleProc(points[0], 1.0, up, &zero);
  recorder.textProcEx(points[0], {1, 0, 0}, {0, 1, 0}, u"ab", 2, false, nullptr, &up, nullptr);
  // The temporary vector lives until the end of the full expression, so the face list stays valid
  // for the length of the call. It describes one triangle.
  recorder.ttfPolyDrawProc(3, points, 4, std::vector<OdInt32>{3, 0, 1, 2}.data(), nullptr, nullptr);
  const std::vector<OdTestConveyorCall> calls = replay(recorder);
  ASSERT_EQ(calls.size(), 6u);
  // A zero extrusion goes and then a zero normal; a non-zero extrusion keeps both.
  EXPECT_EQ(calls[0].normal, up);
  EXPECT_FALSE(calls[0].extrusion);
  EXPECT_EQ(calls[1].normal, zero);
  EXPECT_EQ(calls[1].extrusion, up);
  EXPECT_FALSE(calls[2].normal);
  EXPECT_FALSE(calls[2].extrusion);
  EXPECT_FALSE(calls[3].extrusion);
  EXPECT_EQ(calls[4].name, "textProc");
  EXPECT_EQ(calls[4].extrusion, up);
  EXPECT_EQ(calls[5].name, "shellProc");
  EXPECT_FALSE(calls[5].hasEdgeData);

  // A periodic NURBS curve comes back non-periodic with its degree, knots and control points.
  const double knots[] = {0, 0, 0, 1, 1, 1};
  const auto controls = arrayOf<OdGePoint3dArray>({points[0], points[1], points[2]});
  const OdGeNurbCurve3d periodic(2, OdGeKnotVector(6, knots), controls, true);
  OdTestConveyorRecorder direct;
  // Serves as the baseline: the replay is compared with what the curve itself delivers, not with
  // the arguments it was built from.
  direct.nurbsProc(periodic);
  OdGiGeometryRecorder curve;
  curve.nurbsProc(periodic);
  const std::vector<OdTestConveyorCall> replayed = replay(curve);
  ASSERT_EQ(replayed.size(), 1u);
  // Makes sure that the source really reports itself as periodic, otherwise the next check would
  // prove nothing.
  EXPECT_TRUE(direct.calls()[0].periodic);
  EXPECT_FALSE(replayed[0].periodic);
  EXPECT_EQ(replayed[0].degree, direct.calls()[0].degree);
  EXPECT_EQ(replayed[0].knots, direct.calls()[0].knots);
  EXPECT_EQ(replayed[0].points, direct.calls()[0].points);
}

TEST(GiGeometryRecorder, PlayingStopsAtTheEndOffsetAndRefusesUnknownCodes) {
  const OdGePoint3d points[2] = {{0, 0, 0}, {1, 1, 1}};
  OdGiGeometryRecorder recorder;
  recorder.xlineProc(points[0], points[1]);
  // This offset is both the end of the first record and the start of the second.
  const OdInt32 first = OdInt32(recorder.tell());
  recorder.rayProc(points[0], points[1]);
  recorder.seek(first, OdSeek::kFromStart);
  OdTestConveyorRecorder calls;
  // The stream already stands at the end offset, so nothing may be played although a complete ray
  // record follows.
  OdGiGeometryPlayer(recorder, calls).play(first);
  EXPECT_TRUE(calls.calls().empty());

  // Rewound, a new recording overwrites from the start and leaves the length alone.
  const OdUInt64 length = recorder.length();
  recorder.seek(0, OdSeek::kFromStart);
  recorder.rayProc(points[1], points[0]);
  // The length still covers the older second record, so only the position tells where the new
  // recording ends.
  EXPECT_EQ(recorder.length(), length);
  recorder.seek(0, OdSeek::kFromStart);
  OdGiGeometryPlayer(recorder, calls).play(first);
  ASSERT_EQ(calls.calls().size(), 1u);
  EXPECT_EQ(calls.calls()[0].name, "rayProc");

  // The codes include gaps between known ones as well as values below and above them, such as 19
  // just after the 18 of a ray.
  for (const OdInt32 code : {0, 6, 10, 19, 42, -1}) {
    SCOPED_TRACE(code);
    OdBlob stream;
    stream.putBytes(&code, 4);
    stream.seek(0, OdSeek::kFromStart);
    try {
      // The stream holds only the code. The error must therefore come from the code itself, before
      // an attempt to read a body could report the end of the file.
      OdGiGeometryPlayer(stream, calls).play(4);
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
  }
}

} // namespace
