/*
 * Checks the class descriptors of the run time: registration, the parent chain, creation by name,
 * protocol queries, casts, cloning and extensions. Registering a class makes a descriptor and
 * enters it under its name in the class dictionary; objects answer protocol questions through
 * their descriptor, its parents and the extensions attached to them. The fixture registers four
 * test classes before each test and unregisters them after it, parents first and last. Descriptors
 * that a test registers itself are also unregistered by that test.
 */
#include "runtime/objects/RxClass.h"

#include "runtime/containers/RxDictionary.h"
#include "runtime/internal/RxInit.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxModule.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdString.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The middle level between the root and the two concrete shapes. It is abstract and registered
// without a pseudo-constructor, so it can be looked up but not created.
class TestShape : public OdRxObject {
  OD_RX_DECLARE_CLASS(TestShape);

public:
  virtual int corners() const = 0;
};

class TestSquare : public TestShape {
  OD_RX_DECLARE_CLASS(TestSquare);

public:
  int corners() const override { return 4; }
  // The pointer from castChecked holds the source until m_side has been read; a source of another
  // class throws eNotThatKindOfClass. cloneObject depends on this override, since the root's
  // version throws eNotApplicable.
  void copyFromObject(const OdRxObject* source) override { m_side = castChecked(source)->m_side; }
  int m_side = 0;
};

// Creates instances but cannot copy them.
class TestCircle : public TestShape {
  OD_RX_DECLARE_CLASS(TestCircle);

public:
  int corners() const override { return 0; }
};

// A protocol that other classes get through extensions.
class TestDescribePE : public OdRxObject {
  OD_RX_DECLARE_CLASS(TestDescribePE);

public:
  virtual OdString describe() const = 0;
};

// Declares no class of its own, so the tests reach it through TestDescribePE, the protocol it
// implements.
class TestDescribeImpl : public TestDescribePE {
public:
  explicit TestDescribeImpl(const OdChar* text) : m_text(text) {}
  OdString describe() const override { return m_text; }

private:
  OdString m_text;
};

OdSmartPtr<TestDescribePE> newDescription(const OdChar* text) {
  // The second template argument makes the result a pointer to the protocol class and not to the
  // implementation.
  return OdRxObjectImpl<TestDescribeImpl, TestDescribePE>::createObject(text);
}

// This and newCircle serve as pseudo-constructors: a descriptor calls them to create an instance,
// which they return as a pointer to the root class.
OdRxObjectPtr newSquare() {
  return OdRxObjectImpl<TestSquare>::createObject();
}
OdRxObjectPtr newCircle() {
  return OdRxObjectImpl<TestCircle>::createObject();
}

// Only TestCircle fills in the optional registration data. Its dwgVersion, 0x12345, needs more
// than 16 bits, which the version test relies on.
OD_RX_DEFINE_CLASS(TestShape, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(TestSquare, TestShape, newSquare)
OD_RX_DEFINE_CLASS(TestCircle, TestShape, newCircle, .dwgVersion = 0x12345, .maintVersion = 7,
                   .proxyFlags = 0x401, .dxfName = u"CIRCLE", .appName = u"TestApp",
                   .customFlags = 2)
OD_RX_DEFINE_CLASS(TestDescribePE, OdRxObject, nullptr)

class TestModule : public OdRxModule {
public:
  void* sysData() override { return nullptr; }
  void deleteModule() override {}
  void initApp() override {}
  void uninitApp() override {}
  OdString moduleName() const override { return OdString(u"TestModule"); }
};

OdString caughtDescription(const OdError& error) {
  return error.description();
}

// The run time's first classes and the class dictionary, then the test classes.
class RxClass : public ::testing::Test {
protected:
  // Parents come before children, because a class is registered below its parent's descriptor, and
  // that is null until the parent's own rxInit.
  void SetUp() override {
    TestShape::rxInit();
    TestSquare::rxInit();
    TestCircle::rxInit();
    TestDescribePE::rxInit();
  }
  void TearDown() override {
    // Children come before parents. The try block is inside the loop, so a class that is already
    // unregistered, whose rxUninit throws, does not keep the others from being unregistered.
    for (void (*uninit)() : {&TestDescribePE::rxUninit, &TestCircle::rxUninit,
                             &TestSquare::rxUninit, &TestShape::rxUninit}) {
      try {
        uninit();
      } catch (const OdError&) {
        // A test already unregistered it.
      }
    }
  }

  OdTestRuntimeScope m_runtime;
};

TEST_F(RxClass, RootDescriptorIsStaticAndInert) {
  OdRxClass* root = OdRxObject::classDescriptor();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), OdString(u"OdRxObject"));
  EXPECT_EQ(root->parentClass(), nullptr);
  EXPECT_EQ(root->owningModule(), nullptr);
  EXPECT_TRUE(root->createInstance().isNull());
  EXPECT_TRUE(root->dxfClassName().isEmpty());
  EXPECT_TRUE(root->applicationName().isEmpty());
  // Starts at -1, so the 0 found below must have been written by classVersion.
  OdInt32 maintVersion = -1;
  EXPECT_EQ(root->classVersion(&maintVersion), 0);
  EXPECT_EQ(maintVersion, 0);
  for (int i = 0; i < 3; ++i)
    root->releaseReference();
  // The root descriptor is not counted, so the three releases have no effect.
  EXPECT_EQ(root->getReferenceCount(), 1);
  // A descriptor is an object too, and its own class is OdRxClass.
  EXPECT_EQ(root->getRxClass(), OdRxClass::classDescriptor());
  try {
    root->setPseudoConstructor(&newSquare);
    FAIL() << "the root took a pseudo-constructor";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotApplicable);
  }
}

