// Field objects: code texts by their flags, setting codes, the close of a changed text field, and
// the save rules of fields and of the database's field list.

#include "database/entities/tables/OdDbField.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by two suites through the aliases below. Googletest builds a new fixture for each test,
// so every test starts with freshly registered classes and its own drawing. No loader is added
// here, so setting a code evaluates nothing and the tests supply the shown text themselves.
class FieldTestBase : public ::testing::Test {
protected:
  FieldTestBase() { OdDbField::registerClass(); }
  ~FieldTestBase() override { OdDbField::unregisterClass(); }

  // A field with its code set and, as a file would give it, its shown text.
  static OdDbFieldPtr codedField(const OdChar* code, const OdChar* shown) {
    const OdDbFieldPtr field = OdDbField::createObject();
    field->setFieldCode(code);
    field->setEvaluatedText(shown);
    return field;
  }

  // A resident "_text" field over one child, attached to a new entity as its "TEXT" field.
  OdDbObjectId textFieldOnEntity(OdDbObjectId& entityId) {
    entityId = drawing.addEntity();
    const OdDbFieldPtr parent = OdDbField::createObject();
    // Attaching the parent comes first because it puts the field in the database: the id returned
    // below exists from then on, and the child can be owned by the parent.
    drawing.open(entityId)->setField(u"TEXT", parent.get());
    OdArray<OdDbFieldPtr> children;
    children.append(codedField(u"\\AcObjProp Object.Length", u"12.5"));
    parent->setFieldCode(u"Length: %<\\_FldIdx 0>%", kOdFieldTextField, children);
    // The parent and its child close when the smart pointers go out of scope here, so callers get
    // an id and have to open the field again.
    return parent->objectId();
  }

  // Opens the dictionary for write at each call. The tests use the result within a single
  // statement, so it is closed again before the next call opens it.
  OdDbDictionaryPtr namedObjects() const {
    return OdDbDictionary::cast(
        drawing.database->getNamedObjectsDictionaryId().openObjectOrThrow(OdDb::kForWrite));
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
};

using FieldObject = FieldTestBase;
using FieldList = FieldTestBase;

TEST_F(FieldObject, ChecksumWeighsEachCharacterByItsPosition) {
  EXPECT_EQ(oddbFieldTextChecksum(u""), 0.0);
  // Positions count from 1: 97 * 1 + 98 * 2 = 293.
  EXPECT_EQ(oddbFieldTextChecksum(u"ab"), 293.0);
  // The second character enters as one whole 16-bit value, 0x4E2D = 20013, so the sum is 97 +
  // 40026 = 40123.
  EXPECT_EQ(oddbFieldTextChecksum(u"a中"), 97.0 + 2.0 * 0x4E2D);
}

TEST_F(FieldObject, TextFieldGivesItsChildrenByTheFlags) {
  OdDbObjectId entityId;
  const OdDbFieldPtr parent =
      OdDbField::cast(textFieldOnEntity(entityId).openObjectOrThrow(OdDb::kForRead));
  EXPECT_TRUE(parent->isTextWithChildren());
  EXPECT_EQ(parent->evaluatorId(), u"_text");
  // Made and closed: its text was built on close.
  EXPECT_EQ(parent->dataValue(u"ACFD_FIELDTEXT_CHECKSUM").getDouble(),
            oddbFieldTextChecksum(u"Length: 12.5"));
  // The parent has one child, at index 0; an index past the end gives null rather than an error.
  EXPECT_TRUE(parent->openChild(1, OdDb::kForRead).isNull());
  const OdDbFieldPtr child = parent->openChild(0, OdDb::kForRead);
  ASSERT_FALSE(child.isNull());
  EXPECT_EQ(child->ownerId(), parent->objectId());

  struct Case {
    OdUInt32 flags;
    const OdChar* expected;
  };
  // Flags of 0 insert the child's code, and the evaluated forms insert its shown text. Markers go
  // around the child's part, not the whole text. Stripping removes the evaluator name from the
  // child's code, so "\AcObjProp Object.Length" becomes "Object.Length".
  for (const Case& c :
       {Case{kOdFieldEvaluatedText, u"Length: 12.5"}, Case{0, u"Length: \\AcObjProp Object.Length"},
        Case{kOdFieldEvaluatedText | kOdFieldAddMarkers, u"Length: %<12.5>%"},
        Case{kOdFieldEvaluatedChildren, u"Length: 12.5"},
        Case{kOdFieldStripOptions, u"Length: Object.Length"}}) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(parent->fieldCodeText(c.flags), c.expected);
  }
  // Children named by their references: "%<\_FldId n>%" with the child's in-memory id.
  const OdString referenced = parent->fieldCodeText(kOdFieldChildReferences);
  // The id differs from run to run, so just the two ends are compared: "Length: " is 8 characters
  // and "%<\_FldId " is 10, together 18.
  EXPECT_EQ(referenced.leftPart(18), u"Length: %<\\_FldId ");
  EXPECT_EQ(referenced.rightPart(2), u">%");
  // Id 0 would be the name of a field outside a database, and this child is in one.
  EXPECT_NE(referenced, u"Length: %<\\_FldId 0>%");

