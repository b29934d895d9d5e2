// The metafiler: polyline and shell runs merged into one record each, traits recorded only where
// they changed and before a primitive, and a recorded drawable that plays back as it was drawn.

#include "graphics/vectorise/metafile/OdGiMetafileRecords.h"
#include "graphics/vectorise/metafile/OdGiMetafiler.h"
#include "graphics/vectorise/metafile/OdGiTraitsRecorder.h"
#include "graphics/vectorise/metafile/tests/MetafileTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/testsupport/OdTestPolyline.h"

#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using Kinds = std::vector<std::type_index>;

const OdGePoint3d kLine[2] = {{0, 0, 0}, {1, 0, 0}};
const OdGePoint3d kSquare[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
// A face list holds the number of corners and then their indices, so this one square takes five
// entries. The shell calls pass that 5, the length of the list, not the number of faces.
const OdInt32 kSquareFaces[5] = {4, 0, 1, 2, 3};

// Each test draws into a metafiler that records into m_metafile, ends the recording with finish()
// and then reads the records by their dynamic types or plays them into a recorder.
class GiMetafiler : public ::testing::Test {
protected:
  // The context is in place before the metafile is attached, so nothing is recorded without one.
  void SetUp() override {
    m_metafiler = OdGiMetafiler::createObject();
    m_metafiler->setDrawContext(&m_context);
    m_metafile = OdGiGeometryMetafile::createObject();
    m_metafiler->setMetafile(m_metafile.get());
  }
  // Detaches the context while it still exists. The null check lets a test release the metafiler
  // itself.
  void TearDown() override {
    if (!m_metafiler.isNull())
      m_metafiler->setDrawContext(nullptr);
  }
  // The primitives are called on the implementation class, which the public metafiler pointer does
  // not offer. The cast is unchecked and relies on createObject() having made an
  // OdGiMetafilerImpl.
  OdGiConveyorGeometry& geometry() { return *static_cast<OdGiMetafilerImpl*>(m_metafiler.get()); }
  Kinds kinds() const { return odTestRecordKinds(*m_metafile); }
  // Taking the metafile away ends the recording. A run of polylines or shells stays open as long
  // as another call may join it, so the tests do this before they look at the records.
  void finish() { m_metafiler->setMetafile(nullptr); }

  // Members are destroyed in reverse order: the runtime and the module are up before the metafiler
  // and the metafile are created and go down after them, and the context outlives the metafiler
  // too.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdTestConveyorContext m_context;
  OdGiMetafilerPtr m_metafiler;
  OdGiGeometryMetafilePtr m_metafile;
};

// Traced: three calls with marker 4 and the same normal give one record, marker 5 opens the
// second, and the missing normal opens the third. The last two calls add nothing, so three records
// remain from seven calls.
TEST_F(GiMetafiler, EqualPolylinesMergeAndADifferenceEndsTheRun) {
  const OdGeVector3d normal(0, 0, 1);
  geometry().polylineProc(2, kLine, &normal, nullptr, 4);
  geometry().polylineProc(4, kSquare, &normal, nullptr, 4);
  geometry().polylineProc(2, kLine, &normal, nullptr, 4);
  // Another marker, then another normal: two more runs.
  geometry().polylineProc(2, kLine, &normal, nullptr, 5);
  geometry().polylineProc(2, kLine, nullptr, nullptr, 5);
  // Nothing for no points.
  geometry().polylineProc(0, kLine, nullptr, nullptr, 5);
  // A count without points is dropped just like points without a count.
  geometry().polylineProc(3, nullptr, nullptr, nullptr, 5);
  finish();
  ASSERT_EQ(kinds(),
            (Kinds{typeid(RecPolylineArray), typeid(RecPolylineArray), typeid(RecPolylineArray)}));
  const auto* first = odTestRecordAt<RecPolylineArray>(*m_metafile, 0);
  EXPECT_EQ(first->numPolylines(), 3);
  ASSERT_NE(first->counts(), nullptr);
  // The counts keep the polylines apart inside the merged record: 2, 4 and 2 points in the order
  // of the calls, though the lengths differ.
  EXPECT_EQ(std::vector<OdInt32>(first->counts(), first->counts() + 3),
            (std::vector<OdInt32>{2, 4, 2}));
  EXPECT_EQ(first->marker(), 4);
  const auto* single = odTestRecordAt<RecPolylineArray>(*m_metafile, 1);
  // A run of one polyline needs no list of counts, so counts() is null and numPoints() alone gives
  // its length. Code that reads counts() has to allow for that.
  EXPECT_EQ(single->counts(), nullptr);
  EXPECT_EQ(single->numPoints(), 2);
  // A missing normal stays missing in the record and is not replaced by a default one.
  EXPECT_EQ(odTestRecordAt<RecPolylineArray>(*m_metafile, 2)->normal(), nullptr);
}

TEST_F(GiMetafiler, OtherPrimitivesEndRunsAndUnboundedLinesLeaveNoRecord) {
  geometry().polylineProc(2, kLine, nullptr, nullptr, -1);
  // These three calls lie between two equal polylines. They leave no record and do not end the run
  // either, which is why the first record holds two polylines.
  geometry().xlineProc(kLine[0], kLine[1]);
  geometry().rayDirProc(kLine[0], OdGeVector3d::kXAxis);
  geometry().setExtentsProc(kLine, true);
  geometry().polylineProc(2, kLine, nullptr, nullptr, -1);
  // The circle does leave a record, so the run has to be closed before it; otherwise the polyline
  // drawn after it would play before it.
  geometry().circleProc(OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis, nullptr);
  geometry().polylineProc(2, kLine, nullptr, nullptr, -1);
  // A polygon without points leaves no record, just as an empty polyline does.
  geometry().polygonProc(0, kSquare, nullptr, nullptr);
  finish();
  EXPECT_EQ(kinds(),
            (Kinds{typeid(RecPolylineArray), typeid(RecCircle), typeid(RecPolylineArray)}));
  EXPECT_EQ(odTestRecordAt<RecPolylineArray>(*m_metafile, 0)->numPolylines(), 2);
}

// Curves are recorded whole, so that they are sampled where they play, at the deviation the
// playing view asks for, as a drawing without the cache samples them: the arc of a polyline
// stays an arc beside the polyline's straight segments, and a NURBS curve stays a curve.
TEST_F(GiMetafiler, ArcsOfPolylinesAndNurbsCurvesAreKeptWhole) {
  OdStaticRxObject<OdTestPolyline> polyline;
  polyline.addVertex(0, 0);
  // The 1.0 curves the segment that starts at this vertex, from (10, 0) to (20, 0); the segment
  // before it stays straight. One plineProc call therefore gives two records, a polyline and an
  // arc.
  polyline.addVertex(10, 0, 1.0);
  polyline.addVertex(20, 0);
  geometry().plineProc(polyline, nullptr, 0, 2);
  OdGePoint3dArray controls;
  for (const double x : {0.0, 5.0, 10.0})
    controls.append(OdGePoint3d(x, x == 5.0 ? 5.0 : 0.0, 0.0));
  OdGeDoubleArray knots;
  // Three control points of degree 2 need 3 + 2 + 1 = 6 knots. The threefold end knots make the
  // curve start and end on its outer control points.
  for (const double knot : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
    knots.append(knot);
  const OdGeNurbCurve3d curve(2, OdGeKnotVector(knots), controls, OdGeDoubleArray(), false);
  geometry().nurbsProc(curve);
  finish();
  ASSERT_EQ(kinds(), (Kinds{typeid(RecPolylineArray), typeid(RecCircularArc), typeid(RecNurbs)}));

  OdTestConveyorRecorder played;
  m_metafile->play(played, &m_context);
  // Playing gives one call for each of the three records, so the curves arrive as curves and not
  // as a row of points.
  ASSERT_EQ(played.calls().size(), 3u);
  EXPECT_EQ(played.calls()[1].name, "circularArcProc");
  EXPECT_EQ(played.calls()[2].name, "nurbsProc");
}

// SHX text is kept as text: its characters as given (a negative length up to the zero), and its
// style, one copy for every text of an equal style.
TEST_F(GiMetafiler, ShxTextsKeepTheirCharactersAndShareOneCopyOfEqualStyles) {
  OdGiTextStyle style;
  style.setFontFileName(u"txt.shx");
  style.setTextSize(2.0);
  // A separate object with equal values: the sharing checked below has to come from comparing
  // styles, not from comparing their addresses.
  OdGiTextStyle equal = style;
  OdGiTextStyle taller = style;
  taller.setTextSize(3.0);
  const OdGeVector3d u(1, 0, 0), v(0, 1, 0);
  const OdGeExtents3d box(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0));
  geometry().textProc(OdGePoint3d(0, 0, 0), u, v, u"T12", -1, false, &style, nullptr);
  // The string has five characters and the length is 4, so the last one must not be recorded. This
  // text also goes in through textProcEx and as raw text.
  geometry().textProcEx(OdGePoint3d(1, 0, 0), u, v, u"中文标注图", 4, true, &equal, nullptr, &box);
  geometry().textProc(OdGePoint3d(2, 0, 0), u, v, u"T3", 2, false, &taller, nullptr);
  // Returns to the first style after a different one, so the copy must be found again although it
  // was not the last one used.
  geometry().textProc(OdGePoint3d(3, 0, 0), u, v, u"T4", 2, false, &style, nullptr);
  finish();
  // Changes the caller's style after the recording. The played text must still show 2.0, which it
  // would not if the record merely pointed at this object.
  style.setTextSize(5.0);

  OdTestConveyorRecorder played;
  m_metafile->play(played, &m_context);
  // The text given through textProcEx is counted among these four as well.
  const auto calls = played.callsNamed("textProc");
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].text, u"T12");
  EXPECT_EQ(calls[1].text, u"中文标注");
  EXPECT_TRUE(calls[1].raw);
  EXPECT_EQ(calls[2].text, u"T3");
  EXPECT_TRUE(calls[3].points[0].isEqualTo(OdGePoint3d(3, 0, 0)));
  // The addresses tell how many copies there are: texts 0, 1 and 3 share one, and text 2 with its
  // size of 3.0 has another.
  EXPECT_EQ(calls[0].object, calls[1].object);
  EXPECT_EQ(calls[0].object, calls[3].object);
  EXPECT_NE(calls[0].object, calls[2].object);
  EXPECT_EQ(static_cast<const OdGiTextStyle*>(calls[0].object)->textSize(), 2.0);
  EXPECT_EQ(static_cast<const OdGiTextStyle*>(calls[2].object)->textSize(), 3.0);
  EXPECT_TRUE(static_cast<const OdGiTextStyle*>(calls[0].object)->isShxFont());
}

