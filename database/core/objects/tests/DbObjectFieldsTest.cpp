/*
 * Tests where an object keeps its fields. A resident object holds them in a field dictionary
 * inside its extension dictionary, and the database lists them under its named objects; an object
 * not yet resident holds them in memory until it is added. Fields set on a field become its
 * children instead. Simple field classes, registered under the names AcDbField and AcDbFieldList,
 * record what the object code does to them.
 */
#include "database/core/objects/OdDbObject.h"

#include "database/core/objects/OdDbFieldBase.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/tests/ObjectDataTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace dbobjdata_test;

class TestFieldImpl : public OdDbObjectImpl {
public:
  OdArray<OdDbObjectId> m_children;
  // Stays null until prepareForDatabase is called, which lets a test tell whether the call was
  // made.
  OdDbDatabase* m_pPrepared = nullptr;
};

// Stand-ins of the field classes, registered under their names.
class TestField : public OdDbFieldBase {
  OD_RX_DECLARE_CLASS(TestField);

public:
  TestField() : OdDbFieldBase(new TestFieldImpl) {}
  // The cast holds because the constructor installs a TestFieldImpl.
  TestFieldImpl* data() const { return static_cast<TestFieldImpl*>(m_pImpl); }
  // No check for duplicates: a child appended twice is held twice.
  void appendChildField(const OdDbObjectId& id) override { data()->m_children.append(id); }
  // Returns false and changes nothing if the id is no child; otherwise removes the one entry that
  // was found.
  bool removeChildField(const OdDbObjectId& id) override {
    OdUInt32 index = 0;
    if (!data()->m_children.find(id, index))
      return false;
    data()->m_children.removeAt(index);
    return true;
  }
  bool hasChildField(const OdDbObjectId& id) const override {
    OdUInt32 index = 0;
    return data()->m_children.find(id, index);
  }
  void prepareForDatabase(OdDbDatabase* database) override { data()->m_pPrepared = database; }
};
using TestFieldPtr = OdSmartPtr<TestField>;

class TestFieldList : public OdDbFieldListBase {
  OD_RX_DECLARE_CLASS(TestFieldList);

public:
  TestFieldList() : OdDbFieldListBase(new OdDbObjectImpl) {}
  // Passed to the class registration below so that a list can be created from its class alone.
  // Attaching takes over the reference that the new object starts with.
  static OdRxObjectPtr create() { return OdRxObjectPtr(new TestFieldList, kOdRxObjAttach); }
  void addFieldId(const OdDbObjectId& id) override {
    // Requires the caller to have opened the list for write, so a change through a read-only open
    // does not go unnoticed.
    requireOpenForWrite();
    m_ids.push_back(id);
  }
  void removeFieldId(const OdDbObjectId& id) override {
    requireOpenForWrite();
    // Removes each entry equal to the id, and does nothing if there is none.
    m_ids.erase(std::remove(m_ids.begin(), m_ids.end(), id), m_ids.end());
  }
  std::vector<OdDbObjectId> m_ids;
};

// The field class has no creation function: the tests construct fields themselves, while the list
// is created by the code under test.
OD_RX_DEFINE_CLASS(TestField, OdDbObject, nullptr, .className = u"AcDbField")
OD_RX_DEFINE_CLASS(TestFieldList, OdDbObject, &TestFieldList::create, .className = u"AcDbFieldList")

