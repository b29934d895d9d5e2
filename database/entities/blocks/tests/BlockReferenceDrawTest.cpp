// Block references drawn (model transform, spatial clip, attributes, external-reference
// placeholder, annotative blocks) and exploded (into new entities, attributes into texts, and
// into a block record through clones).

#include "database/entities/blocks/OdDbBlockReference.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbSpatialFilter.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/OdGiDefaultContext.h"
#include "graphics/vectorise/vectorizer/OdGiDummyGeometry.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// An id mapping of pairs in key order, registered as "OdDbIdMapping" for the test.
class TestIdMapping : public OdDbIdMapping {
public:
  // Fills the pair only when its key is known. On a miss the caller's pair stays as it was, so a
  // caller has to look at the answer before reading a value from it.
  bool lookup(OdDbIdPair& pair) const override {
    const auto it = m_pairs.find(pair.key());
    if (it == m_pairs.end())
      return false;
    pair = it->second;
    return true;
  }
  // A second pair with the same key replaces the first, so the map holds at most one pair per
  // source id.
  void assign(const OdDbIdPair& pair) override { m_pairs[pair.key()] = pair; }
  OdDbDatabase* destinationDatabase() const override { return m_destination; }
  OdDbDatabase* sourceDatabase() const override { return m_origin; }
  OdInt32 cloneContext() const override { return m_context; }
  OdInt32 duplicateRecordPolicy() const override { return m_duplicates; }
  OdDbObjectId xrefBlockId() const override { return OdDbObjectId(); }
  // Both filer factories throw, so cloning under this mapping has to get by without a filer of the
  // mapping's own; a call here would surface as eNotImplementedYet.
  OdDbDeepCloneFilerPtr newDeepCloneFiler() override { throw OdError(eNotImplementedYet); }
  OdDbDeepCloneFilerPtr newWblockCloneFiler() override { throw OdError(eNotImplementedYet); }
  OdRxClass* destinationClass(OdRxClass* represented) override { return represented; }
  void setDestinationDatabase(OdDbDatabase* database) override { m_destination = database; }
  void setSourceDatabase(OdDbDatabase* database) override { m_origin = database; }
  // The value is kept twice: in the instance for cloneContext, and in the static because the
  // mapping is made inside the explode call, where the test has no pointer to it. The policy
  // setter below does the same.
  void setCloneContext(OdInt32 context) override { s_context = m_context = context; }
  void setDuplicateRecordPolicy(OdInt32 value) override { s_duplicates = m_duplicates = value; }

  // The factory handed to odrxRegisterNewClass by the fixture. Its signature must stay free of
  // arguments, since the class descriptor calls it to make a mapping.
  static OdRxObjectPtr create() { return OdRxObjectImpl<TestIdMapping>::createObject(); }
  // What the last mapping was set to.
  static inline OdInt32 s_context = 0;
  static inline OdInt32 s_duplicates = 0;

  // Ordered by source id, so walking the map does not depend on the order in which pairs were
  // assigned.
  std::map<OdDbObjectId, OdDbIdPair> m_pairs;
  // Plain pointers that are not owned; both databases are set from outside and are null until
  // then.
  OdDbDatabase* m_destination = nullptr;
  OdDbDatabase* m_origin = nullptr;
  OdInt32 m_context = 0;
  OdInt32 m_duplicates = 0;
};

// The primitives that show the drawing's structure.
std::vector<std::string> structure(const OdTestGiRecorder& recorder) {
  std::vector<std::string> kept;
  for (const std::string& primitive : recorder.primitives()) {
    // A search from the back that starts at position 0 can match only at the start, so rfind(...)
    // == 0 is a prefix test: "polyline(2)" passes for "polyline". The attribute marker and "text"
    // are compared whole, and whatever matches none of these is dropped without changing the order
    // of the rest.
    if (primitive.rfind("push", 0) == 0 || primitive.rfind("pop", 0) == 0 ||
        primitive == "beginAttributeSegment" || primitive == "text" ||
        primitive.rfind("polyline", 0) == 0)
      kept.push_back(primitive);
  }
  return kept;
}

