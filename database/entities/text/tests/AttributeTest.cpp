/*
 * Checks attributes and attribute definitions of a drawing: their data, conversion between one
 * line and several, drawing, filing through DWG and DXF filers, and the split of a multi-line
 * attribute into single-line ones for older files. A shared fixture starts the text classes, fonts
 * and a fresh drawing for each test, and the tests reach through the public objects into their
 * implementation objects to see state the interface hides. Filing tests write into a recording
 * filer, inspect the recorded values or group codes, rewind the filer and read a second object
 * from it. Drawing tests send an object through a recorder and look at the texts, flags and answer
 * it kept. The last group runs decomposeForSave and then composeForLoad on one attribute, in that
 * order, since joining depends on the records the split left behind.
 */
#include "database/entities/text/OdDbText.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"

#include "database/core/testsupport/OdTestCloneFilers.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/entities/testsupport/OdTestViewportTextRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The tolerance applies to each coordinate by itself, not to the distance between the points.
void expectPoint(const OdGePoint3d& actual, const OdGePoint3d& expected, double tol = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// Each wide character is cut to a single char, so the result is faithful for ASCII text alone. The
// tests use it to compare with plain string literals.
std::string narrow(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i)
    out += static_cast<char>(text.wideChars()[i]);
  return out;
}

// The group codes a DXF writer put out after the marker, up to the next marker.
std::vector<int> codesAfter(const OdTestDxfFiler* filer, const OdChar* marker) {
  // Stays empty when the marker does not occur, so a missing subclass shows up as a mismatch with
  // the expected list.
  std::vector<int> codes;
  bool inside = false;
  for (const OdTestFilerValue& item : filer->items()) {
    // Group 100 is the DXF subclass marker. The first marker after the wanted one ends the search,
    // and groups of other subclasses never get into the list.
    if (item.groupCode == 100) {
      if (inside)
        break;
      // The marker is wrapped in an OdString so that the characters are compared and not the
      // pointers.
      inside = item.text == OdString(marker);
      continue;
    }
    if (inside)
      codes.push_back(item.groupCode);
  }
  return codes;
}

// Searches the whole recording, across subclasses, and returns the first match or null. The
// pointer leads into the filer's own items, so it must not be used after the filer is gone or has
// been written to again.
const OdTestFilerValue* findGroup(const OdTestDxfFiler* filer, int code) {
  for (const OdTestFilerValue& item : filer->items())
    if (item.groupCode == code)
      return &item;
  return nullptr;
}

// Context data through the pseudo-constructor (the classes register without one here).
template <class T>
OdSmartPtr<T> newContextData() {
  // The pseudo-constructor returns a base-class pointer, and the cast brings it to T. Class T must
  // have been through rxInit before, which the fixture's constructor sees to.
  return T::cast(T::pseudoConstructor().get());
}

// The engine with the text classes, fonts and a drawing with a standard text style.
class AttributeFixture : public ::testing::Test {
protected:
  // The members, the drawing among them, are already built when this body runs. The classes are
  // registered here before a test creates objects of them, and the destructor takes the steps back
  // in reverse order.
  AttributeFixture() {
    odInitFontModule();
    // The multi-line text as the database module registers it, with its pseudo-constructor.
    OdDbMText::setClassDescriptor(odTestRegisterCoreClass(
        u"OdDbMText", OdDbEntity::classDescriptor(), &OdDbMText::pseudoConstructor));
    OdDbField::registerClass();
    OdDbScale::registerClass();
    OdDbAnnotScaleObjectContextData::rxInit();
    OdDbTextObjectContextData::rxInit();
    OdDbMTextObjectContextData::rxInit();
    OdDbMTextAttributeObjectContextData::rxInit();
    OdDbBlkRefObjectContextData::rxInit();
    standardStyle = db.addTextStyleTable();
  }
  ~AttributeFixture() override {
    OdDbBlkRefObjectContextData::rxUninit();
    OdDbMTextAttributeObjectContextData::rxUninit();
    OdDbMTextObjectContextData::rxUninit();
    OdDbTextObjectContextData::rxUninit();
    OdDbAnnotScaleObjectContextData::rxUninit();
    OdDbScale::unregisterClass();
    OdDbField::unregisterClass();
    // The class pointer is fetched before the descriptor is reset, because odrxUnregisterClass
    // still needs it two lines further down.
    OdRxClass* mtextClass = OdDbMText::classDescriptor();
    OdDbMText::setClassDescriptor(nullptr);
    odrxUnregisterClass(mtextClass);
    odUninitFontModule();
  }

  // Throws if the block cannot be opened. Callers that use the result as a temporary hold the
  // block open for write just until the end of their statement, so the next call can open it
  // again.
  OdDbBlockTableRecordPtr openBlock(const OdDbObjectId& id) {
    return OdDbBlockTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite).get());
  }

  // A block "B" in the drawing.
  OdDbObjectId addBlock(const OdChar* name = u"B") {
    // The record gets its name before it goes into the block table, which files its records by
    // name. A test that needs a second block passes another name, as with "C" or "XREF"; each test
    // has its own drawing, so "B" does not collide between tests.
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    return oddbSymbolTableAdd(db.database->getBlockTableId(), block.get());
  }

  // A block reference in model space holding one attribute; both open for write.
  OdDbAttributePtr addReferencedAttribute(OdDbBlockReferencePtr& reference) {
    // The reference goes into model space first, so it already belongs to the drawing when the
    // attribute is appended to it. The caller's pointer is overwritten and keeps the reference
    // open for as long as the caller holds it.
    reference = OdDbBlockReference::createObject();
    openBlock(db.modelSpaceId)->appendEntity(reference.get());
    reference->setBlockTableRecord(addBlock());
    const OdDbAttributePtr attribute = OdDbAttribute::createObject();
    attribute->setTag(u"TAG");
    reference->appendAttribute(attribute.get());
    return attribute;
  }

  // One services object serves the whole run. As a function-local static it is built at the first
  // call and outlives every fixture that points to it.
  static ExSystemServices& fileServices() {
    static ExSystemServices services;
    return services;
  }

  // The order of these members matters: they are built from top to bottom and destroyed from
  // bottom to top. The scope and the services are therefore in place before the drawing is created
  // and still there while it is torn down.
  OdTestEntityScope scope;
  OdTestServicesScope files{&fileServices()};
  OdTestEntityDatabase db;
  OdDbObjectId standardStyle;
};

// These empty classes add nothing to the fixture; they give the tests three suite names with the
// same set-up.
class Attribute : public AttributeFixture {};
class AttributeDefinition : public AttributeFixture {};
class MultilineAttribute : public AttributeFixture {};

// ---------------------------------------------------------------------------------------------
// Attribute: data

TEST_F(Attribute, FlagsAreIndependentBitsAndStartClear) {
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  // A plain pointer into the attribute's implementation. It owns nothing, so the attribute has to
  // stay alive while the pointer is in use.
  OdDbAttributeImpl* impl = OdDbAttributeImpl::getImpl(attribute.get());
  EXPECT_EQ(impl->m_attributeFlags, 0);
  EXPECT_TRUE(attribute->tag().isEmpty());
  EXPECT_FALSE(attribute->hasMText());

  // Pointers to member functions let one loop run the same check over five setter and getter
  // pairs.
  struct Case {
    void (OdDbAttribute::*set)(bool);
    bool (OdDbAttribute::*get)() const;
    OdUInt8 bit;
  };
  const Case cases[] = {
      {&OdDbAttribute::setInvisible, &OdDbAttribute::isInvisible, 0x01},
      {&OdDbAttribute::setConstant, &OdDbAttribute::isConstant, 0x02},
      {&OdDbAttribute::setVerify, &OdDbAttribute::isVerify, 0x04},
      {&OdDbAttribute::setPreset, &OdDbAttribute::isPreset, 0x08},
      {&OdDbAttribute::setPositionLocked, &OdDbAttribute::isPositionLocked, 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.bit));
    (attribute.get()->*c.set)(true);
    EXPECT_TRUE((attribute.get()->*c.get)());
    // The whole byte is compared, not the one bit under test. A setter that touched a neighbouring
    // bit as well would fail here.
    EXPECT_EQ(impl->m_attributeFlags, c.bit);
    (attribute.get()->*c.set)(false);
    EXPECT_EQ(impl->m_attributeFlags, 0);
  }
  // The attribute flag is not the entity's visibility.
  attribute->setInvisible(true);
  EXPECT_FALSE(impl->isInvisible());
  attribute->setFieldLength(12);
  EXPECT_EQ(attribute->fieldLength(), 12);
}

// setMText keeps the very object it is given, which the pointer comparison shows. A later
// setTextString can therefore be observed through the caller's own pointer to the embedded text.
TEST_F(Attribute, SettingTheTextFeedsTheEmbeddedText) {
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  const OdDbMTextPtr mtext = OdDbMText::createObject();
  attribute->setMText(mtext.get());
  EXPECT_EQ(attribute->mtext().get(), mtext.get());
  attribute->setTextString(u"VALUE");
  EXPECT_EQ(mtext->contents(), OdString(u"VALUE"));
  // Null makes it single-line and keeps the text.
  attribute->setMText(nullptr);
  EXPECT_FALSE(attribute->hasMText());
  EXPECT_EQ(attribute->textString(), OdString(u"VALUE"));
}

