// The field engine: its classes and their order of registration, the published engine, the
// loader registry, and evaluation of a field through a host's evaluator.

#include "database/entities/tables/OdFdFieldEngine.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/tables/internal/OdFdFieldResultImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxInit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// An evaluator whose outcome the test sets.
class TestEvaluator : public OdFdFieldEvaluator {
public:
  // The count lets a test check that setting one field code prepares the field exactly once.
  OdResult prepareField(OdDbField*) override {
    ++prepared;
    return eOk;
  }
  // Records its arguments before running the hook, then gives back the preset code whatever the
  // hook wrote. Return code and evaluation status can therefore be varied separately, which the
  // failure test depends on.
  OdResult computeValue(OdDbField* field, OdDbDatabase* database,
                        OdFdFieldResult* result) override {
    computedFor = field;
    computedIn = database;
    if (compute)
      compute(result);
    return returned;
  }

  int prepared = 0;
  OdDbField* computedFor = nullptr;
  OdDbDatabase* computedIn = nullptr;
  OdResult returned = eOk;
  // May stay empty: computeValue tests it first, because calling an empty std::function throws
  // std::bad_function_call.
  std::function<void(OdFdFieldResult*)> compute;
};

// A loader that answers one evaluator id, and for fields without an id.
class TestLoader : public OdFdFieldEvaluatorLoader {
public:
  // The evaluator is borrowed, not owned. The tests declare evaluators before the loaders that
  // point to them, so the loaders are destroyed first.
  TestLoader(const OdChar* id, OdFdFieldEvaluator* evaluator) : m_id(id), m_evaluator(evaluator) {}
  // The id is logged before it is compared, so refused requests are logged too. Null tells the
  // engine to go on to the next loader.
  OdFdFieldEvaluator* evaluatorForId(const OdString& id) override {
    asked.push_back(id);
    return id == m_id ? m_evaluator : nullptr;
  }
  // Ignores the field, which is why the tests may pass null for it, and reports its own id through
  // the reference.
  OdFdFieldEvaluator* evaluatorForField(OdDbField*, OdString& id) override {
    id = m_id;
    return m_evaluator;
  }

  std::vector<OdString> asked;

private:
  OdString m_id;
  OdFdFieldEvaluator* m_evaluator;
};

class FieldEngine : public ::testing::Test {
protected:
  FieldEngine() { OdDbField::registerClass(); }
  ~FieldEngine() override {
    for (OdFdFieldEvaluatorLoader* loader : added)
      engine()->removeLoader(loader);
    OdDbField::unregisterClass();
  }

  // Looked up anew on each call rather than stored, because unregisterClass takes the engine away
  // and this then returns null.
  static OdFdFieldEnginePtr engine() { return oddbGetFieldEngine(); }
  void addLoader(OdFdFieldEvaluatorLoader* loader) {
    engine()->addLoader(loader);
    added.push_back(loader);
  }

  // Members are built before the constructor's body and destroyed after the destructor's, so the
  // drawing exists for as long as the field classes are registered.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  std::vector<OdFdFieldEvaluatorLoader*> added;
};