// A viewport draw whose viewport twists the view by `twist` about Z and whose geometry keeps the
// model transforms pushed.
class TwistedViewportDraw : public OdGiViewportDraw {
public:
  // The twist goes into the model-to-eye matrix alone; the opposite direction is derived from it
  // by inversion. The geometry gets the database separately because it is built by default and
  // needs it later to set up a recorder.
  TwistedViewportDraw(OdRxObject* database, double twist) : m_context(database) {
    m_viewport.m_modelToEye = OdGeMatrix3d::rotation(twist, OdGeVector3d::kZAxis);
    m_geometry.m_database = database;
  }
  OdGiViewportGeometry& geometry() const override { return m_geometry; }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  OdGiRegenType regenType() const override { return kOdGiRegenStandardDisplay; }
  bool regenAbort() const override { return false; }
  OdGiContext* context() const override { return &m_context; }
  const OdGiViewport& viewport() const override { return m_viewport; }
  // Holds the transforms in push order. Pops do not shorten the list, so it can still be read
  // after the drawing has returned.
  const std::vector<OdGeMatrix3d>& pushed() const { return m_geometry.m_pushed; }
  // For each attribute handed to the geometry: what its world draw answered at that moment.
  const std::vector<bool>& attributeWorldAnswers() const { return m_geometry.m_attributeAnswers; }
  OdGeMatrix3d modelToEye() const { return m_viewport.m_modelToEye; }

private:
  class Context : public OdGiDefaultContext {
  public:
    explicit Context(OdRxObject* database) : m_pDatabase(database) {}
    OdRxObject* database() const override { return m_pDatabase; }
    OdGsModel* gsModelHint() const override { return nullptr; }
    void setGsModelHint(OdGsModel*) override {}
    void setPlotGeneration(bool) override {}

  private:
    OdRxObject* m_pDatabase;
  };
  class Viewport : public OdGiViewport {
  public:
    OdGeMatrix3d m_modelToEye;
    OdGeMatrix3d getModelToEyeTransform() const override { return m_modelToEye; }
    // Computed from the stored matrix on each call, so the two directions cannot drift apart when
    // m_modelToEye is set.
    OdGeMatrix3d getEyeToModelTransform() const override { return m_modelToEye.inverse(); }
  };
  class Geometry : public OdGiDummyGeometry<OdGiViewportGeometry> {
  public:
    // Runs the attribute's world draw on a throwaway recorder while the reference is still being
    // drawn, and keeps only the answer. The moment matters, because the same call made after the
    // reference is drawn can answer differently. Other drawables are ignored.
    void draw(const OdGiDrawable* drawable) override {
      if (dynamic_cast<const OdDbAttribute*>(drawable)) {
        OdTestGiRecorder world(m_database);
        m_attributeAnswers.push_back(drawable->worldDraw(&world.worldDraw()));
      }
    }
    void pushModelTransform(const OdGeMatrix3d& transform) override {
      m_pushed.push_back(transform);
    }
    // Left empty on purpose for the record in m_pushed: removing the entry here would leave
    // nothing for the test to inspect.
    void popModelTransform() override {}
    std::vector<OdGeMatrix3d> m_pushed;
    std::vector<bool> m_attributeAnswers;
    OdRxObject* m_database = nullptr;
  };

  // Mutable because the getters above are const yet hand out references and pointers that drawing
  // code writes through. The viewport below is only given out as const and does not need it.
  mutable OdStaticRxObject<Geometry> m_geometry;
  mutable OdStaticRxObject<OdTestSubEntityTraits> m_traits;
  mutable OdStaticRxObject<Context> m_context;
  OdStaticRxObject<Viewport> m_viewport;
};

