/*
 * Checks what a vectorizer offers while it draws: layer traits, abort, highlighting, transform
 * recording, failure reports, section geometry and placement transforms. The fixture begins a
 * vectorization on construction and ends it on destruction, so a test can call the vectorizer
 * directly. A test that needs a real frame ends it, lets the device update and begins it again,
 * which keeps the calls paired. The context and the section object that one test lends from its
 * own locals are withdrawn before they go out of scope.
 */
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsHighlightScope.h"
#include "graphics/system/nodes/OdGsLayerNode.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/vectorise/contextual/OdGiSectionGeometryMap.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

class GsVectorizerServices : public OdTestGsFixture {
protected:
  // The view is made in the initializer list because the model and the vectorizer both need it in
  // the body. The open function lets the model turn an id entered in odTestGsOpenable() into a
  // drawable. Vectorization begins last, once the context and the model are in place.
  GsVectorizerServices() : m_view(addView(OdGsDeviceRect{0, 10, 10, 0})) {
    m_device->setUserGiContext(&m_context);
    m_model.setOpenDrawableFn(&odTestGsOpen);
    m_model.addView(m_view.get());
    vectorizer().beginVectorization();
  }
  // The vectorizer lets go of the model and the branch before the nodes are deleted. The openable
  // map is not a member and outlasts the fixture, so it is cleared here; otherwise the next test
  // could find ids of drawables that have gone.
  ~GsVectorizerServices() override {
    vectorizer().setCurrentModel(nullptr);
    vectorizer().setHighlightBranch(nullptr);
    vectorizer().endVectorization();
    m_model.deleteAllNodes();
    odTestGsOpenable().clear();
    m_device->setUserGiContext(nullptr);
  }
  // The view is itself the vectorizer. A cast to a reference throws std::bad_cast if that does not
  // hold, so callers need no test for null.
  OdGsBaseVectorizer& vectorizer() { return dynamic_cast<OdGsBaseVectorizer&>(*m_view); }
  // Copies the recorder's own array into a std::vector, so that it can be compared with a literal
  // list.
  static std::vector<OdInt32> entries(const OdGsBaseVectorizer::TransformRecorder& recorder) {
    return std::vector<OdInt32>(recorder.entries().begin(), recorder.entries().end());
  }

  OdStaticRxObject<OdTestGiContext> m_context;
  OdStaticRxObject<OdGsBaseModel> m_model;
  OdGsViewImplPtr m_view;
  // Drawables held here are released after the destructor's body has deleted the nodes made for
  // them.
  std::vector<OdTestGsDrawablePtr> m_keep;
};

TEST_F(GsVectorizerServices, WithAModelALayersTraitsComeFromItsNode) {
  OdTestGsDrawablePtr layer = odTestNewGsDrawable(odTestGsStub(3));
  // A layer's traits arrive in two ways: the colour through the traits object, the flags as the
  // return value. kOff is included so that the flags differ from the bare kPlottable that stands
  // when the layer cannot be opened.
  layer->m_setAttributes = [](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (auto* layerTraits = dynamic_cast<OdGiLayerTraits*>(traits))
      layerTraits->setColor(OdCmPackedColor(0xC3000005u));
    return OdGiLayerTraitsData::kPlottable | OdGiLayerTraitsData::kOff;
  };
  odTestGsOpenable()[layer->id()] = layer.get();
  m_keep.push_back(layer); // outlives its node
  OdGsBaseVectorizer& v = vectorizer();

  // Without a model the layer is opened through the context, which does not know it.
  EXPECT_EQ(v.openDrawable(layer->id()), nullptr);
  EXPECT_EQ(v.effectiveLayerTraits().m_flags, OdUInt32(OdGiLayerTraitsData::kPlottable));

  v.setCurrentModel(&m_model);
  EXPECT_EQ(v.openDrawable(layer->id()), layer->id());
  auto* node = dynamic_cast<OdGsLayerNode*>(layer->gsNode());
  ASSERT_NE(node, nullptr);
  // Addresses are compared, not values: the vectorizer must hand out the node's own traits and not
  // a copy.
  EXPECT_EQ(&v.effectiveLayerTraits(), &node->traitsFor(0));
  EXPECT_EQ(v.effectiveLayerTraits().m_flags & OdGiLayerTraitsData::kOff,
            OdUInt32(OdGiLayerTraitsData::kOff));
  EXPECT_EQ(v.effectiveLayerTraits().m_color.color(), 0xC3000005u);
}