TEST_F(FieldEngine, ClassesRegisterInOrderAndTheEngineIsPublished) {
  const std::vector<std::u16string> expected = {
      u"OdValue",          u"OdFieldValue",       u"AcDbField",
      u"AcDbFieldList",    u"OdFdFieldEvaluator", u"OdFdFieldEvaluatorLoader",
      u"OdFdFieldReactor", u"OdFdFieldEngine",    u"OdFdFieldResult"};
  std::vector<std::u16string> found;
  // Walking by id gives the classes in the order they were added. Names outside the expected list
  // are skipped, so the comparison checks both presence and relative order.
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  for (OdRxDictionaryIteratorPtr it = classes->newIterator(kOdRxDictIdOrder); !it->isDone();
       it->advance()) {
    const std::u16string name(it->key().wideChars());
    if (std::find(expected.begin(), expected.end(), name) != expected.end())
      found.push_back(name);
  }
  EXPECT_EQ(found, expected);
  for (OdRxClass* engineClass :
       {OdFdFieldEvaluator::classDescriptor(), OdFdFieldEvaluatorLoader::classDescriptor(),
        OdFdFieldReactor::classDescriptor(), OdFdFieldEngine::classDescriptor(),
        OdFdFieldResult::classDescriptor()})
    EXPECT_EQ(engineClass->parentClass(), OdRxObject::classDescriptor());
  EXPECT_EQ(OdFieldValue::classDescriptor()->parentClass(), OdValue::classDescriptor());

  const OdRxObjectPtr published = odrxGetSystemRegistry()->getByKey(u"FieldEngine");
  ASSERT_FALSE(OdFdFieldEngine::cast(published.get()).isNull());
  EXPECT_EQ(engine().get(), published.get());
  // Initialising a class that is already registered is an error, not a silent repeat.
  EXPECT_EQ(odTestCodeOf([] { OdFdFieldEngine::rxInit(); }), eExtendedError);

  OdDbField::unregisterClass();
  EXPECT_TRUE(engine().isNull());
  EXPECT_EQ(OdFdFieldEngine::classDescriptor(), nullptr);
  EXPECT_EQ(odTestCodeOf([] { OdFdFieldEngine::rxUninit(); }), eNotInitializedYet);
  // The fixture's destructor unregisters the classes once more, so they have to be registered
  // again before the test ends.
  OdDbField::registerClass();
}

TEST_F(FieldEngine, LoadersAreListedOnceAndAskedInOrder) {
  OdStaticRxObject<TestEvaluator> first;
  OdStaticRxObject<TestEvaluator> second;
  OdStaticRxObject<TestLoader> a(u"A", &first);
  OdStaticRxObject<TestLoader> b(u"B", &second);
  OdString id;
  // With no loader listed, both lookups give null instead of failing.
  EXPECT_EQ(engine()->findEvaluatorById(u"A"), nullptr);
  EXPECT_EQ(engine()->findEvaluatorForField(nullptr, id), nullptr);

  addLoader(&a);
  // Adding a loader again changes nothing: three calls leave two entries, with a still at index 0.
  addLoader(&a);
  addLoader(&b);
  EXPECT_EQ(engine()->loaderCount(), 2);
  EXPECT_EQ(engine()->loaderAt(0), &a);
  EXPECT_EQ(engine()->loaderAt(1), &b);
  // An index past the end or below zero gives null and does not throw.
  EXPECT_EQ(engine()->loaderAt(2), nullptr);
  EXPECT_EQ(engine()->loaderAt(-1), nullptr);

  // a is asked first and refuses "B", then b answers. The log of a holds just this request,
  // because the lookup of "A" above ran before a was listed.
  EXPECT_EQ(engine()->findEvaluatorById(u"B"), &second);
  EXPECT_EQ(a.asked, std::vector<OdString>{OdString(u"B")});
  EXPECT_EQ(engine()->findEvaluatorById(u"C"), nullptr);
  // Either loader would accept the field. The first one listed wins, and its id is the one handed
  // back.
  EXPECT_EQ(engine()->findEvaluatorForField(nullptr, id), &first);
  EXPECT_EQ(id, u"A");

  // Removing a loader that was not added leaves the list alone. Once a is gone, b moves from index
  // 1 to index 0.
  OdStaticRxObject<TestLoader> never(u"N", &first);
  engine()->removeLoader(&never);
  engine()->removeLoader(&a);
  EXPECT_EQ(engine()->loaderCount(), 1);
  EXPECT_EQ(engine()->loaderAt(0), &b);
}