// Shared set-up for the tests: a database whose block table holds "B" with a single line from the
// origin to (1, 0, 0). Tests insert references to it through insert(), clip them through clip()
// and change the block through openBlock(). The expected coordinates and piece counts in the tests
// follow from that one line, so changing it here shifts them all.
class BlockReferenceDrawTest : public ::testing::Test {
protected:
  BlockReferenceDrawTest() {
    // The filter classes are registered before a spatial filter is created, and the destructor
    // unregisters in the opposite order, the last registered first.
    OdDbFilter::registerClass();
    OdDbSpatialFilter::registerClass();
    // Registration under this name is what lets explodeToBlock end up with a TestIdMapping, whose
    // statics the tests then read. The returned descriptor is kept so that the destructor can
    // remove exactly this class.
    m_mappingClass = odrxRegisterNewClass(OdString(u"OdDbIdMapping"), OdRxObject::classDescriptor(),
                                          &TestIdMapping::create);
    drawing.addTextStyleTable();
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(u"B");
    // The record enters the block table before the line is appended, so the line joins a block
    // that already belongs to the database.
    blockId = oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get());
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(drawing.database.get());
    // Only the end point is set; the start stays at its default, the origin, which the explode
    // test relies on when it expects a start at the bare insertion point.
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    block->appendEntity(line.get());
  }
  ~BlockReferenceDrawTest() override {
    odrxUnregisterClass(m_mappingClass);
    OdDbSpatialFilter::unregisterClass();
    OdDbFilter::unregisterClass();
  }

  // Throws when the block cannot be opened, so callers use the result without a null check. The
  // record stays open as long as the returned pointer lives, which is why callers keep it in a
  // temporary or a short scope.
  OdDbBlockTableRecordPtr openBlock(OdDb::OpenMode mode = OdDb::kForWrite) const {
    return OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(mode).get());
  }

  // Appends a reference to "B" to model space, at the default position and scale, with the given
  // number of attributes. The reference joins the space first and gets its attributes afterwards,
  // so they are added to an object that is already in the database. All of them carry the text "A"
  // and none is given a position.
  OdDbBlockReferencePtr insert(int attributes = 0) {
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setDatabaseDefaults(drawing.database.get());
    space->appendEntity(reference.get());
    reference->setBlockTableRecord(blockId);
    for (int index = 0; index < attributes; ++index) {
      const OdDbAttributePtr attribute = OdDbAttribute::createObject();
      attribute->setDatabaseDefaults(drawing.database.get());
      attribute->setTextString(OdString(u"A"));
      reference->appendAttribute(attribute.get());
    }
    return reference;
  }

  // Clips the reference by a square; `inverted` clips away its inside.
  void clip(OdDbBlockReference* reference, bool inverted, bool enabled = true) {
    // The filter is found by path: extension dictionary, then "ACAD_FILTER", then "SPATIAL". Each
    // container is put into its parent before it is filled, and the entry names have to match
    // exactly for the drawing to find the clip.
    reference->createExtensionDictionary();
    const OdDbDictionaryPtr extension = OdDbDictionary::cast(
        reference->extensionDictionary().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbDictionaryPtr filters = OdDbDictionary::createObject();
    extension->setEntry(OdString(u"ACAD_FILTER"), filters.get());
    const OdDbSpatialFilterPtr filter = OdDbSpatialFilter::createObject();
    OdDbSpatialFilter::Points points;
    // Two points stand for the opposite corners of a rectangle, here from (0, 0) to (2, 2). The
    // depth clips are off, so only the outline cuts.
    points.append(OdGePoint2d(0, 0));
    points.append(OdGePoint2d(2, 2));
    filter->setBoundary(points, OdGeVector3d::kZAxis, 0.0, OdDbSpatialFilter::kClipOff,
                        OdDbSpatialFilter::kClipOff, enabled);
    filter->setInverted(inverted);
    filters->setEntry(OdString(u"SPATIAL"), filter.get());
  }

  // Declared before the database, so it is constructed first and destroyed last; the database
  // lives entirely within the scope.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbObjectId blockId;
  OdRxClass* m_mappingClass = nullptr;
};