TEST_F(RxClass, IsDerivedFromWalksTheParents) {
  struct Row {
    const char* name;
    OdRxClass* derived;
    OdRxClass* base;
    bool expected;
  };
  // A class counts as derived from itself and from every ancestor, but not from a sibling or a
  // child. The last two rows ask the same of the run time's own classes.
  const Row rows[] = {
      {"square itself", TestSquare::classDescriptor(), TestSquare::classDescriptor(), true},
      {"square of shape", TestSquare::classDescriptor(), TestShape::classDescriptor(), true},
      {"square of root", TestSquare::classDescriptor(), OdRxObject::classDescriptor(), true},
      {"shape of square", TestShape::classDescriptor(), TestSquare::classDescriptor(), false},
      {"circle of square", TestCircle::classDescriptor(), TestSquare::classDescriptor(), false},
      {"dictionary iterator of iterator", OdRxDictionaryIterator::classDescriptor(),
       OdRxIterator::classDescriptor(), true},
      {"iterator of dictionary iterator", OdRxIterator::classDescriptor(),
       OdRxDictionaryIterator::classDescriptor(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.derived->isDerivedFrom(row.base), row.expected);
  }
}

TEST_F(RxClass, RegistrationStateErrors) {
  // A second registration of the same class is reported with eExtendedError, a text error, while
  // the missing registration in the cases below gives eNotInitializedYet.
  try {
    TestSquare::rxInit();
    FAIL() << "registered twice";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
  }
  TestSquare::rxUninit();
  // Unregistering also clears the class's own pointer to its descriptor, which is how later calls
  // notice the missing registration.
  EXPECT_EQ(TestSquare::classDescriptor(), nullptr);
  try {
    TestSquare::rxUninit();
    FAIL() << "unregistered twice";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
  try {
    // Throws instead of returning an empty pointer, which is the answer for a registered class
    // that has no pseudo-constructor.
    TestSquare::createObject();
    FAIL() << "created an unregistered class";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
}

TEST_F(RxClass, RegistrationDataAndVersionsIn16Bits) {
  const OdRxClass* circle = TestCircle::classDescriptor();
  EXPECT_EQ(circle->name(), OdString(u"TestCircle"));
  EXPECT_EQ(circle->parentClass(), TestShape::classDescriptor());
  EXPECT_EQ(circle->dxfClassName(), OdString(u"CIRCLE"));
  EXPECT_EQ(circle->applicationName(), OdString(u"TestApp"));
  EXPECT_EQ(circle->proxyFlags(), 0x401u);
  EXPECT_EQ(circle->customFlags(), 2u);
  OdInt32 maintVersion = 0;
  // Only the low 16 bits of the version are kept: 0x12345 becomes 0x2345.
  EXPECT_EQ(circle->classVersion(&maintVersion), 0x2345);
  EXPECT_EQ(maintVersion, 7);
  // The maintenance version is optional and may be left out.
  EXPECT_EQ(circle->classVersion(), 0x2345);
  EXPECT_EQ(circle->getRxClass(), OdRxClass::classDescriptor());

  // A class registered without a pseudo-constructor creates nothing.
  OdRxClass* bare = odrxRegisterNewClass(OdString(u"TestBare"), OdRxObject::classDescriptor());
  // Not null although none was given: the descriptor has a default that creates nothing, so
  // creation gives an empty pointer both directly and by name.
  EXPECT_NE(bare->pseudoConstructor(), nullptr);
  EXPECT_TRUE(bare->createInstance().isNull());
  EXPECT_TRUE(odrxCreateObjectByClassName(OdString(u"TestBare")).isNull());
  // TearDown knows only the four fixture classes, so this one has to go here.
  odrxUnregisterClass(bare);
}

TEST_F(RxClass, ExtensionsAttachReplaceAndDetach) {
  OdRxClass* shape = TestShape::classDescriptor();
  OdRxClass* protocol = TestDescribePE::classDescriptor();
  const OdSmartPtr<TestDescribePE> first = newDescription(u"first");
  const OdSmartPtr<TestDescribePE> second = newDescription(u"second");

  // attachExtension returns what was attached before: nothing at first, then first, and first
  // again when second takes its place.
  EXPECT_TRUE(shape->attachExtension(protocol, first.get()).isNull());
  EXPECT_EQ(shape->attachExtension(protocol, first.get()).get(), first.get());
  EXPECT_EQ(shape->attachExtension(protocol, second.get()).get(), first.get());
  // Only the local pointer still holds first; the class gave up its reference when it was
  // replaced.
  EXPECT_EQ(first->getReferenceCount(), 1);
  EXPECT_EQ(shape->extensionFor(protocol).get(), second.get());
  // One node only: a single detach leaves nothing.
  EXPECT_EQ(shape->attachExtension(protocol, nullptr).get(), second.get());
  EXPECT_TRUE(shape->extensionFor(protocol).isNull());
  // Detaching when nothing is attached gives an empty pointer and no error.
  EXPECT_TRUE(shape->detachExtension(protocol).isNull());
  EXPECT_EQ(second->getReferenceCount(), 1);
  // Extensions are not looked up in the parents by the descriptor itself.
  shape->attachExtension(protocol, first.get());
  // extensionFor looks at this one class. Walking up the parents is the work of the protocol
  // query, tested below.
  EXPECT_TRUE(TestSquare::classDescriptor()->extensionFor(protocol).isNull());
  shape->detachExtension(protocol);
}

TEST_F(RxClass, QueryProtocolCoversTheClassItsAncestorsAndExtensions) {
  const OdSmartPtr<TestSquare> square = TestSquare::createObject();
  OdRxClass* protocol = TestDescribePE::classDescriptor();
  EXPECT_TRUE(square->supportsProtocol(TestSquare::classDescriptor()));
  EXPECT_TRUE(square->supportsProtocol(TestShape::classDescriptor()));
  EXPECT_TRUE(square->supportsProtocol(OdRxObject::classDescriptor()));
  EXPECT_FALSE(square->supportsProtocol(TestCircle::classDescriptor()));
  EXPECT_FALSE(square->supportsProtocol(protocol));
  // The queries above gave back whatever references they took.
  EXPECT_EQ(square->getReferenceCount(), 1);

  const OdSmartPtr<TestDescribePE> atShape = newDescription(u"shape");
  const OdSmartPtr<TestDescribePE> atSquare = newDescription(u"square");
  const OdSmartPtr<TestDescribePE> atRoot = newDescription(u"root");
  // Extensions are attached from the root downward, and after each step the square gets the text
  // of the nearest level: root, then shape, then square.
  OdRxObject::classDescriptor()->attachExtension(protocol, atRoot.get());
  EXPECT_EQ(TestDescribePE::cast(square.get())->describe(), OdString(u"root"));
  TestShape::classDescriptor()->attachExtension(protocol, atShape.get());
  EXPECT_EQ(TestDescribePE::cast(square.get())->describe(), OdString(u"shape"));
  // The most derived level answers first.
  TestSquare::classDescriptor()->attachExtension(protocol, atSquare.get());
  EXPECT_EQ(TestDescribePE::cast(square.get())->describe(), OdString(u"square"));
  const OdSmartPtr<TestCircle> circle = TestCircle::createObject();
  // TestCircle has no extension of its own and takes its parent's. The one on its sibling
  // TestSquare does not count, though it is attached by now.
  EXPECT_EQ(TestDescribePE::cast(circle.get())->describe(), OdString(u"shape"));
  // A root extension reaches objects of every class.
  const OdRxDictionaryPtr dictionary = OdRxDictionary::createObject();
  EXPECT_EQ(TestDescribePE::cast(dictionary.get())->describe(), OdString(u"root"));

  // Detached before TearDown unregisters TestDescribePE, the class these extensions are attached
  // under.
  TestSquare::classDescriptor()->detachExtension(protocol);
  TestShape::classDescriptor()->detachExtension(protocol);
  OdRxObject::classDescriptor()->detachExtension(protocol);
  EXPECT_FALSE(dictionary->supportsProtocol(protocol));
}

TEST_F(RxClass, CastsAndRequireProtocol) {
  const OdRxObjectPtr object = TestSquare::createObject();
  // OdRxObject* does not convert to TestShape*, so this picks the checked constructor, which asks
  // the object for the protocol. The pointer it gets carries a reference of its own, hence the
  // count of 2.
  const OdSmartPtr<TestShape> shape = object;
  EXPECT_EQ(shape->corners(), 4);
  EXPECT_EQ(object->getReferenceCount(), 2);
  EXPECT_TRUE(TestCircle::cast(object.get()).isNull());
  EXPECT_TRUE(TestCircle::cast(nullptr).isNull());
  EXPECT_TRUE(TestCircle::castChecked(nullptr).isNull());
  // The typed null selects the checked constructor, whose query returns null before it touches the
  // object. A bare nullptr would select another constructor and leave that path untested.
  const OdSmartPtr<TestShape> fromNull = static_cast<const OdRxObject*>(nullptr);
  EXPECT_TRUE(fromNull.isNull());

  try {
    // The constructor throws before circle exists, so no destructor runs for it. The count checked
    // after the handlers stays 2, held by object and shape.
    const OdSmartPtr<TestCircle> circle = object;
    FAIL() << "a square became a circle";
  } catch (const OdError_NotThatKindOfClass& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
    EXPECT_EQ(error.description(),
              OdString(u"Object of class TestSquare can't be cast to TestCircle."));
  }
  EXPECT_EQ(object->getReferenceCount(), 2);

  // For a class the object belongs to, the protocol is the object itself and not a wrapper.
  EXPECT_EQ(object->requireProtocol(TestShape::classDescriptor()).get(), object.get());
  try {
    // A null class is bad input and gets eInvalidInput, which keeps it apart from a protocol the
    // object does not support.
    object->requireProtocol(nullptr);
    FAIL() << "null class accepted";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  try {
    object->requireProtocol(TestCircle::classDescriptor());
    FAIL() << "unsupported protocol accepted";
  } catch (const OdError_NotThatKindOfClass& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
}

TEST_F(RxClass, DictionaryToModuleCastFailureNamesBothClasses) {
  const OdRxDictionaryPtr dictionary = OdRxDictionary::createObject();
  try {
    // Neither class derives from the other, so the conversion compiles through the checked
    // constructor and fails at run time. The text names the object's class first and the wanted
    // class second.
    const OdRxModulePtr module = dictionary;
    FAIL() << "a dictionary became a module";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
    EXPECT_EQ(caughtDescription(error),
              OdString(u"Object of class OdRxDictionary can't be cast to OdRxModule."));
  }
}

TEST_F(RxClass, CloneObject) {
  // The three cases show the two steps of cloning: the class creates an instance, then
  // copyFromObject fills it. The square passes both, and its side of 12 arrives in the copy. The
  // circle can be created but has no copyFromObject, so the root's throws. The iterator class has
  // no instance to offer, and the result is empty.
  const OdSmartPtr<TestSquare> square = TestSquare::createObject();
  square->m_side = 12;
  const OdSmartPtr<TestSquare> copy = square->cloneObject();
  ASSERT_FALSE(copy.isNull());
  EXPECT_NE(copy.get(), square.get());
  EXPECT_EQ(copy->m_side, 12);
  EXPECT_EQ(copy->getReferenceCount(), 1);

  const OdSmartPtr<TestCircle> circle = TestCircle::createObject();
  try {
    circle->cloneObject();
    FAIL() << "cloned without copyFromObject";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotApplicable);
  }
  // The iterator class creates nothing.
  const OdRxDictionaryPtr dictionary = OdRxDictionary::createObject();
  const OdRxDictionaryIteratorPtr iterator = dictionary->newIterator(kOdRxDictIdOrder);
  EXPECT_TRUE(iterator->cloneObject().isNull());
}

TEST_F(RxClass, FirstClassesAreNotInTheClassDictionary) {
  // The run time's own first classes are missing from the dictionary, so they cannot be created by
  // name, although OdRxDictionary::createObject works.
  EXPECT_TRUE(odrxCreateObjectByClassName(OdString(u"OdRxDictionary")).isNull());
  std::set<std::u16string> names;
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  for (OdRxDictionaryIteratorPtr it = classes->newIterator(kOdRxDictIdOrder); !it->isDone();
       it->advance()) {
    names.insert(it->key().wideChars());
  }
  // The whole set is compared, so a class of the run time that slipped into the dictionary would
  // fail the test as surely as a missing test class.
  EXPECT_EQ(names, (std::set<std::u16string>{u"TestShape", u"TestSquare", u"TestCircle",
                                             u"TestDescribePE"}));
}

TEST_F(RxClass, CreateByNameIgnoresLetterCase) {
  const OdRxObjectPtr object = odrxCreateObjectByClassName(OdString(u"testSQUARE"));
  ASSERT_FALSE(object.isNull());
  EXPECT_EQ(object->getRxClass(), TestSquare::classDescriptor());
  EXPECT_EQ(object->getReferenceCount(), 1);
  // TestShape is registered but creates nothing, and TestTriangle is unknown. Both give an empty
  // pointer, so a caller cannot tell the two cases apart by the result.
  EXPECT_TRUE(odrxCreateObjectByClassName(OdString(u"TestShape")).isNull());
  EXPECT_TRUE(odrxCreateObjectByClassName(OdString(u"TestTriangle")).isNull());
}

TEST_F(RxClass, ClassRegisteredBeforeTheClassDictionaryIsNotFound) {
  // From here on a registration has no dictionary to be entered in.
  odrxSetClassDictionary(nullptr);
  try {
    odrxGetClassDictionary();
    FAIL() << "class dictionary without a run time";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
  // Registering works without the dictionary; the class is just not entered.
  OdRxClass* early =
      odrxRegisterNewClass(OdString(u"TestEarly"), TestShape::classDescriptor(), &newSquare);
  odrxSetClassDictionary(m_runtime.classDictionary());
  // Putting the dictionary back does not enter the class afterwards. Its descriptor is complete
  // all the same and creates instances when asked directly.
  EXPECT_TRUE(odrxCreateObjectByClassName(OdString(u"TestEarly")).isNull());
  EXPECT_FALSE(early->createInstance().isNull());
  odrxUnregisterClass(early);
}

TEST_F(RxClass, SameNameReplacesTheEntryAndFirstStaysAlive) {
  OdRxClass* first = TestSquare::classDescriptor();
  // Keys ignore letter case, so this name meets the entry of TestSquare and replaces its value. No
  // error is raised, unlike a second rxInit of the same C++ class.
  OdRxClass* second =
      odrxRegisterNewClass(OdString(u"TESTSQUARE"), TestShape::classDescriptor(), &newCircle);
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  EXPECT_EQ(classes->getByKey(OdString(u"TestSquare")).get(), second);
  // The stored key stays the first one's.
  EXPECT_EQ(classes->keyOf(classes->idOf(OdString(u"TestSquare"))), OdString(u"TestSquare"));
  EXPECT_EQ(first->name(), OdString(u"TestSquare"));
  // Losing its entry does not destroy the first descriptor: one reference is left, and TestSquare
  // still points to it.
  EXPECT_EQ(first->getReferenceCount(), 1);
  // The entry now leads to the second descriptor, whose pseudo-constructor is newCircle, so asking
  // for a TestSquare by name yields a circle.
  EXPECT_EQ(odrxCreateObjectByClassName(OdString(u"TestSquare"))->getRxClass(),
            TestCircle::classDescriptor());

  // Unregistering the replaced class leaves the entry of its successor.
  TestSquare::rxUninit();
  EXPECT_EQ(classes->getByKey(OdString(u"TestSquare")).get(), second);
  // The entry goes only with the descriptor it holds.
  odrxUnregisterClass(second);
  EXPECT_FALSE(classes->hasKey(OdString(u"TestSquare")));
}

// A descriptor made elsewhere, entered with its name's hash, is found as putByKey would have left
// it: by any letter case, replacing the entry of the same name, without a reference on its parent.
TEST_F(RxClass, EnteredClassIsFoundByNameAndReplacesTheSameName) {
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  OdRxClass* made =
      odrxRegisterNewClass(OdString(u"TestMade"), TestShape::classDescriptor(), &newCircle);
  // Registration has entered the class, so it is taken out again; what is left is a live
  // descriptor that the dictionary does not know.
  classes->removeByKey(OdString(u"TestMade"));
  // Read after the registration, so that the reference registering took on the parent is already
  // included and a difference below could come only from enterClass.
  const OdInt32 parentReferences = TestShape::classDescriptor()->getReferenceCount();
  const OdString name(u"TESTSQUARE");
  // The hash must ignore letter case as the lookup does. A hash of the exact letters would leave
  // the entry out of reach for "testsquare" below.
  OdRxClassMembers::enterClass(name, odrxHashNoCase(name.wideChars(), std::size_t(name.length())),
                               made);
  EXPECT_EQ(classes->getByKey(OdString(u"testsquare")).get(), made);
  EXPECT_EQ(odrxCreateObjectByClassName(OdString(u"TestSquare"))->getRxClass(),
            TestCircle::classDescriptor());
  EXPECT_EQ(TestShape::classDescriptor()->getReferenceCount(), parentReferences);
  classes->removeByKey(name);
  EXPECT_FALSE(classes->hasKey(OdString(u"TestSquare")));

  // Before the class dictionary exists nothing is entered.
  odrxSetClassDictionary(nullptr);
  // Has to return without an error and without keeping the class for later: the dictionary put
  // back below still lacks the name.
  OdRxClassMembers::enterClass(name, odrxHashNoCase(name.wideChars(), std::size_t(name.length())),
                               made);
  odrxSetClassDictionary(m_runtime.classDictionary());
  EXPECT_FALSE(classes->hasKey(name));
  odrxUnregisterClass(made);
}

// A module loaded from a library: its static storage goes with its handle.
class TestLibraryModule : public TestModule {
public:
  // A handle that is not null, so the module counts as a loaded library and not as part of the
  // program.
  void* sysData() override { return this; }
};

TEST_F(RxClass, NamesStayWithTheProgramAndAreCopiedForALoadedLibrary) {
  // Linked into the program: the names are the class's static text, found by name as before.
  const OdRxClass* linked = TestCircle::classDescriptor();
  // These are addresses, kept to tell storage apart from content: the same address means the
  // class's static text, while equal text at another address means a copy.
  const OdChar* staticName = linked->name().wideChars();
  const OdChar* staticDxfName = linked->dxfClassName().wideChars();
  const OdChar* staticAppName = linked->applicationName().wideChars();
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  EXPECT_EQ(classes->getByKey(OdString(u"testcircle")).get(), linked);
  TestCircle::rxUninit();
  TestCircle::rxInit();
  // Registering again gives a new descriptor that points to the same static text.
  EXPECT_EQ(TestCircle::classDescriptor()->name().wideChars(), staticName);
  TestCircle::rxUninit();

  // Registered by a loaded library's module: every name is a copy, which outlives the library.
  const OdRxModulePtr library = OdRxObjectImpl<TestLibraryModule, OdRxModule>::createObject();
  // The module that is current during rxInit becomes the owner of the class. It is reset right
  // after, so that later registrations are not counted to the library.
  odrxSetCurrentModule(library.get());
  TestCircle::rxInit();
  odrxSetCurrentModule(nullptr);
  const OdRxClass* loaded = TestCircle::classDescriptor();
  EXPECT_EQ(loaded->owningModule(), library.get());
  EXPECT_EQ(classes->getByKey(OdString(u"TESTCIRCLE")).get(), loaded);
  // Kept as OdString objects so that the text behind the compared addresses stays alive during the
  // checks.
  const OdString name = loaded->name();
  const OdString dxfName = loaded->dxfClassName();
  const OdString appName = loaded->applicationName();
  EXPECT_EQ(name, u"TestCircle");
  EXPECT_EQ(dxfName, u"CIRCLE");
  EXPECT_EQ(appName, u"TestApp");
  EXPECT_NE(name.wideChars(), staticName);
  EXPECT_NE(dxfName.wideChars(), staticDxfName);
  EXPECT_NE(appName.wideChars(), staticAppName);
  const OdString key = classes->keyOf(classes->idOf(OdString(u"TestCircle")));
  // The dictionary's key has to be a copy as well; pointing into the library, it would dangle once
  // the library is unloaded.
  EXPECT_NE(key.wideChars(), staticName);
  // Gone while its module still lives, as a module's unloading does.
  TestCircle::rxUninit();
}

// Descriptors by the hundred, some unregistered and others registered in their place: every live
// one keeps its own name and data and is found by it.
TEST_F(RxClass, ManyDescriptorsKeepTheirOwnData) {
  std::vector<std::pair<OdString, OdRxClass*>> live;
  int next = 0;
  // next runs on across calls, so no name is used twice. The number is also passed as the version,
  // and the name again as the DXF name, which gives every descriptor data of its own.
  const auto registerSome = [&](int count) {
    for (int i = 0; i < count; ++i, ++next) {
      OdString name;
      name.format(u"TestMany%d", next);
      live.emplace_back(name, odrxRegisterNewClass(name, TestShape::classDescriptor(), &newSquare,
                                                   next, 0, 0, name, OdString(u"TestApp")));
    }
  };
  registerSome(150);
  // Unregisters the entries at even positions, TestMany0 to TestMany148, and leaves null in their
  // place for erase_if to remove. The 75 odd ones stay.
  for (std::size_t i = 0; i < live.size(); i += 2)
    odrxUnregisterClass(std::exchange(live[i].second, nullptr));
  std::erase_if(live, [](const auto& entry) { return entry.second == nullptr; });
  // Adds TestMany150 to TestMany249, so 175 descriptors are live while the places of 75 others
  // have become free.
  registerSome(100);
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  std::set<const OdRxClass*> distinct;
  for (const auto& [name, descriptor] : live) {
    distinct.insert(descriptor);
    EXPECT_EQ(descriptor->name(), name);
    EXPECT_EQ(descriptor->dxfClassName(), name);
    EXPECT_EQ(classes->getByKey(name).get(), descriptor);
  }
  // Two live descriptors at the same address would make the set smaller than the list.
  EXPECT_EQ(distinct.size(), live.size());
  for (const auto& [name, descriptor] : live)
    odrxUnregisterClass(descriptor);
  // TestMany1 lived through the first round, so its entry goes only with the loop above.
  EXPECT_FALSE(classes->hasKey(OdString(u"TestMany1")));
}

TEST_F(RxClass, ClassesOfAModuleKeepTheirParentAndItsModuleAlive) {
  const OdRxModulePtr parentModule = OdRxObjectImpl<TestModule, OdRxModule>::createObject();
  const OdRxModulePtr childModule = OdRxObjectImpl<TestModule, OdRxModule>::createObject();
  OdRxClass* shape = TestShape::classDescriptor();
  // The starting count, since other classes already hold references on TestShape.
  const OdInt32 shapeCount = shape->getReferenceCount();

  // A class belongs to the module that is current when it is registered, so parent and child get
  // different owners.
  odrxSetCurrentModule(parentModule.get());
  OdRxClass* parent = odrxRegisterNewClass(OdString(u"TestModuleParent"), shape);
  odrxSetCurrentModule(childModule.get());
  OdRxClass* child = odrxRegisterNewClass(OdString(u"TestModuleChild"), parent);
  odrxSetCurrentModule(nullptr);

  EXPECT_EQ(parent->owningModule(), parentModule.get());
  EXPECT_EQ(child->owningModule(), childModule.get());
  // The new class holds one reference on its parent.
  EXPECT_EQ(shape->getReferenceCount(), shapeCount + 1);
  // One reference is the local pointer's, the other came with the child class, which needs the
  // module of its parent to stay loaded. A class does not hold its own module, so childModule
  // stays at 1.
  EXPECT_EQ(parentModule->getReferenceCount(), 2);
  EXPECT_EQ(childModule->getReferenceCount(), 1);

  // The child goes first, as it depends on the parent; this gives back its reference on the
  // parent's module.
  odrxUnregisterClass(child);
  EXPECT_EQ(parentModule->getReferenceCount(), 1);
  odrxUnregisterClass(parent);
  EXPECT_EQ(shape->getReferenceCount(), shapeCount);
}

} // namespace