// An attribute's position lies on the baseline, while the embedded text hangs from its top left
// corner, so the conversion moves up by one text height along the rotated up direction. With a
// rotation of 90 degrees up is (-1, 0), and position (1, 2) with height 2 gives (1 - 2, 2) = (-1,
// 2).
TEST_F(Attribute, ConvertToMultilinePlacesTheTextOneHeightAbove) {
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  // The attribute joins the drawing before the conversion, because the style it is expected to
  // pick up is the drawing's standard style.
  db.database->addObject(attribute.get(), db.modelSpaceId);
  attribute->setTextString(u"ABC");
  attribute->setPosition(OdGePoint3d(1, 2, 0));
  attribute->setHeight(2.0);
  attribute->setRotation(kPi / 2);
  attribute->convertToMultiline(true);
  ASSERT_TRUE(attribute->hasMText());
  const OdDbMTextPtr mtext = attribute->mtext();
  EXPECT_EQ(mtext->contents(), OdString(u"ABC"));
  EXPECT_EQ(mtext->attachment(), OdDbMText::kTopLeft);
  EXPECT_DOUBLE_EQ(mtext->textHeight(), 2.0);
  EXPECT_NEAR(mtext->rotation(), kPi / 2, 1e-12);
  // Up is -X at a quarter turn.
  expectPoint(mtext->location(), OdGePoint3d(-1, 2, 0));
  // The attribute took the standard style to hand it over.
  EXPECT_EQ(OdDbAttributeImpl::getImpl(attribute.get())->m_textStyleId, standardStyle);
  EXPECT_EQ(mtext->textStyle(), standardStyle);
  // Converting again keeps the text that is there.
  attribute->convertToMultiline(true);
  EXPECT_EQ(attribute->mtext().get(), mtext.get());
  // And back: plain text survives the round trip.
  attribute->convertToMultiline(false);
  EXPECT_FALSE(attribute->hasMText());
  EXPECT_EQ(attribute->textString(), OdString(u"ABC"));
}

TEST_F(Attribute, ConvertToSingleLineDropsBreaksAndBraces) {
  struct Case {
    const OdChar* contents;
    const char* text;
  };
  // Plain braces and paragraph breaks go without a space in their place, while escaped characters
  // lose their backslash and stay. In the first case the outer braces, \L and \P vanish and \{D\}
  // becomes {D}, which leaves "ABC{D}". A height code is kept as text: {\H2;Big} loses nothing but
  // its braces.
  const Case cases[] = {
      {u"{\\LAB}\\PC\\{D\\}", "ABC{D}"}, {u"One\\PTwo", "OneTwo"}, {u"\\OOver\\o", "Over\\o"},
      {u"{\\H2;Big}", "\\H2;Big"},       {u"a\\\\b", "a\\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const OdDbAttributePtr attribute = OdDbAttribute::createObject();
    const OdDbMTextPtr mtext = OdDbMText::createObject();
    mtext->setContents(c.contents);
    attribute->setMText(mtext.get());
    attribute->convertToMultiline(false);
    EXPECT_EQ(narrow(attribute->textString()), c.text);
    EXPECT_FALSE(attribute->hasMText());
  }
}

// Fills a definition with values unlike those of a new attribute, so that a property left out of
// the copy would show.
TEST_F(Attribute, SetFromDefinitionCopiesAndPlaces) {
  const OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::createObject();
  definition->setTag(u"NAME");
  definition->setPrompt(u"Name?");
  definition->setTextString(u"default");
  definition->setPosition(OdGePoint3d(1, 0, 0));
  definition->setHeight(2.5);
  definition->setConstant(true);
  definition->setPreset(true);
  definition->setPositionLocked(true);
  definition->setFieldLength(7);
  definition->setColorIndex(3);
  const OdDbMTextPtr mtext = OdDbMText::createObject();
  mtext->setContents(u"multi\\Pline");
  mtext->setLocation(OdGePoint3d(1, 2.5, 0));
  definition->setMText(mtext.get());

  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  // Verify is set here and clear in the definition. It must be clear afterwards, which proves that
  // the flags are taken over as they are and not merged.
  attribute->setVerify(true);
  OdGeMatrix3d placing = OdGeMatrix3d::translation(OdGeVector3d(10, 20, 0));
  // Multiplying from the right makes the rotation act first and the translation second. The
  // definition's position (1, 0) turns to (0, 1) and lands at (10, 21); the embedded text at (1,
  // 2.5) turns to (-2.5, 1) and lands at (7.5, 21).
  placing.postMultBy(OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis));
  attribute->setFromDefinition(definition.get(), placing);

  EXPECT_EQ(attribute->tag(), OdString(u"NAME"));
  EXPECT_EQ(attribute->textString(), OdString(u"default"));
  EXPECT_EQ(attribute->fieldLength(), 7);
  EXPECT_TRUE(attribute->isConstant());
  EXPECT_TRUE(attribute->isPreset());
  EXPECT_TRUE(attribute->isPositionLocked());
  EXPECT_FALSE(attribute->isVerify()); // replaced by the definition's
  EXPECT_EQ(attribute->colorIndex(), 3);
  EXPECT_DOUBLE_EQ(attribute->height(), 2.5);
  expectPoint(attribute->position(), OdGePoint3d(10, 21, 0));
  EXPECT_NEAR(attribute->rotation(), kPi / 2, 1e-12);
  // The embedded text is a copy, carried by the same transform.
  ASSERT_TRUE(attribute->hasMText());
  EXPECT_NE(attribute->mtext().get(), mtext.get());
  EXPECT_EQ(attribute->mtext()->contents(), OdString(u"multi\\Pline"));
  expectPoint(attribute->mtext()->location(), OdGePoint3d(7.5, 21, 0));
  // The definition's own text has not moved: the transform was applied to the attribute's copy.
  expectPoint(mtext->location(), OdGePoint3d(1, 2.5, 0));
}

TEST_F(Attribute, TransformCarriesTheEmbeddedText) {
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  attribute->setTextString(u"X");
  // This attribute was never added to a drawing, so the conversion has to work without one.
  attribute->convertToMultiline(true);
  const OdGePoint3d before = attribute->mtext()->location();
  ASSERT_EQ(attribute->transformBy(OdGeMatrix3d::translation(OdGeVector3d(3, 4, 5))), eOk);
  expectPoint(attribute->mtext()->location(), before + OdGeVector3d(3, 4, 5));
}

// A context of a multi-line attribute wraps a context of the embedded text, and that inner one can
// be reached from two sides. The test makes sure a transform moves it exactly once, whether or not
// the embedded text already knows of it.
TEST_F(Attribute, MultilineContextsJoinTheEmbeddedTextAndTransformWithIt) {
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  db.database->addObject(attribute.get(), db.modelSpaceId);
  attribute->convertToMultiline(true);
  OdDbAttributeImpl* impl = OdDbAttributeImpl::getImpl(attribute.get());
  // The return value is the number of contexts handed to the embedded text, here none.
  EXPECT_EQ(impl->syncMTextContexts(), 0); // no contexts

  const OdDbMTextObjectContextDataPtr mtextContext = newContextData<OdDbMTextObjectContextData>();
  mtextContext->setLocation(OdGePoint3d(1, 1, 0));
  mtextContext->setWidth(3.0);
  mtextContext->setDefinedHeight(1.0);
  const OdDbMTextAttributeObjectContextDataPtr context =
      newContextData<OdDbMTextAttributeObjectContextData>();
  context->setMTextObjectContextData(mtextContext.get());
  // Any id stands for the scale: the embedded text's context takes it over.
  const OdDbObjectId scaleKey = db.modelSpaceId;
  context->setAnnotationScaleId(scaleKey);
  // The sub-manager is created with new and handed to the context manager by addSubManager;
  // nothing in the test deletes it.
  auto* contexts = new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName));
  contexts->addContextData(context.get());
  impl->contextDataManager()->addSubManager(contexts);

  // Not registered in the embedded text yet: the attribute moves the context, once.
  ASSERT_EQ(impl->transformText(OdGeMatrix3d::scaling(2.0), false, false), eOk);
  // A factor of 2 applied once takes the location from (1, 1) to (2, 2) and the width from 3 to 6.
  // Had the inner context been moved a second time, they would be (4, 4) and 12.
  expectPoint(mtextContext->location(), OdGePoint3d(2, 2, 0));
  EXPECT_DOUBLE_EQ(mtextContext->width(), 6.0);
  EXPECT_DOUBLE_EQ(mtextContext->definedHeight(), 2.0);

  // From here on the inner context is also listed in the embedded text's own manager. The checks
  // below confirm that it is the same object there and not a copy.
  EXPECT_EQ(impl->syncMTextContexts(), 1);
  OdDbContextDataManager* mtextManager =
      OdDbMTextImpl::getImpl(attribute->mtext().get())->contextDataManager();
  ASSERT_NE(mtextManager, nullptr);
  const OdDbContextDataSubManager* mtextContexts =
      mtextManager->findSubManager(OdString(kAnnotationScalesCollectionName));
  ASSERT_NE(mtextContexts, nullptr);
  ASSERT_EQ(mtextContexts->contextCount(), 1u);
  EXPECT_EQ(mtextContexts->dataAt(0).get(), mtextContext.get());
  // A context is identified by the address of its scale's database stub, taken as an integer. That
  // is why any valid object id can play the part of a scale.
  EXPECT_EQ(mtextContexts->contextIdAt(0), reinterpret_cast<OdIntPtr>(scaleKey.stub()));

  // Registered: it moves with the embedded text, still once.
  ASSERT_EQ(impl->transformText(OdGeMatrix3d::scaling(2.0), false, false), eOk);
  // Another factor of 2 gives (4, 4) and a width of 12. Moving it through both the attribute and
  // the embedded text would give (8, 8) and 24.
  expectPoint(mtextContext->location(), OdGePoint3d(4, 4, 0));
  EXPECT_DOUBLE_EQ(mtextContext->width(), 12.0);

  // Context data of another kind is refused.
  contexts->addContextData(newContextData<OdDbTextObjectContextData>().get());
  // odTestCodeOf runs the lambda and gives back the code of the error it raised. The context added
  // last wraps no multi-line text context, so there is nothing the embedded text could take over.
  EXPECT_EQ(odTestCodeOf([&] { impl->syncMTextContexts(); }), eNotThatKindOfClass);
}