TEST_F(BlockReferenceDrawTest, ClipWrapsBlockAndAttributes) {
  const OdDbBlockReferencePtr inverted = insert(1);
  clip(inverted.get(), true);
  OdTestGiRecorder recorder(drawing.database.get());
  recorder.draw(inverted.get());
  EXPECT_TRUE(recorder.m_drawAnswer);
  using V = std::vector<std::string>;
  // The clip is pushed inside the model transform but popped after it, so the two do not nest: the
  // transform ends with the block's contents, while the clip stays in force for the attributes
  // that follow. An inverted clip is logged with 1, an ordinary one with -1.
  EXPECT_EQ(structure(recorder),
            (V{"pushModelTransform", "pushClipBoundary(1)", "polyline(2)", "popModelTransform",
               "beginAttributeSegment", "text", "popClipBoundary"}));

  struct Row {
    bool withFilter;
    bool inverted;
    bool enabled;
    const char* clipPush; // null: no clip
  };
  // clang-format off
  const Row rows[] = {
      {true, false, true, "pushClipBoundary(-1)"},
      {true, false, false, nullptr},   // a disabled filter
      {false, false, true, nullptr},   // no "ACAD_FILTER" at all
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.withFilter << row.inverted << row.enabled);
    const OdDbBlockReferencePtr reference = insert();
    // The row without a filter still gets an extension dictionary, so the search gets as far as
    // the missing entry instead of stopping at a missing dictionary.
    if (row.withFilter)
      clip(reference.get(), row.inverted, row.enabled);
    else
      reference->createExtensionDictionary();
    OdTestGiRecorder plain(drawing.database.get());
    plain.draw(reference.get());
    // These references have no attributes, so neither the attribute marker nor a text is expected.
    // Without a clip the list shrinks to the push, the line and the pop.
    V expected{"pushModelTransform"};
    if (row.clipPush)
      expected.push_back(row.clipPush);
    expected.insert(expected.end(), {"polyline(2)", "popModelTransform"});
    if (row.clipPush)
      expected.push_back("popClipBoundary");
    EXPECT_EQ(structure(plain), expected);
  }

  // An exception from the block's drawing leaves nothing pushed.
  OdTestGiRecorder failing(drawing.database.get());
  // Makes the recorder throw while the block's contents are drawn. The expected list below
  // therefore lacks the polyline and the attribute part, yet still has both pops, in the same
  // order as in a drawing that succeeds.
  failing.m_throwInDraw = true;
  EXPECT_EQ(odTestCodeOf([&] { failing.draw(inverted.get()); }), eInvalidInput);
  EXPECT_EQ(structure(failing), (V{"pushModelTransform", "pushClipBoundary(1)", "popModelTransform",
                                   "popClipBoundary"}));

  // The inverted extension's clone shares its points.
  OdGiInvertedClipBoundary boundary;
  OdGiInvertedClipBoundary::Points points;
  points.append(OdGePoint2d(1, 2));
  boundary.setPoints(points);
  // clone() hands over ownership through a plain pointer, so the copy goes straight into a
  // unique_ptr.
  std::unique_ptr<OdGiAbstractClipBoundary> copy(boundary.clone());
  ASSERT_EQ(copy->type(), OdGiAbstractClipBoundary::kInverted);
  // Comparing buffer addresses rather than point values is what proves the sharing; equal values
  // would also result from a deep copy.
  EXPECT_EQ(static_cast<OdGiInvertedClipBoundary*>(copy.get())->points().asArrayPtr(),
            boundary.points().asArrayPtr());
}

TEST_F(BlockReferenceDrawTest, ExternalReferencesAndAnnotativeBlocks) {
  // A drawing whose file is missing shows "Xref <path>" at the insertion point, except when
  // exploded or saved as proxy graphics; it is never clipped.
  {
    const OdDbBlockTableRecordPtr block = openBlock();
    // The flag is set directly in the implementation object, which marks the block as an external
    // reference without attaching a drawing. The path names a file the test never creates, so
    // loading cannot succeed.
    static_cast<OdDbBlockTableRecordImpl*>(OdDbObjectImpl::getImpl(block.get()))->m_flags |=
        OdDbBlockTableRecordImpl::kXref;
    block->setPathName(OdString(u"parts/bolt.dwg"));
  }
  const OdDbBlockReferencePtr reference = insert();
  reference->setPosition(OdGePoint3d(5, 6, 0));
  clip(reference.get(), false);
  for (const OdGiRegenType regenType : {kOdGiRegenStandardDisplay, kOdGiRegenForExtents,
                                        kOdGiRegenForExplode, kOdGiRegenForProxyGraphics}) {
    SCOPED_TRACE(int(regenType));
    OdTestGiRecorder recorder(drawing.database.get());
    recorder.m_regenType = regenType;
    recorder.draw(reference.get());
    const bool shown = regenType == kOdGiRegenStandardDisplay || regenType == kOdGiRegenForExtents;
    ASSERT_EQ(recorder.texts().size(), shown ? 1u : 0u);
    // Counted are a push and a pop and, when the placeholder is shown, its text. A clip would add
    // two more entries, although the reference does carry an enabled filter.
    EXPECT_EQ(structure(recorder).size(), shown ? 3u : 2u); // no clip pushed
    if (shown) {
      EXPECT_EQ(recorder.texts()[0].text, OdString(u"Xref parts/bolt.dwg"));
      // The origin recorded last belongs to the placeholder, so this checks that the text is drawn
      // under the reference's transform and not at the world origin.
      EXPECT_TRUE(recorder.transformOrigins().back().isEqualTo(OdGePoint3d(5, 6, 0)));
    }
  }
  EXPECT_EQ(openBlock(OdDb::kForRead)->xrefStatus(), 4);

  // An annotative block is drawn per viewport, but in world drawing for extents.
  const OdDbBlockTableRecordPtr annotative = OdDbBlockTableRecord::createObject();
  annotative->setName(u"A");
  const OdDbObjectId annotativeId =
      oddbSymbolTableAdd(drawing.database->getBlockTableId(), annotative.get());
  // The application name is registered before extended data is attached under it. The lambda's
  // smart pointer is a temporary that lives until the end of the full expression, so the raw
  // pointer from get() stays valid during the call.
  oddbSymbolTableAdd(drawing.database->getRegAppTableId(),
                     [] {
                       const OdSmartPtr<OdDbRegAppTableRecord> application =
                           OdDbRegAppTableRecord::createObject();
                       application->setName(u"AcadAnnotative");
                       return application;
                     }()
                         .get());
  // Extended data is a linked list that starts with the application name (group 1001). Strings use
  // 1000, the braces of a nested list 1002 and 16-bit integers 1070, and the braces must balance.
  OdResBufPtr xdata = OdResBuf::newRbFromOdString(1001, OdString(u"AcadAnnotative"));
  OdResBufPtr last = xdata;
  // Links the item behind the current tail and moves the tail on. The head stays in xdata, which
  // keeps the whole chain alive.
  const auto add = [&](OdResBufPtr item) {
    last->setNext(item.get());
    last = item;
  };
  add(OdResBuf::newRbFromOdString(1000, OdString(u"AnnotativeData")));
  add(OdResBuf::newRbFromOdString(1002, OdString(u"{")));
  add(OdResBuf::newRbInt16(1070, 1));
  add(OdResBuf::newRbInt16(1070, 1));
  add(OdResBuf::newRbFromOdString(1002, OdString(u"}")));
  annotative->setXData(xdata.get());
  const OdDbBlockReferencePtr scaled = insert();
  // insert() always points at "B", so the reference is switched to the annotative block
  // afterwards.
  scaled->setBlockTableRecord(annotativeId);
  for (const OdGiRegenType regenType :
       {kOdGiRegenStandardDisplay, kOdGiRegenForExplode, kOdGiRegenForExtents}) {
    OdTestGiRecorder recorder(drawing.database.get());
    recorder.m_regenType = regenType;
    recorder.draw(scaled.get());
    // A world draw that answers false asks to be followed by a viewport draw. Only the extents
    // pass, which has to get its result from world drawing, is answered with true.
    EXPECT_EQ(recorder.m_drawAnswer, regenType == kOdGiRegenForExtents) << int(regenType);
  }

  // Tiny matrix entries are drawn as zeros.
  const OdDbBlockReferencePtr tiny = insert();
  tiny->setPosition(OdGePoint3d(1e-21, 3, 0));
  OdTestGiRecorder recorder(drawing.database.get());
  recorder.draw(tiny.get());
  ASSERT_FALSE(recorder.pushedTransforms().empty());
  // Compared exactly, not within a tolerance: the X translation of 1e-21 has to arrive as a true
  // 0.0, while the 3 in Y passes unchanged.
  EXPECT_EQ(recorder.pushedTransforms()[0](0, 3), 0.0);
  EXPECT_EQ(recorder.pushedTransforms()[0](1, 3), 3.0);
}