TEST_F(GsVectorizerServices, NoAbortWhileState0x800IsSet) {
  OdGsBaseVectorizer& v = vectorizer();
  m_context.m_regenAbort = true;
  EXPECT_TRUE(v.regenAbort());
  // The setter takes the full word, so the flag is combined with the current ones to keep them.
  // While it is set, the context's wish to abort is still there but no longer gets through.
  v.setStateFlags(v.stateFlags() | OdGsBaseVectorizer::kNoAbort);
  EXPECT_FALSE(v.regenAbort());
  v.setStateFlags(v.stateFlags() & ~OdUInt32(OdGsBaseVectorizer::kNoAbort));
  m_context.m_regenAbort = false;
}

TEST_F(GsVectorizerServices, MarkersOfTheBranchAreDrawnHighlighted) {
  OdGsBaseVectorizer& v = vectorizer();
  // The branch lists marker 9, so setting 9 turns the highlight on and 10 turns it off.
  OdGsHighlightBranchPtr branch = OdGsHighlightBranch::create(odTestGsStub(1), 9);
  v.setHighlightBranch(branch.get());
  v.setSelectionMarker(9);
  EXPECT_TRUE(v.isHighlighted());
  v.setSelectionMarker(10);
  EXPECT_FALSE(v.isHighlighted());
  v.setHighlighted(true); // the same marker again changes nothing
  // The branch is consulted when the marker changes. Marker 10 is already current, so the
  // highlight set by hand survives; a new comparison would have turned it off, as above.
  v.setSelectionMarker(10);
  EXPECT_TRUE(v.isHighlighted());
}