TEST_F(Attribute, CloseAfterAChangeForgetsTheLoadedPosition) {
  OdDbObjectId id;
  // Stays usable after the attribute is closed, because the drawing keeps the object alive.
  OdDbAttributeImpl* impl = nullptr;
  {
    // The inner scope closes the attribute after its creation. That close, which follows changes
    // as well, must be over before the marks under test are set.
    const OdDbAttributePtr attribute = OdDbAttribute::createObject();
    id = db.database->addObject(attribute.get(), db.modelSpaceId);
    attribute->convertToMultiline(true);
    impl = OdDbAttributeImpl::getImpl(attribute.get());
  }
  // The returned pointer is a temporary in the calls below, so the attribute is opened and closed
  // again within one statement.
  const auto open = [&](OdDb::OpenMode mode) {
    return OdDbAttribute::cast(id.openObjectOrThrow(mode).get());
  };
  impl->m_bLoadedPositionValid = true;
  open(OdDb::kForRead);
  EXPECT_TRUE(impl->m_bLoadedPositionValid);
  // The embedded text's layout goes with the change.
  OdDbMTextImpl* mtext = OdDbMTextImpl::getImpl(impl->m_pMText.get());
  // Cleared by hand, so that finding it set later can be put down to the close after the change.
  mtext->m_bNeedsLayout = false;
  open(OdDb::kForWrite)->setTag(u"CHANGED");
  EXPECT_FALSE(impl->m_bLoadedPositionValid);
  EXPECT_TRUE(mtext->m_bNeedsLayout);
}

// ---------------------------------------------------------------------------------------------
// Attribute: drawing

TEST_F(Attribute, AttModeDecidesWhatIsShown) {
  // Mode 0 hides an attribute whatever its own flag says, mode 1 follows that flag, and mode 2
  // shows it in spite of the flag.
  struct Case {
    OdInt16 mode;
    bool invisible;
    bool hidden;
  };
  const Case cases[] = {
      {0, false, true}, {0, true, true},   {1, false, false},
      {1, true, true},  {2, false, false}, {2, true, false},
  };
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  db.database->addObject(attribute.get(), db.modelSpaceId);
  attribute->setTextString(u"V");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.invisible);
    db.database->setATTMODE(c.mode);
    attribute->setInvisible(c.invisible);
    OdTestGiRecorder recorder(db.database.get());
    recorder.draw(attribute.get());
    // The recorder's m_attributeFlags are the drawable flags it got from the draw. They have
    // nothing to do with the flag byte of the same name in the attribute.
    EXPECT_EQ((recorder.m_attributeFlags & OdGiDrawable::kDrawableInvisible) != 0, c.hidden);
  }
  // The entity's own visibility still hides it.
  db.database->setATTMODE(2);
  // The last case left the attribute's invisible flag set, and mode 2 ignores that flag. The
  // invisible bit expected below can therefore come from nothing but the entity's visibility.
  attribute->setVisibility(OdDb::kInvisible);
  OdTestGiRecorder recorder(db.database.get());
  recorder.draw(attribute.get());
  EXPECT_NE(recorder.m_attributeFlags & OdGiDrawable::kDrawableInvisible, 0u);
}

TEST_F(Attribute, DeferredAndMultilineWorldDrawing) {
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  db.database->addObject(attribute.get(), db.modelSpaceId);
  attribute->setTextString(u"VALUE");
  {
    OdTestGiRecorder recorder(db.database.get());
    recorder.draw(attribute.get());
    // The recorded answer is what the world draw returned: true means the drawing is complete,
    // false asks for a draw per viewport.
    EXPECT_TRUE(recorder.m_drawAnswer);
    ASSERT_EQ(recorder.texts().size(), 1u);
    EXPECT_EQ(recorder.texts()[0].text, OdString(u"VALUE"));
  }
  {
    // With drawing deferred, the world draw must put out nothing at all and answer false;
    // otherwise the text would appear twice once the viewport draw has run.
    OdDbAttributeImpl::setDrawDeferred(attribute.get(), true);
    OdTestGiRecorder recorder(db.database.get());
    recorder.draw(attribute.get());
    EXPECT_FALSE(recorder.m_drawAnswer);
    EXPECT_TRUE(recorder.texts().empty());
    EXPECT_TRUE(recorder.primitives().empty());
    // The viewport draw still draws it.
    OdTestViewportTextRecorder viewport(db.database.get(), OdGeMatrix3d());
    viewport.draw(attribute.get());
    ASSERT_EQ(viewport.texts().size(), 1u);
    EXPECT_EQ(viewport.texts()[0].text, OdString(u"VALUE"));
    // The same attribute is drawn again below, where the world draw has to produce the text, so
    // the mark must be taken back.
    OdDbAttributeImpl::setDrawDeferred(attribute.get(), false);
  }
  // A multi-line attribute draws its embedded text, fragment by fragment.
  attribute->setTextString(u"ONE\\PTWO");
  // The text set before becomes the contents of the embedded text, where \P breaks it into two
  // paragraphs. That accounts for the two recorded fragments.
  attribute->convertToMultiline(true);
  OdTestGiRecorder recorder(db.database.get());
  recorder.draw(attribute.get());
  EXPECT_TRUE(recorder.m_drawAnswer);
  EXPECT_EQ(recorder.texts().size(), 2u);
}

// An annotative reference may look different in each viewport, so its attributes must not be drawn
// once for the whole world.
TEST_F(Attribute, AnnotativeBlockReferenceLeavesItsAttributesToTheViewport) {
  OdDbBlockReferencePtr reference;
  const OdDbAttributePtr attribute = addReferencedAttribute(reference);
  attribute->setTextString(u"V");
  OdDbEntityImpl* referenceImpl = OdDbEntityImpl::getImpl(reference.get());
  // A reference need not have a context manager yet, so one is created on demand before the
  // sub-manager goes in.
  if (!referenceImpl->contextDataManager())
    referenceImpl->createContextDataManager();
  auto* contexts = new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName));
  // One block reference context in the annotation scales collection is enough to make the world
  // draw hold back. The attribute itself gets no context.
  contexts->addContextData(newContextData<OdDbBlkRefObjectContextData>().get());
  referenceImpl->contextDataManager()->addSubManager(contexts);
  OdTestGiRecorder recorder(db.database.get());
  recorder.draw(attribute.get());
  EXPECT_FALSE(recorder.m_drawAnswer);
  EXPECT_TRUE(recorder.texts().empty());
  // Explode-type regenerations still draw it.
  OdTestGiRecorder exploding(db.database.get());
  // An explode collects what the world draw puts out and makes no viewport pass, so holding back
  // here would lose the text.
  exploding.m_regenType = kOdGiRegenForExplode;
  exploding.draw(attribute.get());
  EXPECT_EQ(exploding.texts().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Attribute: filing

TEST_F(Attribute, DwgFieldsByVersionAndFiler) {
  // The three switches say which optional values the filer is expected to carry. The format byte
  // appears above kAC1021 and the position lock above kAC1018b, whatever the filer. The embedded
  // text depends on the kind of filer: the copy and undo filers in the table take it, the file
  // filers do not.
  struct Case {
    OdDb::DwgVersion version;
    OdDb::FilerType type;
    bool formatByte;
    bool lock;
    bool mtext;
  };
  const Case cases[] = {
      {OdDb::kAC1015, OdDb::kFileFiler, false, false, false},
      {OdDb::kAC1018b, OdDb::kFileFiler, false, false, false},
      {OdDb::kAC701a, OdDb::kFileFiler, false, true, false},
      {OdDb::kAC1021, OdDb::kCopyFiler, false, true, true},
      {OdDb::DwgVersion(28), OdDb::kFileFiler, true, true, false},
      {OdDb::kAC1024, OdDb::kUndoFiler, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.version) << " type " << int(c.type));
    const OdDbAttributePtr source = OdDbAttribute::createObject();
    db.database->addObject(source.get(), db.modelSpaceId);
    source->setTextString(u"VALUE");
    source->setTag(u"TAG");
    source->setFieldLength(9);
    source->setInvisible(true);
    source->setPreset(true);
    source->setPositionLocked(true);
    // Any value other than 0 will do, since a reader that finds no such byte is expected to end up
    // with 0.
    OdDbAttributeImpl::getImpl(source.get())->m_formatByte = 0x5A;
    source->convertToMultiline(true);

    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(c.type, c.version, db.database.get());
    source->writeDwgFields(filer.get());
    // The last values: ..., tag, field length, flags byte, then the version's extras.
    const std::vector<OdTestFilerValue>& values = filer->values();
    // The size of the list stands for "not found", and the assertion below stops the test in that
    // case. If the string occurred more than once, the last place would count.
    std::size_t tagAt = values.size();
    for (std::size_t i = 0; i < values.size(); ++i)
      if (values[i].kind == OdTestFilerValueKind::String && values[i].text == OdString(u"TAG"))
        tagAt = i;
    ASSERT_LT(tagAt, values.size());
    // The format byte, when filed, sits directly in front of the tag. Both its kind and its value
    // are compared, so another number in that place is not taken for it.
    EXPECT_EQ(values[tagAt - 1].kind == OdTestFilerValueKind::UInt8 &&
                  values[tagAt - 1].integer == 0x5A,
              c.formatByte);
    EXPECT_EQ(values[tagAt + 1].integer, 9);
    // Invisible (0x01) and preset (0x08) add up to 0x09. The lock, 0x10 in memory, is set as well
    // but must not show up in this byte.
    EXPECT_EQ(values[tagAt + 2].integer, 0x09); // flags bits 0-3 only
    const std::size_t extras = values.size() - (tagAt + 3);
    if (!c.lock) {
      EXPECT_EQ(extras, 0u);
    }

    const OdDbAttributePtr read = OdDbAttribute::createObject();
    // The reading object starts with the lock already set. For versions that do not file the lock,
    // the expectation further down is thus about the bit being left alone.
    OdDbAttributeImpl::getImpl(read.get())->m_attributeFlags = OdDbAttributeImpl::kLockPosition;
    db.database->addObject(read.get(), db.modelSpaceId);
    // Writing and reading share one filer, so it has to go back to its first value before the
    // read.
    filer->rewind();
    ASSERT_EQ(read->readDwgFields(filer.get()), eOk);
    EXPECT_EQ(read->tag(), OdString(u"TAG"));
    EXPECT_EQ(read->fieldLength(), 9);
    EXPECT_TRUE(read->isInvisible());
    EXPECT_TRUE(read->isPreset());
    // Older files carry no lock: the reader leaves the bit as it was.
    EXPECT_TRUE(read->isPositionLocked());
    EXPECT_EQ(read->hasMText(), c.mtext);
    EXPECT_EQ(OdDbAttributeImpl::getImpl(read.get())->m_formatByte, c.formatByte ? 0x5A : 0);
  }
}