TEST_F(BlockReferenceDrawTest, ExplodeIntoEntitiesAndTexts) {
  const OdDbBlockReferencePtr reference = insert(2);
  reference->setPosition(OdGePoint3d(10, 0, 0));
  reference->setScaleFactors(OdGeScale3d(2, 2, 2));
  const OdDbObjectId tags = drawing.addLayer(u"Tags");
  {
    // A new iterator stands on the first attribute, so only that one moves to layer "Tags"; the
    // second keeps the default layer.
    OdDbObjectIteratorPtr it = reference->attributeIterator();
    OdDbEntity::cast(it->entity(OdDb::kForWrite).get())->setLayerId(tags);
  }
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(reference->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 1u); // the line; no attributes
  const OdDbLinePtr line = OdDbLine::cast(pieces[0].get());
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->startPoint().isEqualTo(OdGePoint3d(10, 0, 0)));
  // The end at x = 1 is scaled by 2 and then moved by 10, which gives 12; the start at 0 gives 10.
  EXPECT_TRUE(line->endPoint().isEqualTo(OdGePoint3d(12, 0, 0)));

  // explodeGeometry adds the attributes as texts; ATTMODE 0 hides them all, 1 hides those
  // flagged invisible (the second), 2 shows them all.
  {
    OdDbObjectIteratorPtr it = reference->attributeIterator();
    it->step();
    OdDbAttribute::cast(it->entity(OdDb::kForWrite).get())->setInvisible(true);
  }
  for (const OdInt16 mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    // Written straight into the header, so the next explodeGeometry call reads the new mode
    // without any other step.
    OdDbDatabaseImpl::getImpl(drawing.database.get())->m_header.m_ATTMODE = mode;
    OdRxObjectPtrArray geometry;
    ASSERT_EQ(reference->explodeGeometry(geometry), eOk);
    // Index 0 is the line, 1 and 2 are the attributes in their order on the reference, which is
    // why the loop below starts at 1.
    ASSERT_EQ(geometry.length(), 3u);
    for (OdUInt32 index = 1; index < 3; ++index) {
      const OdDbTextPtr text = OdDbText::cast(geometry[index].get());
      ASSERT_TRUE(text);
      // An attribute is itself a kind of text, so the cast to OdDbText would succeed for an
      // unconverted attribute too. This check shows that a plain text was made.
      EXPECT_FALSE(OdDbAttribute::cast(text.get()));
      EXPECT_EQ(text->textString(), OdString(u"A"));
      // Mode 0 hides both texts, mode 1 only index 2, which was flagged above, and mode 2 neither.
      const bool hidden = mode == 0 || (mode == 1 && index == 2);
      EXPECT_EQ(text->visibility(), hidden ? OdDb::kInvisible : OdDb::kVisible) << index;
    }
    // Pieces on layer "0" take the reference's layer; others keep theirs.
    EXPECT_EQ(OdDbEntity::cast(geometry[0].get())->layerId(), reference->layerId());
    EXPECT_EQ(OdDbEntity::cast(geometry[1].get())->layerId(), tags);
    EXPECT_EQ(OdDbEntity::cast(geometry[2].get())->layerId(), reference->layerId());
  }

  // A block that may not be exploded: explode and explodeToBlock refuse, the geometry does not.
  openBlock()->setExplodable(false);
  // Emptied first, so that the check after the refused call shows that nothing was added rather
  // than seeing the old line.
  pieces.clear();
  EXPECT_EQ(reference->explode(pieces), eCanNotExplodeEntity);
  EXPECT_TRUE(pieces.isEmpty());
  EXPECT_EQ(reference->explodeToBlock(
                OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite))
                    .get()),
            eCanNotExplodeEntity);
  OdRxObjectPtrArray geometry;
  EXPECT_EQ(reference->explodeGeometry(geometry), eOk);
  EXPECT_EQ(geometry.length(), 3u);

  // Without its block record nothing is exploded.
  OdDbBlockReferenceImpl::getImpl(reference.get())->m_blockRecordId = OdDbObjectId();
  // The id was reset in the implementation object. The array is still empty from the refused call
  // above, so it must remain so here.
  EXPECT_EQ(reference->explode(pieces), eCanNotExplodeEntity);
  EXPECT_TRUE(pieces.isEmpty());
  OdDbObjectIdArray ids;
  EXPECT_EQ(
      reference->explodeToBlock(
          OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite)).get(),
          &ids),
      eCanNotExplodeEntity);
  EXPECT_TRUE(ids.isEmpty());
}