TEST_F(GsVectorizerServices, AHighlightScopeSwitchesTheBranchAndTheHighlightForItsNode) {
  OdGsBaseVectorizer& v = vectorizer();
  OdTestGsDrawablePtr drawable = odTestNewGsDrawable(odTestGsStub(4));
  // The drawable's id, stub 4, is the key by which a child branch applies to this node. Stub 5
  // plays a sibling and stub 100 the parent, whose id is also that of the root branch.
  OdGsEntityNode node(&m_model, drawable.get());
  struct Case {
    const char* name;
    bool nested; // drawn inside a parent drawable
    bool nodeHighlighted;
    bool childBranch;  // the vectorizer's branch has a child for the node
    bool childMarkers; // that child lists markers
    bool otherChild;   // the vectorizer's branch has a child for another drawable
    bool vectorizerOn; // the vectorizer draws highlighted already
    bool expectedActive;
    bool expectedOn;
  };
  // In the rows with vectorizerOn the source of the highlight decides. At top level it was left on
  // for something else, so the scope turns it off. Inside a parent whose branch has no children
  // the whole parent is highlighted, and it stays on. Once the branch names child 5, only that
  // child is meant and this node goes off; if child 4 is named as well, this node is on.
  const Case cases[] = {
      {"nothing to do", false, false, false, false, false, false, false, false},
      {"a highlighted node at top level", false, true, false, false, false, false, true, true},
      {"a child branch without markers", false, false, true, false, false, false, true, true},
      {"with markers only they are highlighted", false, false, true, true, false, false, true,
       false},
      // The container of a highlighted entity draws its others with the vectorizer on.
      {"a sibling at top level", false, false, false, false, false, true, true, false},
      {"inside a parent highlighted as a whole", true, false, false, false, false, true, true,
       true},
      {"inside a parent highlighted for another child", true, false, false, false, true, true, true,
       false},
      {"the highlighted child inside its parent", true, false, true, false, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one node, so its highlight is set in each of them, off as well as on.
    node.highlight(c.nodeHighlighted, true);
    OdGsHighlightBranchPtr root = OdGsHighlightBranch::create(odTestGsStub(100));
    if (c.childBranch) {
      OdGsHighlightBranch* child = root->addChild(odTestGsStub(4));
      if (c.childMarkers)
        child->addMarker(3);
    }
    if (c.otherChild)
      root->addChild(odTestGsStub(5));
    v.setHighlightBranch(root.get());
    v.setHighlighted(c.vectorizerOn);
    {
      // Filled only for nested cases. Declared before desc and scope, it is destroyed after them,
      // so the parent is in place for as long as they live.
      std::optional<OdGiLocalDrawableDesc> parent;
      if (c.nested) {
        parent.emplace(v.drawableDescSlot());
        parent->m_persistId = odTestGsStub(100);
      }
      OdGiLocalDrawableDesc desc(v.drawableDescSlot());
      desc.m_persistId = odTestGsStub(4);
      OdGsHighlightScope scope(node, v);
      EXPECT_EQ(scope.isActive(), c.expectedActive);
      if (c.expectedActive)
        EXPECT_EQ(v.isHighlighted(), c.expectedOn);
      // While the scope lives the vectorizer holds the child's branch, so whatever is drawn
      // further down is matched one level below the root.
      if (c.childBranch)
        EXPECT_EQ(v.highlightBranch(), root->findChild(odTestGsStub(4)));
    }
    // The end of the block has destroyed the scope, and both the highlight and the branch must be
    // as they were, whether or not it was active.
    EXPECT_EQ(v.isHighlighted(), c.vectorizerOn);
    EXPECT_EQ(v.highlightBranch(), root.get());
  }
  v.setHighlighted(false);
  node.highlight(false, false);
}

TEST_F(GsVectorizerServices, TransformsAndClipsAreRecordedOnlyWhileRecordingIsOn) {
  using Recorder = OdGsBaseVectorizer::TransformRecorder;
  OdGsBaseVectorizer& v = vectorizer();
  const OdGeMatrix3d shift = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3));
  OdGiClipBoundary boundary;
  for (const OdGePoint2d& point :
       {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 4), OdGePoint2d(0, 4)})
    boundary.m_Points.append(point);
  v.pushModelTransform(shift); // before recording: not recorded
  // Both pushes stay on the vectorizer's stacks, so that later pops can reach back to before
  // recording began.
  v.pushClipBoundary(&boundary);
  EXPECT_EQ(v.transformRecorder(), nullptr);

  v.setTransformRecording(true);
  OdGiInvertedClipBoundary inverted;
  v.pushModelTransform(shift);
  v.pushClipBoundary(&boundary, &inverted);
  ASSERT_NE(v.transformRecorder(), nullptr);
  const Recorder& recorder = *v.transformRecorder();
  EXPECT_EQ(entries(recorder),
            (std::vector<OdInt32>{Recorder::kTransformPushed, Recorder::kClipPushed}));
  EXPECT_TRUE(recorder.transforms()[0] == shift);
  // The extension is kept beside its boundary. The first clip push came before recording, so index
  // 0 is the one with the inverted boundary.
  ASSERT_NE(recorder.boundaries()[0].extension, nullptr);
  EXPECT_EQ(recorder.boundaries()[0].extension->type(), OdGiAbstractClipBoundary::kInverted);
  OdGeMatrix3d modelToWorld;
  v.getModelToWorldTransform(modelToWorld);
  // The unrecorded and the recorded push both count: (1, 2, 3) twice gives a translation by (2, 4,
  // 6).
  EXPECT_TRUE(modelToWorld == shift * shift); // the base operation still runs

  // A pop that meets its recorded push removes that entry instead of adding one, so two pushes and
  // two pops leave nothing.
  v.popClipBoundary();
  v.popModelTransform();
  EXPECT_TRUE(recorder.entries().isEmpty());
  v.popClipBoundary(); // pushed before recording began: markers stay
  v.popModelTransform();
  // With no recorded push left to cancel, each pop is written down itself, in the order of the
  // calls.
  EXPECT_EQ(entries(recorder),
            (std::vector<OdInt32>{Recorder::kClipPopped, Recorder::kTransformPopped}));
  v.pushModelTransform(OdGeVector3d(0, 1, 0)); // a normal is recorded as the base's matrix
  // The new entry stands behind the two pop markers, and the pop that follows takes it away again.
  EXPECT_TRUE(recorder.transforms().last() == OdGeMatrix3d::planeToWorld(OdGeVector3d(0, 1, 0)));
  v.popModelTransform();

  // The recorder goes when recording is turned off, so the reference taken above must not be read
  // after this.
  v.setTransformRecording(false);
  EXPECT_EQ(v.transformRecorder(), nullptr);
  EXPECT_EQ(v.stateFlags() & OdGsBaseVectorizer::kTransformRecording, 0u);
}