  // An erased child keeps its placeholder.
  child->upgradeToWrite();
  child->erase();
  EXPECT_EQ(parent->fieldCodeText(kOdFieldEvaluatedText), u"Length: %<\\_FldIdx 0>%");
}

// A damaged file can make a field its own child: the text ends with the placeholder left.
TEST_F(FieldObject, ChildListThatLoopsBackEndsInText) {
  OdDbObjectId id;
  {
    const OdDbFieldPtr field = OdDbField::createObject();
    // The field needs an id before it can be listed as its own child, so it is added to the
    // database first. The block then closes it, and the text is read from a fresh open.
    id = drawing.database->addObject(field.get());
    field->setFieldCode(u"x%<\\_FldIdx 0>%", kOdFieldTextField);
    field->appendChildField(id);
  }
  const OdDbFieldPtr field = OdDbField::cast(id.openObjectOrThrow(OdDb::kForRead));
  const OdString text = field->fieldCodeText(kOdFieldEvaluatedText);
  // Two x's show that the child was expanded at least once before the loop was cut. How deep the
  // expansion goes is left open; the last 14 characters are the placeholder itself.
  EXPECT_EQ(text.leftPart(2), u"xx");
  EXPECT_EQ(text.rightPart(14), u"%<\\_FldIdx 0>%");
}

TEST_F(FieldObject, SettingACodeTakesEvaluatorAndFormat) {
  struct Case {
    const OdChar* code;
    const OdChar* evaluator;
    const OdChar* format;
    const OdChar* stripped;
  };
  // In the first case the evaluator is what stands between the backslash and the first space,
  // "AcVar". The format is the quoted text after \f, and stripping both leaves "Date".
  for (const Case& c :
       {Case{u"\\AcVar Date \\f \"%tc1\"", u"AcVar", u"%tc1", u"Date"},
        Case{u"\\AcSm Sheet.Number \\f \"%tc1\"", u"AcSm", u"%tc1", u"Sheet.Number"},
        Case{u"\\AcVar Filename", u"AcVar", u"", u"Filename"},
        // Without a space the evaluator stays as it was.
        Case{u"\\AcVar", u"Before", u"", u"\\AcVar"},
        Case{u"plain text", u"Before", u"", u"plain text"}}) {
    SCOPED_TRACE(OdString(c.code).ansiChars());
    const OdDbFieldPtr field = OdDbField::createObject();
    // A preset name makes "left as it was" distinguishable from "cleared" in the cases without an
    // evaluator.
    field->setEvaluatorId(u"Before");
    EXPECT_EQ(field->setFieldCode(c.code), eOk);
    EXPECT_EQ(field->evaluatorId(), c.evaluator);
    EXPECT_EQ(field->formatString(), c.format);
    // The format is kept in two places, the field and its value, and setting a code has to update
    // both.
    EXPECT_EQ(field->value().getFormat(), c.format);
    EXPECT_EQ(field->fieldCodeText(kOdFieldStripOptions), c.stripped);
    // No loader: not evaluated, and the (empty) shown text is what the field gives.
    EXPECT_EQ(field->evaluationStatus(), 4);
    EXPECT_EQ(field->fieldState(), 4);
    EXPECT_EQ(field->fieldCodeText(kOdFieldEvaluatedText), u"");
  }
}