TEST_F(GiMetafiler, PlainShellsJoinTheBufferAndShellsWithFaceTraitsStandAlone) {
  const OdGeVector3d normals[1] = {OdGeVector3d(0, 0, 1)};
  OdGiFaceData withNormals;
  withNormals.setNormals(normals);
  const OdUInt16 colors[1] = {3};
  OdGiFaceData withColors;
  withColors.setColors(colors);

  // Puts a full traits record ahead of the shells. Without it the later recording would be the
  // first one and so a full record, not the single colour record expected below.
  m_metafiler->saveEffectiveTraits();
  geometry().shellProc(4, kSquare, 5, kSquareFaces, nullptr, nullptr, nullptr);
  geometry().shellProc(4, kSquare, 5, kSquareFaces, nullptr, &withNormals, nullptr);
  // Face colours keep this shell out of the buffer. The two shells before it are written first, so
  // the order of drawing is kept.
  geometry().shellProc(4, kSquare, 5, kSquareFaces, nullptr, &withColors, nullptr);
  // The colour is recorded again at the next traits recording although it did not change.
  m_metafiler->saveEffectiveTraits();
  geometry().polylineProc(2, kLine, nullptr, nullptr, -1);
  finish();
  // The colour record before the polyline comes from the coloured shell: its face colours force
  // the colour to be recorded anew, so that the polyline does not depend on the colour its faces
  // used.
  EXPECT_EQ(kinds(), (Kinds{typeid(RecTraits), typeid(RecShellArray), typeid(RecShell),
                            typeid(RecTraitsSubTrueColorTM), typeid(RecPolylineArray)}));
  const auto* shells = odTestRecordAt<RecShellArray>(*m_metafile, 1);
  ASSERT_EQ(shells->numEntries(), 2);
  // Normals do not keep a shell out of the array. Each entry has its own count of them, so shells
  // with and without normals can lie side by side.
  EXPECT_EQ(shells->entries()[0].numNormals, 0);
  EXPECT_EQ(shells->entries()[1].numNormals, 1);
  // The shell's attribute handling told the context that traits changed.
  EXPECT_FALSE(m_context.m_events.empty());
}