TEST_F(BlockReferenceDrawTest, AttributesFollowTransformsAndCopies) {
  const OdDbBlockReferencePtr reference = insert(1);
  // Looks at the first attribute only and dereferences it without a check, so the owner must have
  // at least one.
  const auto attributePosition = [](const OdDbBlockReference* owner) {
    OdDbObjectIteratorPtr it = owner->attributeIterator();
    return OdDbText::cast(it->entity().get())->position();
  };
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0));
  ASSERT_EQ(reference->transformBy(move), eOk);
  EXPECT_TRUE(reference->position().isEqualTo(OdGePoint3d(5, 0, 0)));
  EXPECT_TRUE(attributePosition(reference.get()).isEqualTo(OdGePoint3d(5, 0, 0)));
  OdDbEntityPtr copy;
  ASSERT_EQ(reference->getTransformedCopy(move, copy), eOk);
  const OdDbBlockReferencePtr moved = OdDbBlockReference::cast(copy.get());
  ASSERT_TRUE(moved);
  // The copy owns copies of the attributes; the source's stay where they were.
  EXPECT_TRUE(moved->position().isEqualTo(OdGePoint3d(10, 0, 0)));
  EXPECT_FALSE(moved->attributeIterator()->done());
  // The reference was already moved once to x = 5. The copy gets the same move again and lands at
  // 10, while the source and its attribute must remain at 5.
  EXPECT_TRUE(attributePosition(reference.get()).isEqualTo(OdGePoint3d(5, 0, 0)));
}

