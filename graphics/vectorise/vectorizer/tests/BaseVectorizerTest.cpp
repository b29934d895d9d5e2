// The base vectoriser: its conveyor, the drawing of nested drawables with their descriptors,
// traits and selection markers, the visibility of drawables and the fallback context.

#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"
#include "graphics/vectorise/vectorizer/tests/VectorizerTestSupport.h"

#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace vectorizer_test;

class GiBaseVectorizer : public ::testing::Test {
protected:
  // Attached before each test body, since a primitive drawn earlier would not reach the recorder.
  void SetUp() override { m_vectorizer.output().setDestGeometry(m_recorder); }
  // Counts polylines since the last clear() of the recorder, not since the start of the test.
  std::size_t lines() const { return m_recorder.callsNamed("polylineProc").size(); }

  // Declaration order matters: members are built from top to bottom and destroyed in reverse. The
  // vectoriser takes the address of the context and is pointed at the recorder, so it stands last
  // and goes first, while the runtime outlives everything else.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdTestConveyorRecorder m_recorder;
  OdTestVectorizer m_vectorizer{&m_context};
};

TEST_F(GiBaseVectorizer, FallsBackOnTheDummyContext) {
  OdTestVectorizer vectorizer;
  OdGiContext* context = vectorizer.context();
  // Compared by address: a vectoriser built without a context shares the one dummy object rather
  // than owning a copy.
  ASSERT_EQ(context, &odgiDummyContext());
  EXPECT_TRUE(context->openDrawable(odTestStub(1)).isNull());
  EXPECT_EQ(context->hostSettingA(), 0);
  EXPECT_FALSE(context->isPlotGeneration());
  EXPECT_FALSE(context->regenAbort());
  EXPECT_EQ(context->numberOfIsolines(), 4u);
  vectorizer.setContext(&m_context);
  EXPECT_EQ(vectorizer.context(), &m_context);
  // Null does not leave the vectoriser without a context; it brings the dummy back, so context()
  // can be dereferenced after it.
  vectorizer.setContext(nullptr);
  EXPECT_EQ(vectorizer.context(), &odgiDummyContext());

  EXPECT_EQ(vectorizer.regenType(), kOdGiRegenStandardDisplay);
  EXPECT_EQ(vectorizer.vectorizerFlags(), OdGiBaseVectorizer::kNoViewportDraw);
  // 0x7FFFF is the low 19 bits all set: before the first resolution every trait counts as changed,
  // so nothing stale can be taken for current.
  EXPECT_EQ(vectorizer.traitsChangedFlags(), 0x7FFFFu);
  try {
    vectorizer.viewportDraw().viewport();
    // Reached only when viewport() returns. Without this line a missing exception would let the
    // test pass unnoticed.
    ADD_FAILURE() << "answered a viewport";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotApplicable);
  }
  vectorizer.beginVectorization();
  EXPECT_EQ(vectorizer.drawContextFlags(), 0xFu);
}

TEST_F(GiBaseVectorizer, AnswersThroughItsInterfaces) {
  OdGiBaseVectorizer& vectorizer = m_vectorizer;
  const OdRxObjectPtr traits = vectorizer.queryProtocol(OdGiSubEntityTraits::classDescriptor());
  // The inner cast picks the traits interface first, so the address compared is that of the
  // OdRxObject reached through this interface.
  EXPECT_EQ(traits.get(), static_cast<OdRxObject*>(static_cast<OdGiSubEntityTraits*>(&vectorizer)));
  // Starts from the pointer just answered, not from the vectoriser, to show that one interface
  // leads to the others of the same object.
  const OdGiViewportDrawPtr viewportDraw = OdGiViewportDraw::cast(traits.get());
  EXPECT_EQ(viewportDraw.get(), &vectorizer.viewportDraw());
  EXPECT_EQ(OdGiWorldGeometry::cast(traits.get()).get(), &vectorizer.worldGeometry());
  EXPECT_EQ(&vectorizer.worldDraw().geometry(), &vectorizer.worldGeometry());
  EXPECT_EQ(&viewportDraw->geometry(), &vectorizer.viewportGeometry());
  // The vectoriser holds a context but is not one, so the query comes back null.
  EXPECT_TRUE(vectorizer.queryProtocol(OdGiContext::classDescriptor()).isNull());
}