TEST_F(Attribute, DwgReadWithoutLockKeepsTheBitAndWithoutMTextDropsIt) {
  const OdDbAttributePtr source = OdDbAttribute::createObject();
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1024, db.database.get());
  source->writeDwgFields(filer.get());
  const OdDbAttributePtr read = OdDbAttribute::createObject();
  // The reading object starts out locked and multi-line, the opposite of the source. This filer
  // and version carry both properties, so the read has to overwrite both.
  read->setPositionLocked(true);
  read->convertToMultiline(true);
  filer->rewind();
  ASSERT_EQ(read->readDwgFields(filer.get()), eOk);
  EXPECT_FALSE(read->isPositionLocked()); // the file's bit
  EXPECT_FALSE(read->hasMText());
}

// The field length is set to 5 on the source but read back as 0, because the file filers here do
// not put out group 73.
TEST_F(Attribute, DxfGroupsByVersionNeverHoldFieldLength) {
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021}) {
    SCOPED_TRACE(int(version));
    const OdDbAttributePtr source = OdDbAttribute::createObject();
    db.database->addObject(source.get(), db.modelSpaceId);
    source->setTag(u"TAG");
    source->setTextString(u"V");
    source->setFieldLength(5);
    source->setConstant(true);
    source->setPositionLocked(true);
    source->setVerticalMode(OdDb::kTextTop);
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, version, db.database.get());
    source->writeDxfFields(filer.get());
    // The position lock, group 280, comes last and exists only above kAC1018b. The expected list
    // also pins the order of the groups, not just their presence.
    const std::vector<int> expected =
        version > OdDb::kAC1018b ? std::vector<int>{2, 70, 74, 280} : std::vector<int>{2, 70, 74};
    EXPECT_EQ(codesAfter(filer.get(), u"AcDbAttribute"), expected);
    // This looks through the whole recording, so the field length may not slip out under the
    // text's own subclass either.
    EXPECT_EQ(findGroup(filer.get(), 73), nullptr);

    const OdDbAttributePtr read = OdDbAttribute::createObject();
    db.database->addObject(read.get(), db.modelSpaceId);
    filer->rewind();
    ASSERT_EQ(read->readDxfFields(filer.get()), eOk);
    EXPECT_EQ(read->tag(), OdString(u"TAG"));
    EXPECT_TRUE(read->isConstant());
    EXPECT_EQ(read->verticalMode(), OdDb::kTextTop);
    EXPECT_EQ(read->isPositionLocked(), version > OdDb::kAC1018b);
    EXPECT_EQ(read->fieldLength(), 0);
  }
}

// Feeds the reader a hand-made file in which the text's properties stand under the attribute's
// marker. The attribute's reader has to understand them itself, as it gets no help from the text's
// reader.
TEST_F(Attribute, DxfReaderTakesTextGroupsInItsSubclass) {
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, db.database.get());
  filer->writeSubclassMarker(u"AcDbAttribute");
  filer->writeString(2, u"T");
  filer->writeInt16(70, 0x1F);
  filer->writeDouble(41, 0.5);
  filer->writeAngle(50, kPi / 4);
  // 0x06 is 2 plus 4, the bits for text mirrored in X and in Y. The checks below expect both.
  filer->writeInt16(71, 0x06);
  filer->writeInt16(72, 2);
  // In this subclass group 73 is the field length and not the vertical mode, which has group 74.
  // The reader accepts it although the file filers in the test above never write it.
  filer->writeInt16(73, 3);
  filer->writeUInt8(280, 1);
  const OdDbAttributePtr read = OdDbAttribute::createObject();
  db.database->addObject(read.get(), db.modelSpaceId);
  filer->rewind();
  // The text's own subclass is absent, so its reader reads nothing.
  ASSERT_EQ(read->readDxfFields(filer.get()), eOk);
  OdDbAttributeImpl* impl = OdDbAttributeImpl::getImpl(read.get());
  EXPECT_EQ(impl->m_tag, OdString(u"T"));
  EXPECT_EQ(impl->m_attributeFlags, 0x1F);
  EXPECT_DOUBLE_EQ(impl->m_widthFactor, 0.5);
  EXPECT_TRUE(read->isMirroredInX());
  EXPECT_TRUE(read->isMirroredInY());
  EXPECT_EQ(impl->m_horizontalMode, 2);
  EXPECT_EQ(impl->m_fieldLength, 3);
}

TEST_F(Attribute, R12ElevationComesFromTheLastZ) {
  struct Group {
    int code;
    double value;
  };
  struct Case {
    const char* name;
    std::vector<Group> groups;
    double elevation;
  };
  // The z of the position and of the alignment point both set the elevation, and the later one
  // wins: 30 = 3 followed by 31 = 6 gives 6. A group 38 counts as long as no group 30 comes, and
  // then it even beats a group 31, so 38 = 7 with 31 = 6 gives 7.
  const Case cases[] = {
      {"position z only", {{10, 1}, {20, 2}, {30, 3}}, 3.0},
      {"31 after 30", {{10, 1}, {20, 2}, {30, 3}, {11, 4}, {21, 5}, {31, 6}}, 6.0},
      {"38 without 30", {{38, 7}, {10, 1}, {20, 2}, {11, 4}, {21, 5}, {31, 6}}, 7.0},
      {"38 with 30", {{38, 7}, {10, 1}, {20, 2}, {30, 3}}, 3.0},
      {"none", {{10, 1}, {20, 2}}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, db.database.get());
    // The release 12 reader needs no subclass marker; the groups start straight away with the tag.
    filer->writeString(2, u"TAG");
    for (const Group& group : c.groups)
      filer->writeDouble(group.code, group.value);
    const OdDbAttributePtr read = OdDbAttribute::createObject();
    db.database->addObject(read.get(), db.modelSpaceId);
    // Locked beforehand on purpose. Reading release 12 data clears the lock, whereas the DWG
    // reader leaves it as it was when the version does not file it.
    read->setPositionLocked(true);
    filer->rewind();
    ASSERT_EQ(read->readDxfFieldsR12(filer.get()), eOk);
    OdDbAttributeImpl* impl = OdDbAttributeImpl::getImpl(read.get());
    EXPECT_DOUBLE_EQ(impl->m_elevation, c.elevation);
    // The position is stored in two dimensions, with z kept apart in m_elevation.
    EXPECT_EQ(impl->m_position, OdGePoint2d(1, 2));
    EXPECT_FALSE(read->isPositionLocked());
    EXPECT_EQ(read->tag(), OdString(u"TAG"));
  }
}

TEST_F(Attribute, R12WritesVerticalModeAboveRelease11) {
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  db.database->addObject(attribute.get(), db.modelSpaceId);
  attribute->setTag(u"T");
  // A vertical mode other than the baseline gives the writer a reason to put out group 74, so its
  // absence at version 11 is down to the version.
  attribute->setVerticalMode(OdDb::kTextBottom);
  for (const int version : {11, 12}) {
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::DwgVersion(version), db.database.get());
    attribute->writeDxfFieldsR12(filer.get());
    EXPECT_EQ(findGroup(filer.get(), 74) != nullptr, version > 11) << version;
  }
}

// Every field an attribute or definition files, as read back.
struct AttributeFields {
  OdString tag;
  OdString text;
  // fieldsOf leaves this empty, since an attribute has no prompt. The test for definitions fills
  // it in on both sides.
  OdString prompt;
  OdGePoint3d position;
  OdGePoint3d alignment;
  double height = 0.0;
  double rotation = 0.0;
  double widthFactor = 0.0;
  double oblique = 0.0;
  double thickness = 0.0;
  int horizontal = 0;
  int vertical = 0;
  bool mirroredX = false;
  OdUInt8 flags = 0;
  OdUInt16 fieldLength = 0;
  bool locked = false;
};

// Works for attributes and definitions alike, because both offer the same getters. The template
// needs no common base class for that.
template <class T>
AttributeFields fieldsOf(const T* object) {
  AttributeFields fields;
  fields.tag = object->tag();
  fields.text = object->textString();
  fields.position = object->position();
  fields.alignment = object->alignmentPoint();
  fields.height = object->height();
  fields.rotation = object->rotation();
  fields.widthFactor = object->widthFactor();
  fields.oblique = object->oblique();
  fields.thickness = object->thickness();
  fields.horizontal = object->horizontalMode();
  fields.vertical = object->verticalMode();
  fields.mirroredX = object->isMirroredInX();
  // Keeps the four flags that every version files. The lock, bit 0x10, is recorded on its own,
  // because older versions do not carry it.
  fields.flags = OdUInt8(OdDbAttributeImpl::getImpl(object)->m_attributeFlags & 0x0F);
  fields.fieldLength = object->fieldLength();
  fields.locked = object->isPositionLocked();
  return fields;
}