TEST_F(FieldObject, EvaluatedTextFallsBackToTheValueThenToDashes) {
  const OdDbFieldPtr field = OdDbField::createObject();
  // A new field has neither a shown text nor a value, which is when the dashes appear.
  EXPECT_EQ(field->evaluationStatus(), 1);
  EXPECT_EQ(field->fieldCodeText(kOdFieldEvaluatedText), u"----");
  field->setEvaluatedText(u"shown");
  EXPECT_EQ(field->fieldCodeText(kOdFieldEvaluatedText), u"shown");

  // Markers go around a text unless it already looks marked.
  struct Case {
    const OdChar* shown;
    const OdChar* marked;
  };
  // One sign is enough to look marked: "%x" has the percent sign first without a following "<",
  // and "x<y" has "<" second without a leading percent sign. Both stay bare. A single character
  // such as "a" is still wrapped.
  for (const Case& c :
       {Case{u"ab", u"%<ab>%"}, Case{u"a", u"%<a>%"}, Case{u"%x", u"%x"}, Case{u"x<y", u"x<y"}}) {
    field->setEvaluatedText(c.shown);
    EXPECT_EQ(field->fieldCodeText(kOdFieldEvaluatedText | kOdFieldAddMarkers), c.marked);
  }
  // A field outside a database is named by the null id.
  EXPECT_EQ(field->fieldCodeText(kOdFieldObjectReference), u"%<\\_FldId 0>%");
}

TEST_F(FieldObject, OptionsAndAddingToTheDatabase) {
  const OdDbFieldPtr field = OdDbField::createObject();
  EXPECT_EQ(field->setEvaluationOptions(63), eOk);
  // 63 is the highest accepted value. A refused call leaves the options alone, so 63 is read back
  // afterwards.
  EXPECT_EQ(field->setEvaluationOptions(64), eNotApplicable);
  EXPECT_EQ(field->evaluationOptions(), 63);
  // The limit is an upper bound on a signed number, not a mask: -5 is accepted and stored
  // unchanged.
  EXPECT_EQ(field->setEvaluationOptions(-5), eOk);
  EXPECT_EQ(field->evaluationOptions(), -5);

  EXPECT_EQ(field->addToDatabase(drawing.database.get()), eOk);
  EXPECT_FALSE(field->objectId().isNull());
  // Adding a field directly gives it an id but no owner, unlike setField, which attaches it to an
  // entity.
  EXPECT_TRUE(field->ownerId().isNull());
  EXPECT_EQ(field->addToDatabase(drawing.database.get()), eAlreadyInDatabase);
}

TEST_F(FieldObject, ClosingAChangedTextFieldRebuildsItsTextAndListsIt) {
  OdDbObjectId entityId;
  const OdDbObjectId fieldId = textFieldOnEntity(entityId);
  {
    const OdDbFieldPtr field = OdDbField::cast(fieldId.openObjectOrThrow(OdDb::kForWrite));
    // The temporary child pointer closes at the end of this statement, so "20" is in place before
    // the parent closes at the end of the block.
    field->openChild(0, OdDb::kForWrite)->setEvaluatedText(u"20");
    // This changes the parent itself, so its close is that of a modified field and rebuilds the
    // text.
    field->setEvaluationOptions(1);
  }
  const OdDbFieldPtr field = OdDbField::cast(fieldId.openObjectOrThrow(OdDb::kForRead));
  EXPECT_EQ(field->fieldState(), 8);
  OdString text;
  EXPECT_TRUE(field->value().getString(text));
  EXPECT_EQ(text, u"Length: 20");
  EXPECT_EQ(field->fieldCodeText(kOdFieldEvaluatedText), u"Length: 20");
  // The checksum has to follow the rebuilt text; the one stored when the field was made belonged
  // to "Length: 12.5".
  EXPECT_EQ(field->dataValue(u"ACFD_FIELDTEXT_CHECKSUM").getDouble(),
            oddbFieldTextChecksum(u"Length: 20"));

  const OdDbFieldListPtr list =
      OdDbFieldList::cast(namedObjects()->getEntryId(u"ACAD_FIELDLIST").openObjectOrThrow());
  ASSERT_FALSE(list.isNull());
  // The whole list is searched because the position of the field in it is not fixed.
  bool listed = false;
  for (OdUInt32 i = 0; i < list->numFields(); ++i)
    listed = listed || list->fieldId(i) == fieldId;
  EXPECT_TRUE(listed);
}

