// Protocol reactor managers per class, lists per reactor class, their iterators.

#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/RxProtocolReactor.h"
#include "runtime/system/RxInit.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// This class and TestOtherReactor are siblings below OdRxProtocolReactor, so a list made for one
// has to refuse the other.
class TestEntityReactor : public OdRxProtocolReactor {
  OD_RX_DECLARE_CLASS(TestEntityReactor);
};

class TestOtherReactor : public OdRxProtocolReactor {
  OD_RX_DECLARE_CLASS(TestOtherReactor);
};

// No pseudo-constructor: the tests make their reactors as static objects on the stack.
OD_RX_DEFINE_CLASS(TestEntityReactor, OdRxProtocolReactor, nullptr)
OD_RX_DEFINE_CLASS(TestOtherReactor, OdRxProtocolReactor, nullptr)

class ProtocolReactor : public ::testing::Test {
protected:
  // m_runtime is declared before m_entityClass, so the run time is already started when the class
  // is registered. The cast gives an empty factory pointer if the service entry is of another
  // kind.
  ProtocolReactor()
      : m_entityClass(odrxRegisterNewClass(u"TestEntity", OdRxObject::classDescriptor())) {
    TestEntityReactor::rxInit();
    TestOtherReactor::rxInit();
    m_factory = OdRxProtocolReactorManagerFactory::cast(
        odrxGetServiceDictionary()->getByKey(u"ProtocolReactorManager").get());
  }
  // Runs against the order of the set-up. The classes are unregistered while the run time still
  // works, since m_runtime is a member and is destroyed after this body.
  ~ProtocolReactor() override {
    m_factory.release();
    TestOtherReactor::rxUninit();
    TestEntityReactor::rxUninit();
    odrxUnregisterClass(m_entityClass);
  }

  // Both create functions return what already exists, so calling this again within a test gives
  // the same list.
  OdRxProtocolReactorList* entityList() {
    return m_factory->createReactorManager(m_entityClass)
        ->createReactorList(TestEntityReactor::classDescriptor());
  }

  OdTestStartedRuntime m_runtime;
  // The class the reactors listen to.
  OdRxClass* m_entityClass;
  OdRxProtocolReactorManagerFactoryPtr m_factory;
};

// Collects the reactors in list order as plain pointers that hold no reference; the reactors must
// outlive the result.
std::vector<OdRxProtocolReactor*> reactorsOf(const OdRxProtocolReactorList* list) {
  std::vector<OdRxProtocolReactor*> reactors;
  for (OdRxProtocolReactorIteratorPtr it = list->newIterator(); !it->done(); it->next())
    reactors.push_back(it->object());
  return reactors;
}

TEST_F(ProtocolReactor, ManagersAndListsAreCreatedOnce) {
  ASSERT_FALSE(m_factory.isNull());
  OdRxClass* entityClass = m_entityClass;
  OdRxProtocolReactorManager* manager = m_factory->createReactorManager(entityClass);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(m_factory->createReactorManager(entityClass), manager);
  // The manager sits on the class as an extension under the manager class's own descriptor.
  // Another class gets a manager of its own.
  EXPECT_EQ(entityClass->extensionFor(OdRxProtocolReactorManager::classDescriptor()).get(),
            manager);
  EXPECT_NE(m_factory->createReactorManager(TestEntityReactor::classDescriptor()), manager);

  OdRxProtocolReactorList* list = manager->createReactorList(TestEntityReactor::classDescriptor());
  EXPECT_EQ(manager->createReactorList(TestEntityReactor::classDescriptor()), list);
  EXPECT_EQ(list->reactorClass(), TestEntityReactor::classDescriptor());
  OdRxProtocolReactorList* other = manager->createReactorList(TestOtherReactor::classDescriptor());
  EXPECT_NE(other, list);

  std::vector<OdRxProtocolReactorList*> lists;
  for (OdRxProtocolReactorListIteratorPtr it = manager->newIterator(); !it->done(); it->next())
    lists.push_back(it->object());
  EXPECT_EQ(lists.size(), 2u);
  // The order of the lists is left open; both must be there, and the size of 2 rules out a
  // duplicate.
  EXPECT_NE(std::find(lists.begin(), lists.end(), list), lists.end());
  EXPECT_NE(std::find(lists.begin(), lists.end(), other), lists.end());
}

TEST_F(ProtocolReactor, ListKeepsReactorsOfItsClassOnly) {
  OdRxProtocolReactorList* list = entityList();
  OdStaticRxObject<TestEntityReactor> reactor;
  OdStaticRxObject<TestOtherReactor> wrongKind;

  EXPECT_FALSE(list->addReactor(&wrongKind));
  EXPECT_TRUE(reactorsOf(list).empty());
  EXPECT_TRUE(list->addReactor(&reactor));
  // The same reactor may be listed twice, and each removal takes out one entry only.
  EXPECT_TRUE(list->addReactor(&reactor));
  EXPECT_EQ(reactorsOf(list), (std::vector<OdRxProtocolReactor*>{&reactor, &reactor}));
  list->removeReactor(&reactor);
  EXPECT_EQ(reactorsOf(list), (std::vector<OdRxProtocolReactor*>{&reactor}));
  // The reactor lives on the stack, so its last entry is taken out before the scope ends.
  list->removeReactor(&reactor);
}

TEST_F(ProtocolReactor, IteratorStopsAtTheListsCurrentEnd) {
  OdRxProtocolReactorList* list = entityList();
  OdRxProtocolReactorIteratorPtr empty = list->newIterator();
  EXPECT_TRUE(empty->done());
  // At the end object() gives null instead of failing, for an empty list as well.
  EXPECT_EQ(empty->object(), nullptr);
  EXPECT_EQ(empty->reactorClass(), TestEntityReactor::classDescriptor());

  OdStaticRxObject<TestEntityReactor> first, second;
  list->addReactor(&first);
  list->addReactor(&second);
  OdRxProtocolReactorIteratorPtr it = list->newIterator();
  EXPECT_TRUE(it->next());
  EXPECT_EQ(it->object(), &second);
  // The iterator stands at position 1. With first gone the list has a single entry, so position 1
  // is now the end, although second is still listed. start() returns to position 0, where second
  // has moved.
  list->removeReactor(&first);
  EXPECT_TRUE(it->done());
  EXPECT_EQ(it->object(), nullptr);
  it->start();
  EXPECT_EQ(it->object(), &second);
  list->removeReactor(&second);
}

TEST_F(ProtocolReactor, ExtensionOfAnotherKindIsRejected) {
  OdRxClass* entityClass = m_entityClass;
  OdStaticRxObject<TestEntityReactor> notAManager;
  // Puts a reactor where the class's manager is expected. createReactorManager must check what it
  // finds there and throw, neither using it as a manager nor replacing it.
  entityClass->attachExtension(OdRxProtocolReactorManager::classDescriptor(), &notAManager);
  try {
    m_factory->createReactorManager(entityClass);
    ADD_FAILURE() << "a foreign extension was taken for a manager";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
  // notAManager is on the stack while the class lives until the fixture's destructor, so the
  // extension has to go first.
  entityClass->detachExtension(OdRxProtocolReactorManager::classDescriptor());
}

} // namespace