// The two switches leave out what a format cannot carry: the field length for DXF, and the lock
// for versions up to kAC1018b. A difference there is expected and not a failure.
void expectSameFields(const AttributeFields& read, const AttributeFields& written, bool fieldLength,
                      bool lock) {
  EXPECT_EQ(read.tag, written.tag);
  EXPECT_EQ(read.text, written.text);
  EXPECT_EQ(read.prompt, written.prompt);
  expectPoint(read.position, written.position);
  expectPoint(read.alignment, written.alignment);
  // A small tolerance is enough here, since the values pass through the filer unrounded except for
  // conversions such as those between angle units.
  EXPECT_NEAR(read.height, written.height, 1e-10);
  EXPECT_NEAR(read.rotation, written.rotation, 1e-10);
  EXPECT_NEAR(read.widthFactor, written.widthFactor, 1e-10);
  EXPECT_NEAR(read.oblique, written.oblique, 1e-10);
  EXPECT_NEAR(read.thickness, written.thickness, 1e-10);
  EXPECT_EQ(read.horizontal, written.horizontal);
  EXPECT_EQ(read.vertical, written.vertical);
  EXPECT_EQ(read.mirroredX, written.mirroredX);
  EXPECT_EQ(read.flags, written.flags);
  if (fieldLength) {
    EXPECT_EQ(read.fieldLength, written.fieldLength);
  }
  if (lock) {
    EXPECT_EQ(read.locked, written.locked);
  }
}

// Sets the same values on an attribute or a definition and returns it still open. Lengths, angles
// and factors are unlike the usual defaults, such as 0 for angles or 1 for the width factor, so a
// field lost on the way shows up in the comparison.
template <class T>
OdSmartPtr<T> fullAttribute(OdDbDatabase* database, const OdDbObjectId& ownerId) {
  const OdSmartPtr<T> object = T::createObject();
  database->addObject(object.get(), ownerId);
  object->setTag(u"PART_NO");
  object->setTextString(u"A-100");
  object->setPosition(OdGePoint3d(1.5, 2.5, 0.75));
  // With right and bottom justification the alignment point is the one that governs, and the
  // position follows from it. That is why adjustAlignment has to run after the text, height and
  // justification are set.
  object->setAlignmentPoint(OdGePoint3d(4, 2.5, 0.75));
  object->setHorizontalMode(OdDb::kTextRight);
  object->setVerticalMode(OdDb::kTextBottom);
  object->setHeight(0.35);
  object->setRotation(0.25);
  object->setWidthFactor(0.8);
  object->setOblique(0.1);
  object->setThickness(0.5);
  object->mirrorInX(true);
  object->setInvisible(true);
  object->setVerify(true);
  object->setFieldLength(12);
  object->setPositionLocked(true);
  // The position the justification gives (drawing for proxy graphics realigns the text).
  object->adjustAlignment();
  return object;
}

// Written and read back through DWG and DXF filers at the release boundaries.
TEST_F(Attribute, RoundTripsAtTheReleaseBoundaries) {
  // kAC1009 goes through the separate release 12 methods, and kAC1018b and kAC1021 lie on either
  // side of the point where the lock starts to be filed.
  const OdDb::DwgVersion versions[] = {OdDb::kAC1009,  OdDb::kAC1014, OdDb::kAC1015,
                                       OdDb::kAC1018b, OdDb::kAC1021, OdDb::kAC1024};
  const OdDbAttributePtr source = fullAttribute<OdDbAttribute>(db.database.get(), db.modelSpaceId);
  // Taken once, before the first write. Should one of the writes change the source, later rounds
  // would differ from this snapshot.
  const AttributeFields written = fieldsOf(source.get());
  for (const OdDb::DwgVersion version : versions) {
    SCOPED_TRACE(int(version));
    const bool lockFiled = version > OdDb::kAC1018b;
    // The release 12 case is tested for DXF alone, through its own pair of methods.
    if (version > OdDb::kAC1009) {
      const OdTestDwgFilerPtr dwg =
          OdTestDwgFiler::create(OdDb::kFileFiler, version, db.database.get());
      source->writeDwgFields(dwg.get());
      const OdDbAttributePtr read = OdDbAttribute::createObject();
      db.database->addObject(read.get(), db.modelSpaceId);
      dwg->rewind();
      ASSERT_EQ(read->readDwgFields(dwg.get()), eOk);
      expectSameFields(fieldsOf(read.get()), written, true, lockFiled);
    }
    const OdTestDxfFilerPtr dxf =
        OdTestDxfFiler::create(OdDb::kFileFiler, version, db.database.get());
    // A second new object for DXF, so that nothing read from DWG can hide a group the DXF reader
    // missed.
    const OdDbAttributePtr read = OdDbAttribute::createObject();
    db.database->addObject(read.get(), db.modelSpaceId);
    if (version > OdDb::kAC1009) {
      source->writeDxfFields(dxf.get());
      dxf->rewind();
      ASSERT_EQ(read->readDxfFields(dxf.get()), eOk);
    } else {
      // The recording filer keeps points whole, as a result-buffer filer hands them.
      dxf->setFilerType(OdDb::kBagFiler);
      source->writeDxfFieldsR12(dxf.get());
      dxf->rewind();
      ASSERT_EQ(read->readDxfFieldsR12(dxf.get()), eOk);
    }
    // DXF carries no field length.
    expectSameFields(fieldsOf(read.get()), written, false, lockFiled);
  }
}

TEST_F(AttributeDefinition, RoundTripsAtTheReleaseBoundaries) {
  const OdDb::DwgVersion versions[] = {OdDb::kAC1009,  OdDb::kAC1014, OdDb::kAC1015,
                                       OdDb::kAC1018b, OdDb::kAC1021, OdDb::kAC1024};
  const OdDbObjectId blockId = addBlock();
  // The definition is owned by a block and not by model space, where its counterpart above placed
  // the attribute.
  const OdDbAttributeDefinitionPtr source =
      fullAttribute<OdDbAttributeDefinition>(db.database.get(), blockId);
  source->setPrompt(u"Part number?");
  // Not const, unlike in the attribute test, because the prompt is added by hand on the next line.
  AttributeFields written = fieldsOf(source.get());
  written.prompt = source->prompt();
  for (const OdDb::DwgVersion version : versions) {
    SCOPED_TRACE(int(version));
    const bool lockFiled = version > OdDb::kAC1018b;
    // Adds the prompt to the common fields, so that what was read is complete in the same way as
    // the written side.
    const auto readBack = [&](const OdDbAttributeDefinition* read) {
      AttributeFields fields = fieldsOf(read);
      fields.prompt = read->prompt();
      return fields;
    };
    if (version > OdDb::kAC1009) {
      const OdTestDwgFilerPtr dwg =
          OdTestDwgFiler::create(OdDb::kFileFiler, version, db.database.get());
      source->writeDwgFields(dwg.get());
      const OdDbAttributeDefinitionPtr read = OdDbAttributeDefinition::createObject();
      db.database->addObject(read.get(), blockId);
      dwg->rewind();
      ASSERT_EQ(read->readDwgFields(dwg.get()), eOk);
      expectSameFields(readBack(read.get()), written, true, lockFiled);
    }
    const OdTestDxfFilerPtr dxf =
        OdTestDxfFiler::create(OdDb::kFileFiler, version, db.database.get());
    const OdDbAttributeDefinitionPtr read = OdDbAttributeDefinition::createObject();
    db.database->addObject(read.get(), blockId);
    if (version > OdDb::kAC1009) {
      source->writeDxfFields(dxf.get());
      dxf->rewind();
      ASSERT_EQ(read->readDxfFields(dxf.get()), eOk);
    } else {
      // The recording filer keeps points whole, as a result-buffer filer hands them.
      dxf->setFilerType(OdDb::kBagFiler);
      source->writeDxfFieldsR12(dxf.get());
      dxf->rewind();
      ASSERT_EQ(read->readDxfFieldsR12(dxf.get()), eOk);
    }
    // The field length stays out of the comparison because a DXF file filer does not write it.
    expectSameFields(readBack(read.get()), written, false, lockFiled);
  }
}

// ---------------------------------------------------------------------------------------------
// Attribute definition