TEST_F(GiMetafiler, TraitsAreRecordedOnlyBeforeAPrimitive) {
  OdGiSubEntityTraitsValues values;
  // The call reports success, yet the traits are held back until a primitive needs them. As none
  // follows, the metafile stays empty.
  EXPECT_TRUE(m_metafiler->saveTraits(&values, nullptr));
  finish();
  EXPECT_TRUE(kinds().empty());

  // Unchanged traits with draw flag 0x2 do not end a polyline run; other traits do.
  m_metafile->clear();
  // Attaching the metafile again starts the traits afresh, so the next primitive is preceded by a
  // full record.
  m_metafiler->setMetafile(m_metafile.get());
  values.m_drawFlags = 0x2;
  m_metafiler->saveTraits(&values, nullptr);
  geometry().polylineProc(2, kLine, nullptr, nullptr, -1);
  m_metafiler->saveTraits(&values, nullptr);
  geometry().polylineProc(2, kLine, nullptr, nullptr, -1);
  // A real change: the open run of two polylines is closed, the line weight gets a record of its
  // own, and the third polyline starts a new run behind it.
  values.m_lineWeight = 25;
  m_metafiler->saveTraits(&values, nullptr);
  geometry().polylineProc(2, kLine, nullptr, nullptr, -1);
  finish();
  EXPECT_EQ(kinds(), (Kinds{typeid(RecTraits), typeid(RecPolylineArray),
                            typeid(RecTraitsSubLineWeightTM), typeid(RecPolylineArray)}));
  EXPECT_EQ(odTestRecordAt<RecPolylineArray>(*m_metafile, 1)->numPolylines(), 2);
}