struct FieldFixture : ObjectDataFixture {
  FieldFixture() {
    TestField::rxInit();
    TestFieldList::rxInit();
    // The field list is entered in this dictionary, so it must be in place before a field is set.
    OdDbDatabaseImpl::getImpl(database)->m_namedObjectsDictionaryId =
        database->addObject(OdDbDictionary::createObject());
  }
  ~FieldFixture() {
    TestFieldList::rxUninit();
    TestField::rxUninit();
  }
  static TestFieldPtr newField() { return TestFieldPtr(new TestField, kOdRxObjAttach); }
  // Gives the ids in the database's field list. No list at all and an empty list both come back as
  // an empty vector.
  std::vector<OdDbObjectId> listed() {
    const OdDbDictionaryPtr named =
        OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrThrow());
    const OdDbObjectPtr list = named->openEntryByName(u"ACAD_FIELDLIST");
    return list.isNull() ? std::vector<OdDbObjectId>{}
                         : static_cast<TestFieldList*>(list.get())->m_ids;
  }
  // Finds the field dictionary by way of the extension dictionary, as an independent check on
  // getFieldDictionary.
  OdDbObjectId fieldDictionaryEntry(const OdDbObjectPtr& object) {
    return OdDbDictionary::cast(object->extensionDictionary().openObjectOrThrow())
        ->getEntryId(u"ACAD_FIELD");
  }
};

TEST(DbObjectFields, ResidentObjectKeepsFieldsInItsExtensionDictionary) {
  FieldFixture f;
  const OdDbObjectId objectId = f.addObject();
  TestFieldPtr field = FieldFixture::newField();
  OdDbObjectPtr object = f.open(objectId);
  const OdDbObjectId fieldId = object->setField(u"F1", field);
  ASSERT_FALSE(fieldId.isNull());
  EXPECT_EQ(field->data()->m_pPrepared, f.database.get());
  EXPECT_TRUE(object->hasFields());
  EXPECT_EQ(object->getField(u"F1"), fieldId);
  EXPECT_EQ(object->getField(u"f1"), fieldId); // names ignore case
  EXPECT_TRUE(object->getField(u"F2").isNull());
  EXPECT_EQ(object->openField(u"F1").get(), field.get());
  const OdDbObjectId fieldDictionary = object->getFieldDictionary();
  EXPECT_EQ(fieldDictionary, f.fieldDictionaryEntry(object));
  // The field is owned by the dictionary that holds it, not by the object it was set on.
  EXPECT_EQ(fieldId.stub()->owner(), fieldDictionary);
  const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(object->openFieldDictionary());
  EXPECT_TRUE(dictionary->isTreatElementsAsHard());
  EXPECT_EQ(f.listed(), std::vector<OdDbObjectId>{fieldId});
}

TEST(DbObjectFields, InMemoryFieldsMoveIntoTheDatabase) {
  FieldFixture f;
  TestFieldPtr resident = FieldFixture::newField();
  const OdDbObjectId residentId = f.database->addObject(resident);
  TestFieldPtr loose = FieldFixture::newField();
  TestObjectPtr object = TestObject::create();
  // The object knows a database but is not in it, the state in which fields are kept in memory.
  OdDbObjectImpl::getImpl(object)->m_pDatabase = f.database;

  EXPECT_EQ(object->setField(u"R", resident), residentId);
  // Null is no failure here: the loose field was accepted but has no id yet, so it is reached by
  // opening it by name.
  EXPECT_TRUE(object->setField(u"L", loose).isNull());
  EXPECT_EQ(resident->data()->m_pPrepared, nullptr); // the object is not resident
  EXPECT_TRUE(object->hasFields());
  EXPECT_EQ(object->getField(u"R"), residentId);
  EXPECT_TRUE(object->getField(u"L").isNull());
  EXPECT_EQ(object->openField(u"L").get(), loose.get());
  EXPECT_TRUE(object->getFieldDictionary().isNull());
  EXPECT_EQ(f.listed(), std::vector<OdDbObjectId>{residentId});

  // Adding the object moves its fields along. The loose one gets its id now, and both go into a
  // field dictionary.
  f.database->addObject(object);
  const OdDbObjectId looseId = object->getField(u"L");
  ASSERT_FALSE(looseId.isNull());
  EXPECT_EQ(looseId, OdDbObjectImpl::getImpl(loose)->objectId());
  EXPECT_EQ(object->getField(u"R"), residentId);
  EXPECT_EQ(looseId.stub()->owner(), object->getFieldDictionary());
  EXPECT_EQ(f.listed(), std::vector<OdDbObjectId>{residentId}); // only what was resident
}