TEST_F(BlockReferenceDrawTest, ExplodeToBlockPlacesClonesOrHoldsThemInAnonymousBlock) {
  const auto modelSpace = [&] {
    return OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite));
  };
  const auto entitiesOf = [](const OdDbBlockTableRecord* block) {
    std::vector<OdDbEntityPtr> entities;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      entities.push_back(it->entity());
    return entities;
  };
  // Identity: the entities are cloned into the target as they are.
  {
    const OdDbBlockReferencePtr reference = insert();
    OdDbObjectIdArray ids;
    ASSERT_EQ(reference->explodeToBlock(modelSpace().get(), &ids), eOk);
    ASSERT_EQ(ids.length(), 1u);
    const OdDbLinePtr line = OdDbLine::cast(ids[0].openObjectOrThrow().get());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->ownerId(), drawing.modelSpaceId);
    EXPECT_TRUE(line->endPoint().isEqualTo(OdGePoint3d(1, 0, 0)));
    // Read from the statics because the mapping is gone, or at least out of reach, once the
    // explode call has returned.
    EXPECT_EQ(TestIdMapping::s_context, 1); // the explode context
    EXPECT_EQ(TestIdMapping::s_duplicates, 1);
    ids[0].openObjectOrThrow(OdDb::kForWrite)->erase();
  }

  // Scale (1, 2, 1): the line is placed by a transformed copy, the circle as an ellipse; the
  // test entity, which takes no transform and has no pieces, goes into a new "*E" block inserted
  // with the transform.
  {
    const OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setDatabaseDefaults(drawing.database.get());
    circle->setCenter(OdGePoint3d(0, 3, 0));
    circle->setRadius(1.0);
    openBlock()->appendEntity(circle.get());
  }
  // The block now holds the line, the circle and the test entity in this order. The ids returned
  // below follow it: 0 is the line, 1 the ellipse and 2 the inserted holder.
  openBlock()->appendEntity(drawing.newEntity().get());
  const OdDbBlockReferencePtr reference = insert();
  reference->setPosition(OdGePoint3d(10, 0, 0));
  reference->setScaleFactors(OdGeScale3d(1, 2, 1));
  reference->setRotation(0.5);
  // Taken before the explode and used as the yardstick for all three results. It scales, then
  // rotates by 0.5, then moves: the line's end (1, 0, 0) goes to about (10.878, 0.479, 0).
  const OdGeMatrix3d transform = reference->blockTransform();
  OdDbObjectIdArray ids;
  ASSERT_EQ(reference->explodeToBlock(modelSpace().get(), &ids), eOk);
  ASSERT_EQ(ids.length(), 3u);
  const OdDbLinePtr line = OdDbLine::cast(ids[0].openObjectOrThrow().get());
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->endPoint().isEqualTo(OdGePoint3d(1, 0, 0).transformBy(transform)));
  const OdDbEllipsePtr ellipse = OdDbEllipse::cast(ids[1].openObjectOrThrow().get());
  ASSERT_TRUE(ellipse);
  // The circle of radius 1 gets half-axes 1 and 2 from the scale, so minor to major is 0.5;
  // rotation and move do not change the ratio.
  EXPECT_NEAR(ellipse->radiusRatio(), 0.5, 1e-9);
  // The centre (0, 3) is scaled to (0, 6), turned by 0.5 and moved by 10, which gives about
  // (7.123, 5.265).
  EXPECT_TRUE(ellipse->center().isEqualTo(OdGePoint3d(0, 3, 0).transformBy(transform)));
  const OdDbBlockReferencePtr holder = OdDbBlockReference::cast(ids[2].openObjectOrThrow().get());
  ASSERT_TRUE(holder);
  // The holder's position, scale and rotation are taken apart from a matrix and put together
  // again, so the comparison allows for rounding.
  EXPECT_TRUE(holder->blockTransform().isEqualTo(transform, OdGeTol(1e-9)));
  const OdDbBlockTableRecordPtr held =
      OdDbBlockTableRecord::cast(holder->blockTableRecord().openObjectOrThrow().get());
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->isAnonymous());
  EXPECT_EQ(held->getName().leftPart(2), OdString(u"*E"));
  const std::vector<OdDbEntityPtr> kept = entitiesOf(held.get());
  // Exactly one entity is held: the line and the circle were placed directly and must not turn up
  // a second time in the anonymous block.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(OdTestEntity::cast(kept[0].get()));
  // The reference itself stays; explodeToOwnerSpace refuses a non-uniform scale.
  EXPECT_FALSE(reference->isErased());
  EXPECT_EQ(reference->explodeToOwnerSpace(), eNotApplicable);

  // An empty block explodes to nothing.
  {
    const OdDbBlockTableRecordPtr empty = OdDbBlockTableRecord::createObject();
    empty->setName(u"EMPTY");
    // The same reference is pointed at the empty block, so its non-uniform transform still
    // applies. With nothing to place, success and an empty id list are expected, with no holder
    // inserted.
    reference->setBlockTableRecord(
        oddbSymbolTableAdd(drawing.database->getBlockTableId(), empty.get()));
  }
  OdDbObjectIdArray none;
  EXPECT_EQ(reference->explodeToBlock(modelSpace().get(), &none), eOk);
  EXPECT_TRUE(none.isEmpty());
  // A null target is reported by an exception, not by a returned code, so the call is wrapped to
  // catch the error and compare its code.
  EXPECT_EQ(odTestCodeOf([&] { reference->explodeToBlock(nullptr); }), eNullObjectPointer);
}

