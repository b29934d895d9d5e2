// The annotative-object extension with the database module started: the "AcadAnnotative" data
// its writers leave, the annotation-scale data of an entity switched on and off, styles, block
// references and multileaders.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbObjectContextData.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectParts.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbAnnotativePE.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/leaders/OdDbMLeaderImpl.h"
#include "database/entities/text/OdDbText.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace dbobject_test;

// Checks how objects are made annotative through the protocol extension attached to their class. A
// test fetches that extension from an object, switches the flag through it and then looks at the
// places where the state can end up: the "AcadAnnotative" extended data, the annotation-scale
// context data, or a field of the object itself. A text uses the first two, a style record the
// data alone and a multileader its own field. Switching a text on needs a database, which supplies
// the current scale and the application record.
const OdString kScales(kAnnotationScalesCollectionName);

// Makes annotation-scale data for a context, as an annotative class's extension does.
class ScaleDataPE : public OdDbObjectContextPE {
public:
  OdDbObjectContextDataPtr createContextData(const OdDbObject*,
                                             const OdDbObjectContext& context) const override {
    // The scale comes from the context passed in, so the data made here carries the identifier
    // that the tests later compare with the current scale.
    const OdDbObjectContextDataPtr data = OdDbAnnotScaleObjectContextData::createObject();
    data->setContext(&context);
    return data;
  }
};

// The chain as "code:value" items after the application name.
std::string describe(const OdResBuf* head) {
  // Starts at the second item, because the head holds the application name. A null head gives an
  // empty text. For example, an integer 1 under code 1070 becomes "1070:1 ".
  std::string text;
  for (OdResBufPtr item = head ? head->next() : OdResBufPtr(); !item.isNull();
       item = item->next()) {
    text += std::to_string(item->groupCode()) + ":";
    // Code 1070 is the one read as an integer; other items are read as strings. Each character is
    // cut to a char, so the helper suits plain ASCII text.
    if (item->groupCode() == 1070)
      text += std::to_string(item->getInt16());
    else
      for (const OdChar c : std::u16string(item->getString().wideChars()))
        text += char(c);
    text += " ";
  }
  return text;
}

// The extension belongs to the class and not to the object, which is why its methods take the
// object again as an argument.
OdDbAnnotativeObjectPEPtr extensionOf(const OdDbObject* object) {
  return OdDbAnnotativeObjectPE::cast(
      object->queryProtocol(OdDbAnnotativeObjectPE::classDescriptor()).get());
}