TEST_F(GiBaseVectorizer, DrawsItsPrimitivesThroughTheConveyorEntries) {
  m_vectorizer.beginVectorization();
  const OdGePoint3d points[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)};
  m_vectorizer.worldGeometry().polyline(2, points);
  m_vectorizer.viewportGeometry().polylineEye(2, points);
  m_vectorizer.viewportGeometry().polylineDc(2, points);
  EXPECT_EQ(lines(), 3u) << m_recorder.describe();
  // Model primitives go through the model transforms, eye and device ones do not.
  m_recorder.clear();
  // The scaling by 2 takes (1, 1, 0) to (2, 2, 0) for the model polyline, while the eye polyline
  // keeps (1, 1, 0). The recorder was cleared just before, so calls 0 and 1 are these two.
  m_vectorizer.pushModelTransform(OdGeMatrix3d::scaling(2.0));
  m_vectorizer.worldGeometry().polyline(2, points);
  m_vectorizer.viewportGeometry().polylineEye(2, points);
  m_vectorizer.popModelTransform();
  // Stops the test when a call is missing, because the next lines index into the recorded calls.
  ASSERT_EQ(lines(), 2u);
  EXPECT_EQ(m_recorder.calls()[0].points[1], OdGePoint3d(2, 2, 0));
  EXPECT_EQ(m_recorder.calls()[1].points[1], OdGePoint3d(1, 1, 0));
}