TEST_F(GiMetafiler, WithoutAMetafileNothingIsRecordedAndAFilledOneIsContinued) {
  // SetUp attached the metafile. From here on it exists but is detached, so it would show a record
  // that was written by mistake.
  m_metafiler->setMetafile(nullptr);
  OdGiSubEntityTraitsValues values;
  EXPECT_FALSE(m_metafiler->saveTraits(&values, nullptr));
  geometry().polylineProc(2, kLine, nullptr, nullptr, -1);
  geometry().circleProc(OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis, nullptr);
  geometry().shellProc(4, kSquare, 5, kSquareFaces, nullptr, nullptr, nullptr);
  // Flushing with no metafile attached must find nothing to write.
  m_metafiler->flush(true);
  EXPECT_TRUE(m_metafile->isEmpty());

  m_metafiler->setMetafile(m_metafile.get());
  geometry().circleProc(OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis, nullptr);
  finish();
  // Attaching does not clear the metafile: the circle of the first recording stays and the polygon
  // is appended behind it.
  m_metafiler->setMetafile(m_metafile.get());
  geometry().polygonProc(4, kSquare, nullptr, nullptr);
  finish();
  EXPECT_EQ(kinds(), (Kinds{typeid(RecCircle), typeid(RecPolygon)}));
}