TEST_F(AttributeDefinition, DrawsItsTagInASpaceAndItsValueInABlockOnlyWhenShown) {
  const OdDbAttributeDefinitionPtr inSpace = OdDbAttributeDefinition::createObject();
  inSpace->setTag(u"TAG");
  inSpace->setTextString(u"VALUE");
  openBlock(db.modelSpaceId)->appendEntity(inSpace.get());
  {
    OdTestGiRecorder recorder(db.database.get());
    recorder.draw(inSpace.get());
    ASSERT_EQ(recorder.texts().size(), 1u);
    EXPECT_EQ(recorder.texts()[0].text, OdString(u"TAG"));
    EXPECT_EQ(recorder.m_attributeFlags & OdGiDrawable::kDrawableInvisible, 0u);
  }

  const OdDbAttributeDefinitionPtr inBlock = OdDbAttributeDefinition::createObject();
  inBlock->setTag(u"TAG");
  inBlock->setTextString(u"VALUE");
  openBlock(addBlock())->appendEntity(inBlock.get());
  struct Case {
    bool constant;
    bool invisible;
    OdInt16 mode;
    bool drawn;
  };
  // The value appears only if the definition is constant and ATTMODE lets it through. A constant,
  // invisible one is hidden in mode 1 and drawn in mode 2; a constant, visible one is drawn in
  // mode 1 and hidden in mode 0.
  const Case cases[] = {
      {false, false, 1, false}, {true, false, 1, true},  {true, true, 1, false},
      {true, true, 2, true},    {true, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.constant << c.invisible << c.mode);
    inBlock->setConstant(c.constant);
    inBlock->setInvisible(c.invisible);
    db.database->setATTMODE(c.mode);
    OdTestGiRecorder recorder(db.database.get());
    recorder.draw(inBlock.get());
    EXPECT_EQ((recorder.m_attributeFlags & OdGiDrawable::kDrawableInvisible) == 0, c.drawn);
    if (c.drawn) {
      ASSERT_EQ(recorder.texts().size(), 1u);
      EXPECT_EQ(recorder.texts()[0].text, OdString(u"VALUE"));
    } else {
      // A hidden definition must not just carry the invisible flag, it must not put out text
      // either.
      EXPECT_TRUE(recorder.texts().empty());
    }
  }
}

TEST_F(AttributeDefinition, AnAttachedDrawingTakesItsHostsAttMode) {
  // A second drawing that plays the attached one, while the fixture's drawing is its host.
  OdTestEntityDatabase inner;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(u"INNER");
  oddbSymbolTableAdd(inner.database->getBlockTableId(), block.get());
  const OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::createObject();
  definition->setConstant(true);
  definition->setInvisible(true);
  block->appendEntity(definition.get());
  // The two drawings disagree on purpose. For a constant, invisible definition mode 1 means hidden
  // and mode 2 means drawn, so the outcome tells whose setting was used.
  inner.database->setATTMODE(1);
  db.database->setATTMODE(2);
  const auto hidden = [&] {
    OdTestGiRecorder recorder(inner.database.get());
    recorder.draw(definition.get());
    return (recorder.m_attributeFlags & OdGiDrawable::kDrawableInvisible) != 0;
  };
  EXPECT_TRUE(hidden());
  // The block lives in the host drawing, and its id is what leads from the attached drawing to the
  // host. Nothing else changes between the two calls of the lambda.
  OdDbDatabaseImpl::getImpl(inner.database)->m_xrefBlockId = addBlock(u"XREF");
  EXPECT_FALSE(hidden());
  // Breaks the link before the inner drawing is destroyed at the end of the test, so that it no
  // longer refers to the host by then.
  OdDbDatabaseImpl::getImpl(inner.database)->m_xrefBlockId = OdDbObjectId();
}

// tagOrValue answers true for the tag and false for the value, and also reports the value through
// its last argument. The cases go from the field's own data to the situations in which that data
// is not consulted.
TEST_F(AttributeDefinition, TextFieldDataDecidesTagOrValue) {
  const OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::createObject();
  definition->setTag(u"TAG");
  openBlock(db.modelSpaceId)->appendEntity(definition.get());
  const OdDbFieldPtr field = OdDbField::createObject();
  field->setEvaluatedText(u"FIELDVALUE");
  // Naming OdDbObject calls that class's setField directly, whatever the derived classes declare
  // under the same name.
  definition->OdDbObject::setField(u"TEXT", field.get());

  OdTestGiRecorder recorder(db.database.get());
  // Starts as false, so finding it true after the first call proves that the function wrote to it.
  bool drawValue = false;
  // No data: the value.
  EXPECT_FALSE(OdDbAttributeDefinition::tagOrValue(definition.get(), nullptr, &recorder.worldDraw(),
                                                   drawValue));
  EXPECT_TRUE(drawValue);
  // Data 1: the tag; data 0 or not an integer: the value.
  OdFieldValue one;
  one.setLong(1);
  field->setDataValue(u"ACFD_FIELDTEXT_ATTDEF", one);
  EXPECT_TRUE(OdDbAttributeDefinition::tagOrValue(definition.get(), nullptr, &recorder.worldDraw(),
                                                  drawValue));
  OdFieldValue text;
  // The text "1" is not the integer 1. The type has to fit as well, so this falls back to the
  // value.
  text.setString(u"1");
  field->setDataValue(u"ACFD_FIELDTEXT_ATTDEF", text);
  EXPECT_FALSE(OdDbAttributeDefinition::tagOrValue(definition.get(), nullptr, &recorder.worldDraw(),
                                                   drawValue));
  // Regenerations for extents, and no draw at all, always take the tag.
  recorder.m_regenType = kOdGiRegenForExtents;
  EXPECT_TRUE(OdDbAttributeDefinition::tagOrValue(definition.get(), nullptr, &recorder.worldDraw(),
                                                  drawValue));
  EXPECT_TRUE(OdDbAttributeDefinition::tagOrValue(definition.get(), nullptr, nullptr, drawValue));
  // Without an owner: the tag.
  const OdDbAttributeDefinitionPtr loose = OdDbAttributeDefinition::createObject();
  // This definition is in no block, so the drawing is passed in explicitly and there is no owner
  // to look at.
  EXPECT_TRUE(
      OdDbAttributeDefinition::tagOrValue(loose.get(), db.database.get(), nullptr, drawValue));
}

TEST_F(AttributeDefinition, DwgCarriesThePromptAfterTheAttributeFields) {
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1021, OdDb::kAC1024}) {
    SCOPED_TRACE(int(version));
    const OdDbAttributeDefinitionPtr source = OdDbAttributeDefinition::createObject();
    source->setTag(u"TAG");
    source->setPrompt(u"Enter");
    source->setVerify(true);
    // getImpl returns the attribute's implementation type. The static cast holds because the
    // object was created as a definition.
    auto* sourceImpl =
        static_cast<OdDbAttributeDefinitionImpl*>(OdDbAttributeImpl::getImpl(source.get()));
    sourceImpl->m_promptFormatByte = 3;
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, version, db.database.get());
    source->writeDwgFields(filer.get());
    // The prompt is the last value in the recording, after what the attribute part has written.
    EXPECT_EQ(filer->values().back().text, OdString(u"Enter"));

    const OdDbAttributeDefinitionPtr read = OdDbAttributeDefinition::createObject();
    filer->rewind();
    ASSERT_EQ(read->readDwgFields(filer.get()), eOk);
    EXPECT_EQ(read->prompt(), OdString(u"Enter"));
    EXPECT_EQ(read->tag(), OdString(u"TAG"));
    EXPECT_TRUE(read->isVerify());
    // The byte in front of the prompt is filed only above kAC1021. For the two older versions the
    // source's 3 is lost and the reader must show 0.
    EXPECT_EQ(static_cast<OdDbAttributeDefinitionImpl*>(OdDbAttributeImpl::getImpl(read.get()))
                  ->m_promptFormatByte,
              version > OdDb::kAC1021 ? 3 : 0);
    // The reader has to use up exactly what was written. A value too many or too few would push
    // whatever follows in a real file out of step.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
  }
}

TEST_F(AttributeDefinition, DxfGroupsByVersionAndFiler) {
  struct Case {
    OdDb::DwgVersion version;
    OdDb::FilerType type;
    std::vector<int> codes;
  };
  // The prompt (3) comes before the tag (2). The vertical mode (74) appears from kAC1013 on, the
  // lock (280) above kAC1018b, and the field length (73) only for the bag filer, although the
  // source has one in all four cases.
  const Case cases[] = {
      {OdDb::kAC1012, OdDb::kFileFiler, {3, 2, 70}},
      {OdDb::kAC1013, OdDb::kFileFiler, {3, 2, 70, 74}},
      {OdDb::kAC1015, OdDb::kBagFiler, {3, 2, 70, 73, 74}},
      {OdDb::kAC1021, OdDb::kFileFiler, {3, 2, 70, 74, 280}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.version));
    const OdDbAttributeDefinitionPtr source = OdDbAttributeDefinition::createObject();
    db.database->addObject(source.get(), db.modelSpaceId);
    source->setTag(u"TAG");
    source->setPrompt(u"P?");
    source->setFieldLength(4);
    // Not the baseline, so that group 74 has something to report where the version allows it.
    source->setVerticalMode(OdDb::kTextVertMid);
    source->setPositionLocked(true);
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(c.type, c.version, db.database.get());
    source->writeDxfFields(filer.get());
    EXPECT_EQ(codesAfter(filer.get(), u"AcDbAttributeDefinition"), c.codes);

    const OdDbAttributeDefinitionPtr read = OdDbAttributeDefinition::createObject();
    db.database->addObject(read.get(), db.modelSpaceId);
    filer->rewind();
    ASSERT_EQ(read->readDxfFields(filer.get()), eOk);
    EXPECT_EQ(read->prompt(), OdString(u"P?"));
    EXPECT_EQ(read->tag(), OdString(u"TAG"));
    EXPECT_EQ(read->isPositionLocked(), c.version > OdDb::kAC1018b);
  }
}

// The vertical mode is written above 13 here, while the attribute's release 12 writer already does
// so above 11. The prompt goes out in all three versions.
TEST_F(AttributeDefinition, R12WritesPromptAndVerticalModeAboveRelease13) {
  const OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::createObject();
  db.database->addObject(definition.get(), db.modelSpaceId);
  definition->setTag(u"T");
  definition->setPrompt(u"ASK");
  definition->setVerticalMode(OdDb::kTextBottom);
  for (const int version : {12, 13, 14}) {
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::DwgVersion(version), db.database.get());
    definition->writeDxfFieldsR12(filer.get());
    EXPECT_EQ(findGroup(filer.get(), 74) != nullptr, version > 13) << version;
    ASSERT_NE(findGroup(filer.get(), 3), nullptr);

    const OdDbAttributeDefinitionPtr read = OdDbAttributeDefinition::createObject();
    db.database->addObject(read.get(), db.modelSpaceId);
    // The same recording is read back, whether or not it holds group 74; prompt and tag must come
    // through either way.
    filer->rewind();
    ASSERT_EQ(read->readDxfFieldsR12(filer.get()), eOk);
    EXPECT_EQ(read->prompt(), OdString(u"ASK"));
    EXPECT_EQ(read->tag(), OdString(u"T"));
  }
}