TEST_F(FieldEngine, ResultStartsUnevaluatedAndNullResetsItsValue) {
  OdStaticRxObject<OdFdFieldResultImpl> result;
  EXPECT_EQ(result.m_status, 1);
  EXPECT_EQ(result.m_errorCode, 0);
  EXPECT_TRUE(result.m_errorMessage.isEmpty());
  OdValue value(2.5);
  result.setValue(&value);
  EXPECT_EQ(result.m_value.dataType(), kOdValueDouble);
  // Null is a request to clear: the type goes from double back to 0, the type of an empty value.
  result.setValue(nullptr);
  EXPECT_EQ(result.m_value.dataType(), 0);
}

TEST_F(FieldEngine, SuccessfulEvaluationTakesTheValueAndTheReferencedObject) {
  OdStaticRxObject<TestEvaluator> evaluator;
  OdStaticRxObject<TestLoader> loader(u"AcObjProp", &evaluator);
  addLoader(&loader);
  const OdDbObjectId target = drawing.addEntity();
  // Status 2 together with the return code eOk is what makes the field accept the result.
  evaluator.compute = [&](OdFdFieldResult* result) {
    OdValue value;
    value.setString(u"twelve");
    result->setValue(&value);
    result->setEvaluationStatus(2);
  };

  const OdDbFieldPtr field = OdDbField::createObject();
  // The field joins the drawing before its code is set, so that the evaluator is handed that
  // drawing as its database.
  drawing.database->addObject(field.get());
  // Has to be stored before the code, since setFieldCode evaluates at once and the referenced
  // object is taken up then.
  field->setDataValue(u"ObjectPropertyId", OdValue(target));
  const OdString code = u"\\AcObjProp Object(%<\\_ObjId 140737488355328>%).Length \\f \"%lu2\"";
  field->setFieldCode(code);

  EXPECT_EQ(evaluator.prepared, 1);
  EXPECT_EQ(evaluator.computedFor, field.get());
  EXPECT_EQ(evaluator.computedIn, drawing.database.get());
  EXPECT_EQ(field->fieldState(), 2);
  EXPECT_EQ(field->evaluationStatus(), 2);
  OdString text;
  EXPECT_TRUE(field->value().getString(text));
  EXPECT_EQ(text, u"twelve");
  // The first direct object reference now names object 0, the referenced object.
  EXPECT_EQ(field->fieldCode(), u"\\AcObjProp Object(%<\\_ObjIdx 0>%).Length \\f \"%lu2\"");
  // The code form names the object by id again. The reference starts at index 18: "\AcObjProp" is
  // 10 characters, the space 1 and "Object(" 7.
  EXPECT_EQ(field->fieldCodeText(kOdFieldCodeForm).findSubstring(u"%<\\_ObjId "), 18);
  EXPECT_EQ(field->fieldCodeText(kOdFieldEvaluatedText), u"twelve");
}

TEST_F(FieldEngine, FailedEvaluationKeepsTheValueAndTakesTheError) {
  OdStaticRxObject<TestEvaluator> evaluator;
  OdStaticRxObject<TestLoader> loader(u"AcVar", &evaluator);
  addLoader(&loader);
  const OdDbFieldPtr field = OdDbField::createObject();
  field->setEvaluatedText(u"kept");

  struct Case {
    OdResult returned;
    OdInt32 status;
  };
  // Each case breaks one half of the success condition: eOk with status 8, then status 2 with a
  // failing return code. Neither may replace the text "kept".
  for (const Case& c : {Case{eOk, 8}, Case{eInvalidInput, 2}}) {
    evaluator.returned = c.returned;
    // Holds c by reference, which is good for this pass alone; the next pass installs a new hook
    // before it evaluates again.
    evaluator.compute = [&](OdFdFieldResult* result) {
      result->setEvaluationStatus(c.status, 17, u"no such variable");
    };
    field->setFieldCode(u"\\AcVar Nothing");
    // The status is copied from the result even on failure, so the second case shows 2 just as a
    // success would. The field state tells them apart: 1 here, 2 after a success.
    EXPECT_EQ(field->evaluationStatus(), c.status);
    EXPECT_EQ(field->fieldState(), 1);
    EXPECT_EQ(field->fieldCodeText(kOdFieldEvaluatedText), u"kept");
  }
}

} // namespace