TEST_F(GiMetafiler, ImagesAndNestedMetafilesAreKeptAsClones) {
  class TestMetafile : public OdGiMetafile {
  public:
    // The clone is a new object, so comparing addresses at playback is enough to tell it from the
    // one on the stack.
    OdRxObjectPtr cloneObject() const override {
      return OdRxObjectImpl<TestMetafile>::createObject();
    }
  };
  OdStaticRxObject<TestMetafile> nested;
  OdStaticRxObject<OdTestCloneableImage> image;
  geometry().metafileProc(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, &nested,
                          false, true);
  // Brightness 50, contrast 50 and fade 0 are the neutral values, so the image is kept as a plain
  // clone and this test offers no raster processor.
  geometry().rasterImageProc(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                             &image, nullptr, 0, false, 50, 50, 0);
  finish();
  OdTestConveyorRecorder played;
  m_metafile->play(played, &m_context);
  ASSERT_EQ(played.calls().size(), 2u);
  EXPECT_NE(played.calls()[0].object, &nested);
  // The two flags of the call, false and true, come back as 0.0 and 1.0 in the order they were
  // given.
  EXPECT_EQ(played.calls()[0].scalars, (std::vector<double>{0.0, 1.0}));
  EXPECT_NE(played.calls()[1].object, &image);
}

// Effective traits at each primitive call, as the playing context holds them.
class TraitsStampingGeometry : public OdTestConveyorRecorder {
public:
  // Keeps a reference, not a copy: the stamps have to see the traits as they are at each call, and
  // the traits must outlive this object.
  explicit TraitsStampingGeometry(const OdGiSubEntityTraitsValues& traits) : m_traits(traits) {}
  struct Stamp {
    std::string call;
    OdUInt32 color;
    OdDbStub* layer;
    OdDbStub* linetype;
    OdInt32 lineWeight;
    // Compares all five members, so a call under a wrong layer or line weight fails even if the
    // primitive is right.
    bool operator==(const Stamp&) const = default;
  };
  // Reads the name of the last recorded call, so each override first calls the base class and then
  // stamps; the other way round it would take the name of the call before, or read from an empty
  // list.
  void stamp() {
    m_stamps.push_back({calls().back().name, m_traits.m_color.color(), m_traits.m_layer,
                        m_traits.m_linetype, m_traits.m_lineWeight});
  }
  // Stamps and calls are matched by index. A primitive without an override here would be recorded
  // but not stamped and shift the later pairs, so a new primitive in the script needs an override
  // too.
  void polylineProc(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker marker) override {
    OdTestConveyorRecorder::polylineProc(n, p, normal, extrusion, marker);
    stamp();
  }
  void shellProc(OdInt32 n, const OdGePoint3d* p, OdInt32 size, const OdInt32* faces,
                 const OdGiEdgeData* e, const OdGiFaceData* f, const OdGiVertexData* v) override {
    OdTestConveyorRecorder::shellProc(n, p, size, faces, e, f, v);
    stamp();
  }
  void circleProc(const OdGePoint3d& c, double r, const OdGeVector3d& n,
                  const OdGeVector3d* x) override {
    OdTestConveyorRecorder::circleProc(c, r, n, x);
    stamp();
  }
  void circularArcProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d& s,
                       double a, OdGiArcType t, const OdGeVector3d* x) override {
    OdTestConveyorRecorder::circularArcProc(c, r, n, s, a, t, x);
    stamp();
  }
  void rasterImageProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* b, OdUInt32 nb, bool t,
                       double br, double co, double fa) override {
    OdTestConveyorRecorder::rasterImageProc(o, u, v, image, b, nb, t, br, co, fa);
    stamp();
  }

  const OdGiSubEntityTraitsValues& m_traits;
  std::vector<Stamp> m_stamps;
};