// Cloning puts an entity into a block through appendToOwner instead of appendEntity. The block's
// mark for attribute definitions has to be set on that path too.
TEST_F(AttributeDefinition, AppendedByCloningMarksTheBlock) {
  const OdDbObjectId blockId = addBlock();
  EXPECT_FALSE(openBlock(blockId)->hasAttributeDefinitions());
  const OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::createObject();
  // Lives on the stack: OdStaticRxObject keeps reference counting from deleting it.
  OdStaticRxObject<OdTestContextMapping> mapping(0);
  OdDbIdPair pair;
  // The temporary returned by openBlock keeps the block open for write during the call and closes
  // it afterwards, so the check below can open the block again.
  definition->appendToOwner(pair, openBlock(blockId).get(), mapping);
  EXPECT_EQ(definition->ownerId(), blockId);
  EXPECT_TRUE(openBlock(blockId)->hasAttributeDefinitions());
  // Another entity leaves a block unmarked.
  const OdDbObjectId otherId = addBlock(u"C");
  OdDbText::createObject()->appendToOwner(pair, openBlock(otherId).get(), mapping);
  EXPECT_FALSE(openBlock(otherId)->hasAttributeDefinitions());
}

// ---------------------------------------------------------------------------------------------
// Multi-line attributes in files

TEST_F(MultilineAttribute, ContentsAsSingleLineText) {
  struct Case {
    const OdChar* contents;
    const char* text;
  };
  // Unlike the conversion to a single line, breaks stay as \P here, and size and colour codes
  // vanish together with their braces. A stacked fraction puts both parts on lines of their own:
  // 1{\S2/3;}4 becomes 1\P2\P3\P4. A fraction at the very start also gets a break in front of it.
  const Case cases[] = {
      {u"plain", "plain"},           {u"A\\PB", "A\\PB"},
      {u"{\\H2.5;big}", "big"},      {u"{\\C1;red}x", "redx"},
      {u"\\LAB\\lC", "%%UABC"},      {u"\\OAB\\oC", "%%OAB%%UC"},
      {u"{\\LAB}\\PC", "%%UAB\\PC"}, {u"1{\\S2/3;}4", "1\\P2\\P3\\P4"},
      {u"{\\S1^2;}", "\\P1\\P2"},    {u"a\\~b", "a\\~b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(narrow(oddbMTextContentsToText(c.contents)), c.text);
  }
  // Codes that write more than they read do not overflow anything.
  OdString long_;
  // Each round adds four characters, 800 in the end. A \L has two characters and its replacement
  // %%U has three, so the output can outgrow the input and a buffer of the input's size would not
  // do.
  for (int i = 0; i < 200; ++i)
    long_ += u"\\P\\L";
  EXPECT_GT(oddbMTextContentsToText(long_).length(), long_.length());
}

// Up to kAC1018b the DWG fields have no place for the lock, so it travels as extended data under
// "AcDbAttr". The two versions tested lie on either side of that limit.
TEST_F(MultilineAttribute, PositionLockTravelsAsExtendedDataUpTo2004) {
  for (const OdDb::DwgVersion version : {OdDb::kAC1018b, OdDb::kAC1021}) {
    SCOPED_TRACE(int(version));
    const OdDbAttributePtr attribute = OdDbAttribute::createObject();
    db.database->addObject(attribute.get(), db.modelSpaceId);
    attribute->setPositionLocked(true);
    OdDbAttributeImpl* impl = OdDbAttributeImpl::getImpl(attribute.get());
    impl->decomposeForSave(attribute.get(), OdDb::kDwg, version);
    const OdResBufPtr data = attribute->getXData(u"AcDbAttr");
    if (version > OdDb::kAC1018b) {
      EXPECT_TRUE(data.isNull());
      // This version files the lock itself, so there is no extended data to examine or to load.
      continue;
    }
    ASSERT_FALSE(data.isNull());
    // The chain starts with the application name. Two 1070 integers follow, the first 0 and the
    // second the lock, here 1.
    const OdResBufPtr first = data->next();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->groupCode(), 1070);
    EXPECT_EQ(first->getInt16(), 0);
    ASSERT_FALSE(first->next().isNull());
    EXPECT_EQ(first->next()->getInt16(), 1);
    // Preparing a save must not make the attribute look edited by the user.
    EXPECT_FALSE(attribute->isModified());

    // Loaded from an older file (where the flag is not filed): the data sets the lock and goes.
    impl->setFlag(OdDbAttributeImpl::kLockPosition, false);
    impl->composeForLoad(attribute.get(), OdDb::kDwg, version, nullptr);
    EXPECT_TRUE(attribute->isPositionLocked());
    EXPECT_TRUE(attribute->getXData(u"AcDbAttr").isNull());
  }
}

TEST_F(MultilineAttribute, ShortExtendedDataIsRemovedWithoutChangingTheLock) {
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  db.database->addObject(attribute.get(), db.modelSpaceId);
  // Extended data can be attached only under a registered application name, and here no save has
  // registered it beforehand.
  db.database->newRegApp(u"AcDbAttr");
  const OdResBufPtr data = OdResBuf::newRbFromOdString(1001, u"AcDbAttr");
  // The chain ends after the first integer, so the one that holds the lock is absent. Loading must
  // cope with that: it removes the data and leaves the lock as it was.
  data->setNext(OdResBuf::newRbInt16(1070, 0));
  attribute->setXData(data.get());
  OdDbAttributeImpl::getImpl(attribute.get())
      ->composeForLoad(attribute.get(), OdDb::kDwg, OdDb::kAC1018b, nullptr);
  EXPECT_FALSE(attribute->isPositionLocked());
  EXPECT_TRUE(attribute->getXData(u"AcDbAttr").isNull());
}

// A multi-line attribute of a block reference split for a save and joined again.
class MultilineAttributeSplit : public MultilineAttribute {
protected:
  // Text and position are set before the conversion, because the embedded text is built from them.
  // Both members are filled here, so a test has to call this before it uses attributes() or
  // record().
  OdDbAttributePtr multiline(const OdChar* contents) {
    attribute = addReferencedAttribute(reference);
    attribute->setTextString(contents);
    attribute->setPosition(OdGePoint3d(5, 5, 0));
    attribute->convertToMultiline(true);
    return attribute;
  }

  // Opens the reference's attributes in their order, the original one first. The pointers keep
  // them open for as long as the returned list lives.
  std::vector<OdDbAttributePtr> attributes() {
    std::vector<OdDbAttributePtr> found;
    for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step())
      found.push_back(OdDbAttribute::cast(it->objectId().openObjectOrThrow(OdDb::kForRead).get()));
    return found;
  }

  // Returns null both when the attribute has no extension dictionary and when the dictionary has
  // no such entry, so the tests can ask for a record that may be gone.
  OdResBufPtr record(const OdChar* name) {
    if (attribute->extensionDictionary().isNull())
      return OdResBufPtr();
    const OdDbDictionaryPtr extension = OdDbDictionary::cast(
        attribute->extensionDictionary().openObjectOrThrow(OdDb::kForRead).get());
    const OdDbXrecordPtr xrecord =
        OdDbXrecord::cast(extension->openEntryByName(name, OdDb::kForRead).get());
    return xrecord.isNull() ? OdResBufPtr() : xrecord->getResBufChain(db.database.get());
  }

  OdDbBlockReferencePtr reference;
  OdDbAttributePtr attribute;
};