// Up to AC1009, or up to AC1015 without SAVEROUNDTRIP, the field leaves its owner's dictionary
// and the list leaves the named-objects dictionary.
TEST_F(FieldObject, SaveToOlderReleasesDropsFieldsAndTheList) {
  struct Case {
    OdDb::DwgVersion version;
    bool roundTrip;
    bool kept;
  };
  // AC1015 and AC1014 depend on the round-trip setting, AC1018 keeps the field without it, and
  // AC1009 drops the field even with it.
  for (const Case& c : {Case{OdDb::kAC1015, false, false}, Case{OdDb::kAC1015, true, true},
                        Case{OdDb::kAC1018, false, true}, Case{OdDb::kAC1014, true, true},
                        Case{OdDb::kAC1009, true, false}}) {
    SCOPED_TRACE(::testing::Message() << int(c.version) << " " << c.roundTrip);
    drawing.database->appServices()->setSAVEROUNDTRIP(c.roundTrip);
    OdDbObjectId entityId;
    // Each pass makes a new entity and field, since an earlier pass may have taken its field out
    // of the dictionary.
    const OdDbObjectId fieldId = textFieldOnEntity(entityId);
    // Fetched before the save step, while the entity is sure to have its field dictionary.
    const OdDbObjectId fields = drawing.open(entityId, OdDb::kForRead)->getFieldDictionary();
    const OdDbObjectPtr field = fieldId.openObjectOrThrow(OdDb::kForWrite);
    // Calls the save step directly, so no file is written. The field goes through it as DWG and
    // the list below as DXF.
    OdDbObjectImpl::getImpl(field.get())->decomposeForSave(field.get(), OdDb::kDwg, c.version);
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(fields.openObjectOrThrow(OdDb::kForRead));
    EXPECT_EQ(dictionary->hasEntryWithId(fieldId), c.kept);

    // The list is held open from here on, so it can still be reached after its dictionary entry is
    // gone.
    const OdDbObjectPtr list =
        namedObjects()->getEntryId(u"ACAD_FIELDLIST").openObjectOrThrow(OdDb::kForWrite);
    OdDbObjectImpl::getImpl(list.get())->decomposeForSave(list.get(), OdDb::kDxf, c.version);
    EXPECT_EQ(namedObjects()->hasEntryNamed(u"ACAD_FIELDLIST"), c.kept);
    // All passes share one drawing, so a list that was dropped is put back for the next pass to
    // find.
    if (!c.kept)
      namedObjects()->setEntry(u"ACAD_FIELDLIST", list.get());
  }
}

TEST_F(FieldList, IdsAreListedOnceAndRemovedWhenListed) {
  const OdDbFieldListPtr list = OdDbFieldList::createObject();
  const OdDbObjectId first = drawing.addEntity();
  const OdDbObjectId second = drawing.addEntity();
  // The list stores ids without asking what they name, so plain entities serve here.
  list->addFieldId(first);
  list->addFieldId(second);
  list->addFieldId(first);
  EXPECT_EQ(list->numFields(), 2u);
  // An id that is not in the list is ignored, and the count stays at 2.
  list->removeFieldId(drawing.addEntity());
  EXPECT_EQ(list->numFields(), 2u);
  list->removeFieldId(first);
  ASSERT_EQ(list->numFields(), 1u);
  // Removal closes the gap: second moves from index 1 to index 0.
  EXPECT_EQ(list->fieldId(0), second);
}

} // namespace