TEST_F(GiMetafiler, ARecordedDrawablePlaysTheSameCallsUnderTheSameTraits) {
  // Stands for the whole test, since the image with contrast 60 needs a processor that can adjust
  // it.
  OdTestRasterProcessorScope processor;
  OdStaticRxObject<OdTestCloneableImage> image(8, 4, 8);
  const OdGeVector3d normal(0, 0, 1);
  const OdUInt16 faceColors[1] = {5};
  OdGiFaceData colouredFace;
  colouredFace.setColors(faceColors);
  OdGiSubEntityTraitsValues byBlock;
  byBlock.m_color = OdCmPackedColor(0xC3000006u);

  // The drawable: traits changes (the last through ByBlock traits), polyline runs, curves,
  // shells with and without attributes and an image with contrast 60.
  auto script = [&](OdGiConveyorGeometry& out, OdGiSubEntityTraitsValues& traits,
                    const std::function<void(const OdGiSubEntityTraitsValues*)>& changed) {
    // The script sets the traits first and reports the change afterwards, so the callback finds
    // the new values in place.
    traits.m_color = OdCmPackedColor(0xC3000001u);
    changed(nullptr);
    out.polylineProc(2, kLine, &normal, nullptr, -1);
    // Equal to the call before, so both go into one record; playing must split it into two calls
    // again or the numbers of stamps differ.
    out.polylineProc(2, kLine, &normal, nullptr, -1);
    out.polylineProc(4, kSquare, nullptr, nullptr, 3);
    traits.m_layer = odTestStub(2);
    traits.m_lineWeight = 30;
    changed(nullptr);
    out.circleProc(OdGePoint3d::kOrigin, 2.0, normal, nullptr);
    out.circularArcProc(OdGePoint3d::kOrigin, 2.0, normal, OdGeVector3d::kXAxis, 1.0,
                        kOdGiArcSimple, nullptr);
    out.polylineProc(2, kLine, &normal, nullptr, -1);
    traits.m_linetype = odTestStub(3);
    traits.m_color = OdCmPackedColor(0xC1000000u);
    changed(&byBlock);
    out.shellProc(4, kSquare, 5, kSquareFaces, nullptr, nullptr, nullptr);
    // The coloured shell stands between two plain ones to show that its face colour does not leak
    // into the traits of the shell after it.
    out.shellProc(4, kSquare, 5, kSquareFaces, nullptr, &colouredFace, nullptr);
    out.shellProc(4, kSquare, 5, kSquareFaces, nullptr, nullptr, nullptr);
    out.rasterImageProc(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, &image,
                        nullptr, 0, false, 50, 60, 0);
  };

  // Drawn directly.
  OdGiSubEntityTraitsValues direct;
  TraitsStampingGeometry directOut(direct);
  // Nothing to do on a change here: directOut reads the very values the script writes.
  script(directOut, direct, [](const OdGiSubEntityTraitsValues*) {});

  // Recorded: the vectoriser hands every change of traits to the metafiler, then played.
  script(geometry(), m_context.m_record, [&](const OdGiSubEntityTraitsValues* byBlockTraits) {
    if (byBlockTraits)
      m_metafiler->saveEffectiveTraits(byBlockTraits);
    else
      m_metafiler->saveEffectiveTraits();
  });
  finish();
  // A fresh context: the traits found in it during playback can only come from the records.
  OdTestConveyorContext playing;
  TraitsStampingGeometry playedOut(playing.m_record);
  m_metafile->play(playedOut, &playing);

  // The script makes ten primitive calls. The sizes are compared first because the loop uses one
  // index for both lists.
  ASSERT_EQ(playedOut.m_stamps.size(), directOut.m_stamps.size()) << playedOut.describe();
  for (std::size_t i = 0; i < directOut.m_stamps.size(); ++i) {
    EXPECT_TRUE(playedOut.m_stamps[i] == directOut.m_stamps[i])
        << i << ": " << directOut.m_stamps[i].call << " played as " << playedOut.m_stamps[i].call;
    const OdTestConveyorCall& a = directOut.calls()[i];
    const OdTestConveyorCall& b = playedOut.calls()[i];
    // The image is left out because it is meant to differ: another object is played, with other
    // values.
    if (a.name != "rasterImageProc")
      EXPECT_TRUE(odTestSameCall(a, b)) << a << "\n" << b;
  }
  // The image plays adjusted, with neutral values.
  const OdTestConveyorCall& raster = playedOut.calls().back();
  EXPECT_EQ(static_cast<const OdTestCloneableImage*>(raster.object)->m_tag, "adjusted");
  // The contrast of 60 is already worked into the adjusted image, so it plays with 50; passing on
  // 60 would apply it twice.
  EXPECT_EQ(raster.scalars, (std::vector<double>{0.0, 50.0, 50.0, 0.0}));
}

} // namespace