TEST(DbObjectFields, RemovingTheLastFieldKeepsTheExtensionDictionary) {
  FieldFixture f;
  const OdDbObjectId objectId = f.addObject();
  OdDbObjectPtr object = f.open(objectId);
  const OdDbObjectId first = object->setField(u"A", FieldFixture::newField());
  const OdDbObjectId second = object->setField(u"B", FieldFixture::newField());
  EXPECT_EQ(object->removeField(first), eOk);
  EXPECT_EQ(f.listed(), std::vector<OdDbObjectId>{second});
  // One field is left, so the field dictionary stays; it goes with the removal of "B" below.
  EXPECT_FALSE(object->getFieldDictionary().isNull());
  EXPECT_EQ(object->removeFieldByName(u"B"), second);
  EXPECT_TRUE(object->getFieldDictionary().isNull());
  EXPECT_FALSE(object->hasFields());
  EXPECT_FALSE(object->extensionDictionary().isNull());
  EXPECT_TRUE(f.listed().empty());
  EXPECT_FALSE(second.isErased()); // removed, not erased
}

TEST(DbObjectFields, RemovingNothing) {
  FieldFixture f;
  OdDbObjectPtr object = f.open(f.addObject());
  const OdDbObjectId fieldId = object->setField(u"A", FieldFixture::newField());
  // A null id is reported as an error, while an unknown name just returns a null id. Neither
  // touches the field that is there.
  EXPECT_EQ(object->removeField(OdDbObjectId()), eInvalidInput);
  EXPECT_TRUE(object->removeFieldByName(u"unknown").isNull());
  EXPECT_EQ(object->getField(u"A"), fieldId);
  EXPECT_EQ(f.listed(), std::vector<OdDbObjectId>{fieldId});
}

TEST(DbObjectFields, Errors) {
  FieldFixture f;
  TestObjectPtr loose = TestObject::create();
  EXPECT_EQ(codeOf([&] { loose->setField(u"A", FieldFixture::newField()); }), eNoDatabase);
  OdDbObjectPtr object = f.open(f.addObject());
  EXPECT_EQ(codeOf([&] { object->setField(u"A", nullptr); }), eInvalidInput);
  OdDbObjectPtr readOnly = f.open(f.addObject(), OdDb::kForRead);
  EXPECT_EQ(codeOf([&] { readOnly->setField(u"A", FieldFixture::newField()); }),
            eNotOpenedForWrite);
  // The refused call left no field behind in memory either.
  EXPECT_FALSE(readOnly->hasFields());
}

TEST(DbObjectFields, FieldsOfAFieldAreItsChildren) {
  FieldFixture f;
  TestFieldPtr parent = FieldFixture::newField();
  const OdDbObjectId parentId = f.database->addObject(parent);
  TestFieldPtr child = FieldFixture::newField();
  const OdDbObjectId childId = parent->setField(u"C", child);
  ASSERT_FALSE(childId.isNull());
  EXPECT_TRUE(parent->hasChildField(childId));
  // The parent itself is the owner, with no field dictionary in between, and removal sets the
  // owner back to null.
  EXPECT_EQ(child->ownerId(), parentId);
  EXPECT_EQ(parent->removeField(childId), eOk);
  EXPECT_FALSE(parent->hasChildField(childId));
  EXPECT_TRUE(child->ownerId().isNull());

  TestFieldPtr looseParent = FieldFixture::newField();
  // As a parent outside the database, it gets neither an id for the new field nor a child.
  OdDbObjectImpl::getImpl(looseParent)->m_pDatabase = f.database;
  EXPECT_TRUE(looseParent->setField(u"C", FieldFixture::newField()).isNull());
  EXPECT_TRUE(looseParent->data()->m_children.isEmpty());
}

} // namespace