// Follows one attribute through a full save and load. The original becomes the first line, two
// more attributes are appended for the others, and loading has to undo all of that.
TEST_F(MultilineAttributeSplit, ThreeParagraphsSaveAsThreeAttributesAndLoadAsOne) {
  multiline(u"ONE\\PTWO\\PTHREE");
  OdDbAttributeImpl* impl = OdDbAttributeImpl::getImpl(attribute.get());
  impl->decomposeForSave(attribute.get(), OdDb::kDwg, OdDb::kAC1021);

  EXPECT_FALSE(attribute->hasMText());
  const std::vector<OdDbAttributePtr> lines = attributes();
  ASSERT_EQ(lines.size(), 3u);
  const char* tags[] = {"TAG_001", "TAG_002", "TAG_003"};
  const char* texts[] = {"ONE", "TWO", "THREE"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(narrow(lines[i]->tag()), tags[i]);
    EXPECT_EQ(narrow(lines[i]->textString()), texts[i]);
    EXPECT_FALSE(lines[i]->hasMText());
    // The added lines are locked in place, while the first keeps the original's own state, which
    // is unlocked.
    EXPECT_EQ(lines[i]->isPositionLocked(), i > 0);
  }
  // Lines go down from the first.
  EXPECT_GT(lines[0]->position().y, lines[1]->position().y);
  EXPECT_GT(lines[1]->position().y, lines[2]->position().y);

  const OdResBufPtr chain = record(u"ACAD_MLATT");
  ASSERT_FALSE(chain.isNull());
  std::vector<int> codes;
  std::vector<OdDbObjectId> listed;
  OdString tag;
  for (OdResBufPtr item = chain; !item.isNull(); item = item->next()) {
    codes.push_back(item->groupCode());
    if (item->groupCode() == 340)
      listed.push_back(item->getObjectId(db.database.get()));
    // Only the first group 2 is kept, as the code may turn up again further along the chain.
    if (item->groupCode() == 2 && tag.isEmpty())
      tag = item->getString();
  }
  // Guards the next line, which would otherwise read past the end of a shorter list.
  ASSERT_GE(codes.size(), 8u);
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 8),
            (std::vector<int>{70, 70, 70, 340, 340, 40, 2, 1}));
  EXPECT_EQ(chain->getInt16(), 2);
  // The third value counts the lines beyond the first, 2 for three paragraphs. As many 340 groups
  // follow, and they name the second and third line but not the attribute itself.
  EXPECT_EQ(chain->next()->next()->getInt16(), 2);
  EXPECT_EQ(listed, (std::vector<OdDbObjectId>{lines[1]->objectId(), lines[2]->objectId()}));
  // The record keeps the tag without its suffix, and that is how loading can turn TAG_001 back
  // into TAG.
  EXPECT_EQ(tag, OdString(u"TAG"));
  const OdResBufPtr height = record(u"ACAD_XREC_ROUNDTRIP");
  ASSERT_FALSE(height.isNull());
  EXPECT_EQ(height->getString(), OdString(u"ACAD_MATT_HEIGHT"));
  EXPECT_EQ(height->next()->groupCode(), 140);

  // Loading joins the lines again.
  impl->composeForLoad(attribute.get(), OdDb::kDwg, OdDb::kAC1021, nullptr);
  EXPECT_EQ(attribute->tag(), OdString(u"TAG"));
  EXPECT_EQ(attribute->textString(), OdString(u"ONE\\PTWO\\PTHREE"));
  ASSERT_TRUE(attribute->hasMText());
  EXPECT_EQ(attribute->mtext()->contents(), OdString(u"ONE\\PTWO\\PTHREE"));
  EXPECT_TRUE(impl->m_bLoadedPositionValid);
  // The added lines are gone from the reference, and the record that listed them goes with them.
  // If either stayed, another save would start from leftovers of this one.
  EXPECT_EQ(attributes().size(), 1u);
  EXPECT_TRUE(record(u"ACAD_MLATT").isNull());
  // The height record goes with the text's round-trip record, and the empty dictionary with it.
  EXPECT_TRUE(attribute->extensionDictionary().isNull());
}

// The break at the end opens a second paragraph with nothing in it. The count of further lines is
// then 0, and no 340 group follows the three leading values.
TEST_F(MultilineAttributeSplit, EmptyLastLineIsNotListed) {
  multiline(u"ONE\\P");
  OdDbAttributeImpl::getImpl(attribute.get())
      ->decomposeForSave(attribute.get(), OdDb::kDwg, OdDb::kAC1021);
  const OdResBufPtr chain = record(u"ACAD_MLATT");
  ASSERT_FALSE(chain.isNull());
  EXPECT_EQ(chain->next()->next()->getInt16(), 0);
  EXPECT_NE(chain->next()->next()->next()->groupCode(), 340);
}

// The codes switch underlining on before B and off after it, so \L and \l come out as %%U and %%u
// within the one line.
TEST_F(MultilineAttributeSplit, UnderlineCodesFollowTheFragments) {
  multiline(u"A\\LB\\lC");
  OdDbAttributeImpl::getImpl(attribute.get())
      ->decomposeForSave(attribute.get(), OdDb::kDwg, OdDb::kAC1021);
  EXPECT_EQ(narrow(attribute->textString()), "A%%UB%%uC");
}

// The fraction's two parts become lines like any others. The contents therefore turn into four
// attributes, matching the four pieces that the plain text conversion above separates with \P.
TEST_F(MultilineAttributeSplit, StackedFractionPartsGetLinesOfTheirOwn) {
  multiline(u"1{\\S2/3;}4");
  OdDbAttributeImpl::getImpl(attribute.get())
      ->decomposeForSave(attribute.get(), OdDb::kDwg, OdDb::kAC1021);
  std::vector<std::string> texts;
  for (const OdDbAttributePtr& line : attributes())
    texts.push_back(narrow(line->textString()));
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "4"}));
}

// Without an ACAD_MLATT record there is nothing to join. Loading must then leave the justification
// and the alignment point alone and must not turn the attribute into a multi-line one.
TEST_F(MultilineAttributeSplit, ReadWithoutTheRecordStaysSingleLine) {
  attribute = addReferencedAttribute(reference);
  attribute->setTextString(u"PLAIN");
  attribute->setHorizontalMode(OdDb::kTextCenter);
  attribute->setAlignmentPoint(OdGePoint3d(3, 4, 0));
  OdDbAttributeImpl::getImpl(attribute.get())
      ->composeForLoad(attribute.get(), OdDb::kDwg, OdDb::kAC1021, nullptr);
  EXPECT_FALSE(attribute->hasMText());
  EXPECT_EQ(attribute->textString(), OdString(u"PLAIN"));
  EXPECT_EQ(attribute->horizontalMode(), OdDb::kTextCenter);
  expectPoint(attribute->alignmentPoint(), OdGePoint3d(3, 4, 0));
}

// The split lines are plain text, but the record also keeps the formatted contents. Loading takes
// those as long as the lines still agree with them, and otherwise builds new contents from the
// lines.
TEST_F(MultilineAttributeSplit, EditedLinesReplaceTheFormattedContents) {
  multiline(u"{\\H1;ONE}\\PTWO");
  OdDbAttributeImpl* impl = OdDbAttributeImpl::getImpl(attribute.get());
  impl->decomposeForSave(attribute.get(), OdDb::kDwg, OdDb::kAC1021);
  std::vector<OdDbAttributePtr> lines = attributes();
  ASSERT_EQ(lines.size(), 2u);
  // Unchanged: the contents keep their formatting.
  impl->composeForLoad(attribute.get(), OdDb::kDwg, OdDb::kAC1021, nullptr);
  EXPECT_EQ(attribute->mtext()->contents(), OdString(u"{\\H1;ONE}\\PTWO"));

  // An older program edited the second line: its text wins.
  impl->decomposeForSave(attribute.get(), OdDb::kDwg, OdDb::kAC1021);
  lines = attributes();
  ASSERT_EQ(lines.size(), 2u);
  OdDbAttribute::cast(lines[1]->objectId().openObjectOrThrow(OdDb::kForWrite).get())
      ->setTextString(u"EDITED");
  impl->composeForLoad(attribute.get(), OdDb::kDwg, OdDb::kAC1021, nullptr);
  // One edited line replaces the contents as a whole, so the first line loses its height code
  // although nobody touched it.
  EXPECT_EQ(attribute->mtext()->contents(), OdString(u"ONE\\PEDITED"));
}

// The field code has three segments, separated by \P, but the text has just two lines. The first
// line gets "A", and the last takes everything left over, "B\PC" with its reference to a child
// field.
TEST_F(MultilineAttributeSplit, FieldSegmentsGoToTheirLinesAndSurplusToTheLast) {
  multiline(u"ONE\\PTWO");
  const OdDbFieldPtr field = OdDbField::createObject();
  attribute->OdDbObject::setField(u"TEXT", field.get());
  field->setFieldCode(u"A\\PB\\PC%<\\_FldIdx 0>%");
  const OdDbFieldPtr child = OdDbField::createObject();
  child->setFieldCode(u"child");
  field->OdDbObject::setField(OdString(), child.get());

  OdDbAttributeImpl::getImpl(attribute.get())
      ->decomposeForSave(attribute.get(), OdDb::kDwg, OdDb::kAC1021);
  const std::vector<OdDbAttributePtr> lines = attributes();
  // The count is asserted because both lines are accessed by index right below.
  ASSERT_EQ(lines.size(), 2u);
  const OdDbFieldPtr first = OdDbField::cast(lines[0]->openField(u"TEXT", OdDb::kForRead).get());
  const OdDbFieldPtr second = OdDbField::cast(lines[1]->openField(u"TEXT", OdDb::kForRead).get());
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  EXPECT_EQ(first->fieldCode(), OdString(u"A"));
  // Segment A refers to no child, so none is copied to its field. The child goes with the segment
  // that holds its index.
  EXPECT_EQ(first->childCount(), 0u);
  EXPECT_EQ(second->fieldCode(), OdString(u"B\\PC%<\\_FldIdx 0>%"));
  ASSERT_EQ(second->childCount(), 1u);
  EXPECT_EQ(second->openChild(0, OdDb::kForRead)->fieldCode(), OdString(u"child"));

  // Loading gives the whole field back as the text's, with the first line's evaluation option.
  OdDbField::cast(attribute->openField(u"TEXT", OdDb::kForWrite).get())->setEvaluationOptions(5);
  OdDbAttributeImpl::getImpl(attribute.get())
      ->composeForLoad(attribute.get(), OdDb::kDwg, OdDb::kAC1021, nullptr);
  const OdDbFieldPtr whole = OdDbField::cast(attribute->openField(u"TEXT", OdDb::kForRead).get());
  ASSERT_FALSE(whole.isNull());
  // The id is the same as before the save: the original field object comes back and is not rebuilt
  // from the pieces.
  EXPECT_EQ(whole->objectId(), field->objectId());
  EXPECT_EQ(whole->evaluationOptions(), 5);
  // The option set on the first line's field reaches the child as well as the field itself.
  EXPECT_EQ(whole->openChild(0, OdDb::kForRead)->evaluationOptions(), 5);
  EXPECT_TRUE(attribute->getField(u"MATT_ATTR_FIELDS").isNull());
  ASSERT_TRUE(attribute->hasMText());
  // The embedded text refers to the very same field, so attribute and text share one object after
  // loading.
  EXPECT_EQ(attribute->mtext()->getField(u"TEXT"), field->objectId());
}

} // namespace