TEST_F(BlockReferenceDrawTest, PaperOrientedBlocksFaceTheLayout) {
  oddbSymbolTableAdd(drawing.database->getRegAppTableId(),
                     [] {
                       const OdSmartPtr<OdDbRegAppTableRecord> application =
                           OdDbRegAppTableRecord::createObject();
                       application->setName(u"AcadAnnoPO");
                       return application;
                     }()
                         .get());
  {
    const OdResBufPtr xdata = OdResBuf::newRbFromOdString(1001, OdString(u"AcadAnnoPO"));
    // One 16-bit integer, 1, follows the application name; this is what marks "B" as oriented to
    // the paper.
    xdata->setNext(OdResBuf::newRbInt16(1070, 1).get());
    openBlock()->setXData(xdata.get());
  }
  const OdDbBlockReferencePtr reference = insert();
  // The rotation and the twist differ, so a result that follows the wrong one of the two cannot
  // pass by chance.
  reference->setRotation(0.25);
  const double twist = 0.5;
  for (const OdUInt8 tileMode : {0, 1}) {
    SCOPED_TRACE(int(tileMode));
    OdDbDatabaseImpl::getImpl(drawing.database.get())->m_header.m_TILEMODE = tileMode;
    // Built anew for each mode, since the recorded pushes are never removed and the count of one
    // would fail in the second round.
    OdStaticRxObject<TwistedViewportDraw> draw(drawing.database.get(), twist);
    reference->viewportDraw(&draw);
    ASSERT_EQ(draw.pushed().size(), 1u);
    OdGeVector3d xAxis = OdGeVector3d::kXAxis;
    // A vector takes only the rotation and scale of the matrix, so the reference's position has no
    // influence on the direction tested.
    xAxis.transformBy(draw.pushed()[0]);
    if (tileMode == 1) {
      // Model space: the block turns with the model.
      EXPECT_TRUE(draw.pushed()[0].isEqualTo(reference->blockTransform()));
      continue;
    }
    // A paper-space layout: the block's X axis is seen horizontal.
    xAxis.transformBy(draw.modelToEye());
    // The eye matrix turns by 0.5, so the pushed transform must point the X axis at -0.5 for the
    // sum to be 0; the reference's own 0.25 does not show. The sign check that follows rules out
    // an axis turned by half a circle, whose y would be 0 as well.
    EXPECT_NEAR(xAxis.y, 0.0, 1e-12);
    EXPECT_GT(xAxis.x, 0.0);
  }
}

TEST_F(BlockReferenceDrawTest, ViewportDrawingDefersItsAttributesWorldDraw) {
  const OdDbBlockReferencePtr reference = insert(2);
  // Draws each attribute by itself on a fresh recorder and collects the answers, so it shows
  // whether a mark from the preceding drawing is still on them.
  const auto answersAfterwards = [&] {
    std::vector<bool> answers;
    for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
      OdTestGiRecorder world(drawing.database.get());
      answers.push_back(it->entity()->worldDraw(&world.worldDraw()));
    }
    return answers;
  };
  // Handed over in viewport drawing, each attribute leaves its drawing to its viewport draw;
  // the mark is gone once the reference is drawn.
  OdStaticRxObject<TwistedViewportDraw> viewport(drawing.database.get(), 0.0);
  reference->viewportDraw(&viewport);
  // Two entries also prove that both attributes were handed to the viewport geometry, since an
  // answer is stored only when draw() receives one.
  EXPECT_EQ(viewport.attributeWorldAnswers(), (std::vector<bool>{false, false}));
  EXPECT_EQ(answersAfterwards(), (std::vector<bool>{true, true}));

  // World drawing draws them as they come.
  OdTestGiRecorder world(drawing.database.get());
  world.draw(reference.get());
  EXPECT_EQ(world.texts().size(), 2u);
  EXPECT_EQ(answersAfterwards(), (std::vector<bool>{true, true}));
}

} // namespace