struct AnnotativeDrawing {
  AnnotativeDrawing() : database(scope.host().createDatabase(true, 0)) {
    // The class keeps the extension that is a member of this fixture, so it must be attached while
    // the fixture lives and taken off again before the member is destroyed.
    OdDbText::classDescriptor()->attachExtension(OdDbObjectContextInterface::classDescriptor(),
                                                 &contextExtension);
  }
  // Runs before the members are destroyed, so the class descriptor still exists and the extension
  // has not been released yet. A null extension takes the attached one off.
  ~AnnotativeDrawing() {
    OdDbText::classDescriptor()->attachExtension(OdDbObjectContextInterface::classDescriptor(),
                                                 nullptr);
  }
  // The text is put into model space because switching it on without a database raises
  // eNoDatabase. It is returned still open, so the tests can write to it at once.
  OdDbTextPtr addText() const {
    const OdDbTextPtr text = OdDbText::createObject();
    text->setTextString(OdString(u"A"));
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(text.get());
    return text;
  }
  // Null stands for an object without context data or without a part for annotation scales. Both
  // occur before the first switch, so callers have to check for it.
  static OdDbContextDataSubManager* scalesOf(const OdDbObject* object) {
    OdDbContextDataManager* manager = OdDbObjectImpl::getImpl(object)->contextDataManager();
    return manager ? manager->findSubManager(kScales) : nullptr;
  }
  // Tells whether the application name has a record in the drawing, which the switch has to create
  // before extended data can be stored under that name.
  bool hasApplication() const {
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(database->getRegAppTableId().openObjectOrThrow());
    return table->has(OdString(u"AcadAnnotative"));
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdStaticRxObject<ScaleDataPE> contextExtension;
};

// The database module attaches the extension to the annotative classes: entities and
// multileaders their own implementations, style records the flag alone.
TEST(AnnotativeObjectPE, TheModuleAttachesTheExtension) {
  AnnotativeDrawing drawing;
  const OdDbTextPtr text = drawing.addText();
  // The extensions share one interface, so the dynamic type is what tells the implementations
  // apart.
  EXPECT_NE(dynamic_cast<const OdDbAnnotativeObjectPEImpl*>(extensionOf(text.get()).get()),
            nullptr);
  const OdDbMLeaderPtr leader = OdDbMLeader::createObject();
  EXPECT_NE(dynamic_cast<const OdDbAnnotativeMLeaderPEImpl*>(extensionOf(leader.get()).get()),
            nullptr);
  const OdDbObjectPtr standard = drawing.database->getTextStyleStandardId().openObjectOrThrow();
  EXPECT_NE(dynamic_cast<const OdDbAnnotativeStylePE*>(extensionOf(standard.get()).get()), nullptr);
  EXPECT_NE(OdDbPaperOrientationPE::classDescriptor(), nullptr);
}

TEST(AnnotativeObjectPE, SwitchingATextOnAndOff) {
  AnnotativeDrawing drawing;
  const OdDbTextPtr text = drawing.addText();
  const OdDbAnnotativeObjectPEPtr extension = extensionOf(text.get());
  ASSERT_FALSE(extension.isNull());
  EXPECT_FALSE(extension->annotative(text.get()));
  EXPECT_FALSE(drawing.hasApplication());

  ASSERT_EQ(extension->setAnnotative(text.get(), true), eOk);
  // After the application name come the tag, the opening brace, a 1, the flag and the closing
  // brace. Counted with the name, the flag is the fifth item.
  EXPECT_EQ(describe(text->getXData(OdString(u"AcadAnnotative")).get()),
            "1000:AnnotativeData 1002:{ 1070:1 1070:1 1002:} ");
  EXPECT_TRUE(drawing.hasApplication());
  OdDbContextDataSubManager* scales = AnnotativeDrawing::scalesOf(text.get());
  ASSERT_NE(scales, nullptr);
  ASSERT_EQ(scales->contextCount(), 1u);
  EXPECT_TRUE(scales->dataAt(0)->isDefaultContext());
  // The data is made for the drawing's current scale, and as the first of its kind it is also
  // marked as the default.
  EXPECT_EQ(scales->contextIdAt(0), drawing.database->getCANNOSCALE()->uniqueIdentifier());
  EXPECT_TRUE(extension->annotative(text.get()));

  // A second switch adds no data.
  ASSERT_EQ(extension->setAnnotative(text.get(), true), eOk);
  // The pointer obtained after the first switch is still used here and below: switching changes
  // the contents of this part and does not replace it.
  EXPECT_EQ(scales->contextCount(), 1u);

  ASSERT_EQ(extension->setAnnotative(text.get(), false), eOk);
  // Switching off keeps the chain and sets the fifth item to 0, while the scale data is removed.
  // The presence of the data alone therefore does not make a text annotative.
  EXPECT_EQ(describe(text->getXData(OdString(u"AcadAnnotative")).get()),
            "1000:AnnotativeData 1002:{ 1070:1 1070:0 1002:} ");
  EXPECT_EQ(scales->contextCount(), 0u);
  EXPECT_FALSE(extension->annotative(text.get()));

  // On again: the current scale anew.
  ASSERT_EQ(extension->setAnnotative(text.get(), true), eOk);
  EXPECT_EQ(scales->contextCount(), 1u);
}

TEST(AnnotativeObjectPE, TheWritersNormaliseTheChain) {
  AnnotativeDrawing drawing;
  // The rows below write the extended data directly, before the extension has had a chance to
  // register the name, so the record is created by hand.
  drawing.database->newRegApp(OdString(u"AcadAnnotative"));
  const OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(
      drawing.database->getTextStyleStandardId().openObjectOrThrow(OdDb::kForWrite));
  const OdDbAnnotativeObjectPEPtr extension = extensionOf(style.get());
  ASSERT_FALSE(extension.isNull());
  // setNext returns the item just linked, so `last` moves along the chain while `head` keeps hold
  // of its start.
  const auto chain = [](std::initializer_list<OdResBufPtr> items) {
    const OdResBufPtr head = OdResBuf::newRbFromWideChars(1001, u"AcadAnnotative");
    OdResBufPtr last = head;
    for (const OdResBufPtr& item : items)
      last = last->setNext(item.get());
    return head;
  };
  // Each row gives the data found on the style and the chain that one setAnnotative call has to
  // leave. In the third row the fifth item changes from 0 to 1 and the sixth stays 1; in the
  // fourth the fifth goes from 1 to 0 and the tail stays behind the brace.
  const struct {
    const char* name;
    OdResBufPtr data; // null: no data
    bool flag;
    std::string expected;
    bool shownAtAllScales;
  } cases[] = {
      {"no data", OdResBufPtr(), true, "1000:AnnotativeData 1002:{ 1070:1 1070:1 1002:} ", false},
      {"a foreign tag drops the rest",
       chain({OdResBuf::newRbFromWideChars(1000, u"Other"), OdResBuf::newRbInt16(1070, 7)}), true,
       "1000:AnnotativeData 1002:{ 1070:1 1070:1 1002:} ", false},
      {"a sixth item 1 survives",
       chain({OdResBuf::newRbFromWideChars(1000, u"AnnotativeData"),
              OdResBuf::newRbFromWideChars(1002, u"{"), OdResBuf::newRbInt16(1070, 1),
              OdResBuf::newRbInt16(1070, 0), OdResBuf::newRbInt16(1070, 1),
              OdResBuf::newRbFromWideChars(1002, u"}")}),
       true, "1000:AnnotativeData 1002:{ 1070:1 1070:1 1070:1 1002:} ", true},
      {"what follows the brace stays",
       chain({OdResBuf::newRbFromWideChars(1000, u"AnnotativeData"),
              OdResBuf::newRbFromWideChars(1002, u"{"), OdResBuf::newRbInt16(1070, 1),
              OdResBuf::newRbInt16(1070, 1), OdResBuf::newRbFromWideChars(1002, u"}"),
              OdResBuf::newRbFromWideChars(1000, u"tail")}),
       false, "1000:AnnotativeData 1002:{ 1070:1 1070:0 1002:} 1000:tail ", false},
      {"a chain ending early", chain({OdResBuf::newRbFromWideChars(1000, u"AnnotativeData")}),
       false, "1000:AnnotativeData 1002:{ 1070:1 1070:0 1002:} ", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // A chain holding nothing but the application name removes its data, so a row does not inherit
    // what the previous one wrote.
    style->setXData(OdResBuf::newRbFromWideChars(1001, u"AcadAnnotative").get());
    if (!row.data.isNull())
      style->setXData(row.data.get());
    ASSERT_EQ(extension->setAnnotative(style.get(), row.flag), eOk);
    EXPECT_EQ(describe(style->getXData(OdString(u"AcadAnnotative")).get()), row.expected);
    EXPECT_EQ(extension->annotative(style.get()), row.flag);
    // This answer follows the sixth item, which setAnnotative keeps but does not add. It is true
    // just for the row that had a 1 there.
    EXPECT_EQ(extension->isShownAtAllScales(style.get()), row.shownAtAllScales);
  }
  // Preset to true, so the false expected below shows that the call writes its answer even though
  // it reports that it is not implemented.
  bool answer = true;
  EXPECT_EQ(extension->annotativeQueryA(style.get(), answer), eNotImplementedYet);
  EXPECT_FALSE(answer);
  EXPECT_EQ(extension->annotativeHookB(style.get()), eNotImplementedYet);
}

TEST(AnnotativeObjectPE, ShownAtAllScalesAndBlockReferences) {
  AnnotativeDrawing drawing;
  // Not in a database: the application needs no record.
  const OdDbTextPtr text = OdDbText::createObject();
  const OdDbAnnotativeObjectPEPtr extension = extensionOf(text.get());
  // On an object without data: the seven items, and no application registered, no scale data.
  ASSERT_EQ(extension->setShownAtAllScales(text.get(), true), eOk);
  EXPECT_EQ(describe(text->getXData(OdString(u"AcadAnnotative")).get()),
            "1000:AnnotativeData 1002:{ 1070:1 1070:1 1070:1 1002:} ");
  EXPECT_TRUE(extension->isShownAtAllScales(text.get()));
  EXPECT_FALSE(drawing.hasApplication());
  const OdDbContextDataSubManager* scales = AnnotativeDrawing::scalesOf(text.get());
  // Both outcomes are accepted: no part for annotation scales, or one that is empty.
  EXPECT_TRUE(scales == nullptr || scales->contextCount() == 0);
  // Switching back writes 0 into the sixth item and does not take it out, so the chain keeps its
  // length, as the last check of this test shows.
  ASSERT_EQ(extension->setShownAtAllScales(text.get(), false), eOk);
  EXPECT_FALSE(extension->isShownAtAllScales(text.get()));

  // A block reference follows its block: nothing written.
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setBlockTableRecord(drawing.database->getModelSpaceId());
  // eOk here does not mean that the reference became annotative: the call succeeds without storing
  // anything on it.
  EXPECT_EQ(extensionOf(reference.get())->setAnnotative(reference.get(), true), eOk);
  EXPECT_TRUE(reference->getXData(OdString(u"AcadAnnotative")).isNull());

  // Without a database: 122, the data as it was.
  EXPECT_EQ(odTestCodeOf([&] { extension->setAnnotative(text.get(), true); }), eNoDatabase);
  EXPECT_EQ(describe(text->getXData(OdString(u"AcadAnnotative")).get()),
            "1000:AnnotativeData 1002:{ 1070:1 1070:1 1070:0 1002:} ");
}

TEST(AnnotativeObjectPE, MultileadersKeepTheirOwnField) {
  AnnotativeDrawing drawing;
  const OdDbMLeaderPtr leader = OdDbMLeader::createObject();
  OdDbBlockTableRecord::cast(drawing.database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
      ->appendEntity(leader.get());
  const OdDbAnnotativeObjectPEPtr extension = extensionOf(leader.get());
  ASSERT_FALSE(extension.isNull());
  EXPECT_FALSE(extension->annotative(leader.get()));
  EXPECT_EQ(extension->setAnnotative(leader.get(), true), eOk);
  EXPECT_TRUE(extension->annotative(leader.get()));
  // The flag is read from the implementation object as well, to show that the extension sets the
  // leader's own field and not some state beside it.
  EXPECT_TRUE(OdDbMLeaderImpl::getImpl(leader.get())->enableAnnotationScale);
  EXPECT_TRUE(leader->getXData(OdString(u"AcadAnnotative")).isNull());
  EXPECT_FALSE(extension->isShownAtAllScales(leader.get()));
  // The multileader extension has no support for this setting and says so by its code, unlike the
  // block reference above, where the call reports success.
  EXPECT_EQ(extension->setShownAtAllScales(leader.get(), true), eNotImplementedYet);
  // Switching off goes through the same field, so no chain with a 0 is left behind as it is for a
  // text.
  EXPECT_EQ(extension->setAnnotative(leader.get(), false), eOk);
  EXPECT_FALSE(extension->annotative(leader.get()));
}

} // namespace