TEST_F(GiBaseVectorizer, VisibilityOfDrawables) {
  // One layer is off and one is frozen, both plottable, so each row that names a layer meets a
  // single reason for being hidden.
  m_context.m_drawables[odTestStub(1)] = newLayer(kPlottable | kOff);
  m_context.m_drawables[odTestStub(2)] = newLayer(kPlottable | kFrozen);
  // The flags go to the drawable through newEntity(), the type into its m_type, and
  // vectorizerFlags to the vectoriser; drawn is the expected outcome.
  struct Row {
    const char* name;
    OdDbStub* layer;
    OdUInt32 flags;
    OdInt32 type;
    OdUInt32 vectorizerFlags;
    bool drawn;
  };
  // Rows come in pairs of a hiding cause and what lifts it. Drawable flag 0x10 hides unless the
  // vectoriser has 0x2. An off layer hides unless the vectoriser has 0x4 or the drawable has 0x4
  // or 0x2 (0x5 and 0x3 here), but 0x85 with vectoriser flag 0x20 is hidden again. A frozen layer
  // hides even 0x5; vectoriser flag 0x8 or drawable types 1 and 10 get past it, type 4 does not.
  const Row rows[] = {
      {"plain", nullptr, 1, 0, 1, true},
      {"invisible", nullptr, 0x11, 0, 1, false},
      {"invisible with 0x2", nullptr, 0x11, 0, 1 | 0x2, true},
      {"on an off layer", odTestStub(1), 1, 0, 1, false},
      {"off layer with 0x4", odTestStub(1), 1, 0, 1 | 0x4, true},
      {"compound on an off layer", odTestStub(1), 0x5, 0, 1, true},
      {"nesting on an off layer", odTestStub(1), 0x3, 0, 1, true},
      {"dimension on an off layer with 0x20", odTestStub(1), 0x85, 0, 1 | 0x20, false},
      {"frozen", odTestStub(2), 0x5, 0, 1, false},
      {"frozen with 0x8", odTestStub(2), 1, 0, 1 | 0x8, true},
      {"frozen of type 1", odTestStub(2), 1, 1, 1, true},
      {"frozen of type 10", odTestStub(2), 1, 10, 1, true},
      {"frozen of type 4", odTestStub(2), 1, 4, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdTestDrawablePtr drawable = newEntity(row.layer, {}, row.flags);
    drawable->m_type = row.type;
    // Set anew for each row, so that an override bit from one row does not reach the next.
    m_vectorizer.setVectorizerFlags(row.vectorizerFlags);
    drawable->m_worldDraws = 0;
    m_vectorizer.drawPass(drawable.get());
    // A row expected to be drawn needs exactly one world draw, so a drawable drawn twice fails as
    // well.
    EXPECT_EQ(drawable->m_worldDraws == 1, row.drawn);
  }
}

TEST_F(GiBaseVectorizer, CompoundParentLendsItsTraitsAndGetsThemBack) {
  // Colour 0 and lineweight -2 are the ByBlock values, which leave the entity without a colour of
  // its own to show.
  const OdTestDrawablePtr inner = newEntity(nullptr, [](OdGiSubEntityTraits& traits) {
    traits.setColor(0);
    traits.setLineWeight(OdDb::LineWeight(-2));
  });
  std::vector<OdUInt32> colours;
  inner->m_worldDraw = [this, &colours](OdGiWorldDraw*) {
    colours.push_back(m_vectorizer.effectiveTraits().m_color.color());
    return true;
  };
  const OdTestDrawablePtr compound = newContainer(0x5, {inner}, [](OdGiSubEntityTraits& traits) {
    traits.setTrueColor(OdCmPackedColor(0xC3000001u));
  });
  // The order is the point: the nested draw comes first, so the colour pushed after it shows
  // whether the compound's own traits returned.
  compound->m_worldDraw = [this, inner, &colours](OdGiWorldDraw* draw) {
    draw->geometry().draw(inner.get());
    colours.push_back(m_vectorizer.trueColor().color());
    // Every bit is marked again after the nested draw, which makes the next effectiveTraits()
    // resolve afresh instead of keeping the nested entity's result.
    EXPECT_EQ(m_vectorizer.traitsChangedFlags(), 0x7FFFFu);
    return true;
  };
  m_vectorizer.drawPass(compound.get());
  // The nested drawable resolves ByBlock against the compound; the compound's own traits are
  // back after it.
  EXPECT_EQ(colours, (std::vector<OdUInt32>{0xC3000001u, 0xC3000001u}));
}

TEST_F(GiBaseVectorizer, AttributeSegmentNumbersItsDrawables) {
  std::vector<OdGsMarker> markers;
  // Builds a drawable that notes the marker it is drawn under and then tries to overwrite it with
  // 99. Had that taken effect, the next drawable would not see the following number.
  auto marked = [this, &markers]() {
    const OdTestDrawablePtr drawable = odTestNewDrawable();
    drawable->m_worldDraw = [this, &markers](OdGiWorldDraw*) {
      markers.push_back(m_vectorizer.selectionMarker());
      // Set markers are ignored while the numbering runs.
      m_vectorizer.setSelectionMarker(99);
      return true;
    };
    return drawable;
  };
  const OdTestDrawablePtr first = marked();
  const OdTestDrawablePtr second = marked();
  const OdTestDrawablePtr third = marked();
  const OdTestDrawablePtr owner = odTestNewDrawable();
  owner->m_worldDraw = [&](OdGiWorldDraw* draw) {
    // Must precede the nested draws: from here each nested drawable gets the next number, starting
    // at 1.
    draw->geometry().beginAttributeSegment();
    draw->geometry().draw(first.get());
    draw->geometry().draw(second.get());
    draw->geometry().draw(third.get());
    return true;
  };
  m_vectorizer.drawPass(owner.get());
  EXPECT_EQ(markers, (std::vector<OdGsMarker>{1, 2, 3}));
  // The numbering ends with the drawable that began it.
  EXPECT_EQ(m_vectorizer.vectorizerFlags() & OdGiBaseVectorizer::kAutoSelectionMarkers, 0u);
}

TEST_F(GiBaseVectorizer, ExceptionFromANestedDrawableRestoresTheState) {
  const OdTestDrawablePtr failing = newEntity(nullptr);
  // Disturbs the marker and starts a numbering before throwing, so that there is something to
  // undo. The return type is spelled out because a body that only throws would be deduced as void.
  failing->m_worldDraw = [this](OdGiWorldDraw* draw) -> bool {
    m_vectorizer.setSelectionMarker(9);
    draw->geometry().beginAttributeSegment();
    throw OdError(eInvalidInput);
  };
  bool caught = false;
  const OdTestDrawablePtr compound =
      newContainer(0x5, {}, [](OdGiSubEntityTraits& traits) { traits.setColor(3); });
  compound->m_worldDraw = [&](OdGiWorldDraw* draw) {
    m_vectorizer.setSelectionMarker(5);
    // The descriptor and flags are noted before the nested draw, as the state that must be back
    // after the exception.
    const OdGiDrawableDesc* desc = m_vectorizer.currentDrawableDesc();
    const OdUInt32 flags = m_vectorizer.vectorizerFlags();
    try {
      draw->geometry().draw(failing.get());
    } catch (const OdError&) {
      caught = true;
    }
    // The compound's 5 is back, not the 9 set by the failing drawable.
    EXPECT_EQ(m_vectorizer.selectionMarker(), 5);
    EXPECT_EQ(m_vectorizer.vectorizerFlags(), flags);
    EXPECT_EQ(m_vectorizer.currentDrawableDesc(), desc);
    EXPECT_EQ(m_vectorizer.color(), 3);
    return true;
  };
  m_vectorizer.drawPass(compound.get());
  // Checked outside, since an exception swallowed on the way would leave the other checks passing
  // without having tested anything.
  EXPECT_TRUE(caught);
}

TEST_F(GiBaseVectorizer, DescriptorsFormThePathOfTheDrawable) {
  const OdGiPathNode* seen = nullptr;
  OdGsMarker innerMarker = 0;
  const OdTestDrawablePtr inner = odTestNewDrawable();
  inner->m_worldDraw = [&](OdGiWorldDraw* draw) {
    m_vectorizer.setSelectionMarker(7);
    // The marker is read through the path node during the draw, because the descriptors stand only
    // while their drawables are being drawn. Afterwards the pointer is compared with null and not
    // followed.
    seen = draw->geometry().currentDrawablePath();
    innerMarker = seen->selectionMarker();
    return true;
  };
  const OdTestDrawablePtr outer = newContainer(0x1, {inner});
  outer->m_id = odTestStub(4);
  m_vectorizer.drawPass(outer.get());
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(innerMarker, 7);
  EXPECT_EQ(m_vectorizer.currentDrawableDesc(), nullptr);
}

TEST_F(GiBaseVectorizer, ViewportDrawRunsOnlyWhenAskedAndLeftToIt) {
  const OdTestDrawablePtr drawable = odTestNewDrawable();
  int viewportDraws = 0;
  // Returning false leaves the drawable to its viewport draw. That alone is not enough: under the
  // default flags the count stays 0, and only with the flags cleared does the second pass raise it
  // to 1.
  drawable->m_worldDraw = [](OdGiWorldDraw*) { return false; };
  drawable->m_viewportDraw = [&viewportDraws](OdGiViewportDraw*) { ++viewportDraws; };
  m_vectorizer.drawPass(drawable.get());
  EXPECT_EQ(viewportDraws, 0);
  m_vectorizer.setVectorizerFlags(0);
  m_vectorizer.drawPass(drawable.get());
  EXPECT_EQ(viewportDraws, 1);
}

} // namespace