TEST_F(GsVectorizerServices, AnyFailureOfADrawableIsReportedAndDrawingGoesOn) {
  m_view->setView(OdGePoint3d(5, 5, 1), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
  OdTestDrawablePtr throwsInt = odTestNewDrawable();
  // An int belongs to no exception class, so a handler for error classes alone would let it
  // through.
  throwsInt->m_worldDraw = [](OdGiWorldDraw*) -> bool { throw 42; };
  m_view->add(throwsInt.get(), nullptr);
  // This failure carries eOk, and is still listed, with the same text as the thrown int.
  m_view->add(odTestGsFailingDrawable(eOk).get(), nullptr);
  m_view->add(square(OdGePoint3d(2, 2, 0), 6).get(), nullptr);
  // The fixture's vectorization is closed around the device update and opened again afterwards, so
  // that the destructor has one to end.
  vectorizer().endVectorization();
  m_device->update();
  vectorizer().beginVectorization();
  ASSERT_EQ(m_device->m_errors.size(), 2u);
  for (const OdTestGsDevice::Error& error : m_device->m_errors)
    EXPECT_EQ(error.text, OdString(u"Unknown error"));
  // The square was added after both failing drawables, so its one primitive shows that the view
  // went on past them.
  EXPECT_EQ(m_device->primitivesOfView(m_view->viewId()), 1u);
  m_view->eraseAll();
}

// An accessor that answers the section geometry the test sets.
class SectionAccessor : public OdTestGsAccessor {
public:
  // The answer is ready at once, so pending, which may be null, is set to false. The return value
  // tells whether there is a geometry; with m_geometry null the caller gets false. Each call is
  // counted, with or without a result.
  bool sectionGeometry(OdDbStub*, const OdGiDrawable*, const OdGeMatrix3d&, OdRxObjectPtr& out,
                       bool* pending) override {
    ++m_asked;
    if (pending)
      *pending = false;
    out = m_geometry;
    return !m_geometry.isNull();
  }
  OdRxObjectPtr m_geometry;
  int m_asked = 0;
};

// A drawing context that offers the accessor.
using SectionContext = OdTestGiContextWithAccessor<SectionAccessor>;

TEST_F(GsVectorizerServices, SectionableDrawablesDrawTheirSectionGeometryInListOrder) {
  OdStaticRxObject<SectionContext> context;
  // Lends a local context to the device; the last line of the test gives the fixture's back before
  // this one is destroyed.
  m_device->setUserGiContext(&context);
  m_view->setView(OdGePoint3d(5, 5, 1), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
  // The height y identifies the line in the frame. Both values are captured by copy because the
  // callback runs after this function has returned. The marker is set before the polyline, so that
  // it is in force when the line is drawn.
  const auto line = [](double y, OdGsMarker marker) {
    OdTestDrawablePtr drawable = odTestNewDrawable();
    drawable->m_worldDraw = [y, marker](OdGiWorldDraw* draw) {
      draw->subEntityTraits().setSelectionMarker(marker);
      const OdGePoint3d points[] = {OdGePoint3d(1, y, 0), OdGePoint3d(9, y, 0)};
      draw->geometry().polyline(2, points);
      return true;
    };
    return drawable;
  };
  OdSmartPtr<OdGiSectionGeometry> geometry = OdRxObjectImpl<OdGiSectionGeometry>::createObject();
  // The lists are filled in another order than they are drawn in, so the order of rows in the
  // frame cannot come from the order of these calls.
  geometry->lists[OdGiSectionGeometry::kSecond].append(line(1, 1));
  geometry->lists[OdGiSectionGeometry::kFirst].append(line(2, 1));
  geometry->lists[OdGiSectionGeometry::kThird].append(line(3, 9));  // first transparency
  geometry->lists[OdGiSectionGeometry::kThird].append(line(4, 10)); // second
  geometry->lists[OdGiSectionGeometry::kThird].append(line(5, 11)); // neither
  geometry->lists[OdGiSectionGeometry::kFourth].append(line(6, 1));
  // These are percentages of transparency: 30 leaves an alpha of 0.7 · 255 = 178.5, cut to 178,
  // and 60 leaves 0.4 · 255 = 102.
  geometry->transparencyPercent[0] = 30;
  geometry->transparencyPercent[1] = 60;
  context.m_accessor.m_geometry = geometry;

  // Row 8 must not turn up in the frame, since the section's lists are drawn in its place.
  OdTestDrawablePtr sectioned = line(8, 1);
  sectioned->m_setAttributes = [](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (auto* entity = dynamic_cast<OdGiSubEntityTraits*>(traits))
      entity->setSectionable(true);
    return 0;
  };
  OdTestDrawablePtr plain = line(9, 1);
  m_view->add(sectioned.get(), nullptr);
  m_view->add(plain.get(), nullptr);
  OdTestDrawablePtr section = odTestNewDrawable();
  // Set before the update that has to use it, and reset to null afterwards because section is a
  // local object.
  vectorizer().setSectionGeometry(section.get(), false);
  vectorizer().endVectorization();
  m_device->update();
  vectorizer().beginVectorization();
  vectorizer().setSectionGeometry(nullptr, false);

  EXPECT_EQ(context.m_accessor.m_asked, 1); // only the sectionable drawable asks
  std::vector<double> rows;
  std::vector<OdUInt32> alphas;
  for (const OdTestGsDrawn& drawn : m_device->frame()) {
    // Device y is 10 minus world y, so the subtraction gives back the row passed to line(): device
    // 8 is row 2.
    rows.push_back(std::round(10.0 - drawn.primitive.points[0].y)); // one pixel per unit
    alphas.push_back(drawn.primitive.traits.m_transparency.alpha());
  }
  // Lists first, third, fourth, second; then the plain drawable. Not the sectioned one itself.
  EXPECT_EQ(rows, (std::vector<double>{2, 3, 4, 5, 6, 1, 9}));
  // Index 0 is row 2 of the first list and stays opaque. Indexes 1 to 3 are the third list's rows,
  // with alphas 178, 102 and 102.
  EXPECT_EQ(alphas[0], 255u);
  EXPECT_EQ(alphas[1], OdUInt32(0.7 * 255));
  EXPECT_EQ(alphas[2], OdUInt32(0.4 * 255));
  EXPECT_EQ(alphas[3], alphas[2]); // marker 11 changes nothing
  m_view->eraseAll();
  m_device->setUserGiContext(&m_context);
}

} // namespace

namespace {

// Placements stack by kind: display and hit-test ones multiply into the transform played
// recordings go through, a regeneration one does not; a pop takes the newest of its kind and
// everything pushed after it. A stamp stands for one placement: it is never seen again with
// another.
TEST_F(GsVectorizerServices, PlacementsOfDisplayAndHitTestMultiplyAndAPopTakesItsKind) {
  OdGsBaseVectorizer& v = vectorizer();
  const OdGeMatrix3d display = OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0));
  // The other two matrices only translate, so a scale by 3 would show at once if it were
  // multiplied in.
  const OdGeMatrix3d regen = OdGeMatrix3d::scaling(3.0);
  const OdGeMatrix3d hitTest = OdGeMatrix3d::translation(OdGeVector3d(0, 2, 0));
  // Holds the first transform seen with each stamp, over the whole test.
  std::map<OdUInt64, OdGeMatrix3d> stamped;
  auto is = [&v, &stamped](const OdGeMatrix3d& expected) {
    // An insertion happens only for a new stamp. For a known one, entry is the earlier pair and
    // its transform must match exactly, with tolerance 0, so each use of is() checks the stamp
    // rule as well as the expected transform.
    const auto [entry, fresh] = stamped.emplace(v.placementStamp(), v.placementTransform());
    EXPECT_TRUE(fresh || entry->second.isEqualTo(v.placementTransform(), OdGeTol(0.0)))
        << "stamp " << entry->first << " stood for another placement";
    return v.placementTransform().isEqualTo(expected, OdGeTol(1e-12));
  };
  EXPECT_TRUE(is(OdGeMatrix3d()));
  v.pushPlacementTransform(display, OdGsBaseVectorizer::kPlacementDisplay);
  v.pushPlacementTransform(regen, OdGsBaseVectorizer::kPlacementRegen);
  EXPECT_TRUE(is(display));
  v.pushPlacementTransform(hitTest, OdGsBaseVectorizer::kPlacementHitTest);
  // Translations by (1, 0, 0) and (0, 2, 0) give (1, 2, 0); the scale that lies between them on
  // the stack takes no part.
  EXPECT_TRUE(is(display * hitTest));
  // The stack is display, regeneration, hit test. The newest regeneration entry is the second, so
  // the stack is cut back to the display one.
  v.popPlacementTransform(OdGsBaseVectorizer::kPlacementRegen); // the hit test's goes with it
  EXPECT_TRUE(is(display));
  v.popPlacementTransform(OdGsBaseVectorizer::kPlacementHitTest); // none left: nothing changes
  EXPECT_TRUE(is(display));
  {
    // Pushes here and pops at the closing brace. The scope needs a name, since an unnamed
    // temporary would end with its own statement.
    const OdGsBaseVectorizer::PlacementScope scope(v, hitTest,
                                                   OdGsBaseVectorizer::kPlacementHitTest);
    EXPECT_TRUE(is(display * hitTest));
  }
  EXPECT_TRUE(is(display));
  v.pushPlacementTransform(regen, OdGsBaseVectorizer::kPlacementRegen);
  v.popPlacementTransform(OdGsBaseVectorizer::kPlacementDisplay); // under the regeneration one
  EXPECT_TRUE(is(OdGeMatrix3d()));
  // Had the display translation stayed in the product, the result would be (1, 2, 0) and not (0,
  // 2, 0).
  v.pushPlacementTransform(hitTest, OdGsBaseVectorizer::kPlacementHitTest);
  EXPECT_TRUE(is(hitTest)); // nothing of the popped ones is left
  v.popPlacementTransform(OdGsBaseVectorizer::kPlacementHitTest);
  EXPECT_TRUE(is(OdGeMatrix3d()));
  // A pop gives the stamp before its push back; the next push takes a stamp of its own.
  const OdUInt64 identity = v.placementStamp();
  v.pushPlacementTransform(display, OdGsBaseVectorizer::kPlacementDisplay);
  EXPECT_TRUE(is(display));
  v.popPlacementTransform(OdGsBaseVectorizer::kPlacementDisplay);
  EXPECT_EQ(v.placementStamp(), identity);
  // Another matrix, at the same depth and of the same kind as the one just popped. If it were
  // given that one's stamp again, is() would find the translation by (1, 0, 0) stored under it and
  // fail.
  v.pushPlacementTransform(hitTest, OdGsBaseVectorizer::kPlacementDisplay);
  EXPECT_TRUE(is(hitTest));
  v.popPlacementTransform(OdGsBaseVectorizer::kPlacementDisplay);
}

} // namespace
