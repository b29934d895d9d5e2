/*
 * Checks how the base root classes are registered as a group and how protocol extensions are found
 * through them. A descriptor is null until the group is registered and null again after it is
 * unregistered, so each test keeps its use of descriptors between those two calls. Classes that a
 * test adds itself are removed before the group goes.
 */
#include "database/core/OdDbBaseRootClasses.h"

#include "database/core/OdDbBaseDatabasePE.h"
#include "database/core/OdDbBaseHostAppServices.h"
#include "database/core/OdDbBaseLayerPE.h"
#include "database/core/OdDbBaseLayoutPE.h"
#include "database/core/OdDbUndoController.h"

#include "database/core/testsupport/OdTestResult.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Row {
  const char16_t* name;
  // The accessor is stored instead of its result, because the table is built before registration,
  // when the descriptors are still null.
  OdRxClass* (*descriptor)();
};

const Row kRootClasses[] = {
    {u"OdDbUndoControllerRecord", &OdDbUndoControllerRecord::classDescriptor},
    {u"OdDbUndoController", &OdDbUndoController::classDescriptor},
    {u"OdDbBaseDatabasePE", &OdDbBaseDatabasePE::classDescriptor},
    {u"OdDbBaseHostAppServices", &OdDbBaseHostAppServices::classDescriptor},
    {u"OdDbBaseLayerPE", &OdDbBaseLayerPE::classDescriptor},
    {u"OdDbBaseLayoutPE", &OdDbBaseLayoutPE::classDescriptor},
};

TEST(DbRootClasses, RegisteredAndUnregisteredAsAGroup) {
  const OdTestRuntimeScope runtime;
  for (const Row& row : kRootClasses)
    EXPECT_EQ(row.descriptor(), nullptr);

  odDbRegisterBaseRootClasses();
  for (const Row& row : kRootClasses) {
    SCOPED_TRACE(odTestPrintable(OdString(row.name)));
    OdRxClass* descriptor = row.descriptor();
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->name(), OdString(row.name));
    EXPECT_EQ(descriptor->parentClass(), OdRxObject::classDescriptor());
    EXPECT_EQ(runtime.classDictionary()->getByKey(OdString(row.name)).get(), descriptor);
    // The classes are registered as interfaces, so asking a descriptor for an instance gives null.
    EXPECT_TRUE(descriptor->createInstance().isNull());
  }
  // A second registration is an error and not a silent repeat; the same holds for a second removal
  // below, with its own code.
  EXPECT_EQ(odTestCodeOf(&odDbRegisterBaseRootClasses), eExtendedError);

  odDbUnregisterBaseRootClasses();
  for (const Row& row : kRootClasses) {
    EXPECT_EQ(row.descriptor(), nullptr);
    EXPECT_TRUE(runtime.classDictionary()->getByKey(OdString(row.name)).isNull());
  }
  EXPECT_EQ(odTestCodeOf(&odDbUnregisterBaseRootClasses), eNotInitializedYet);
}

// A static protocol-extension implementation, as the database attaches them.
class LayerPE : public OdDbBaseLayerPE {};

TEST(DbRootClasses, ProtocolExtensionsAnswerThroughTheirInterface) {
  const OdTestRuntimeScope runtime;
  odDbRegisterBaseRootClasses();
  {
    static OdStaticRxObject<LayerPE> layerPE;
    // LayerPE declares no class description of its own, so the object answers with the descriptor
    // of the interface it derives from. That is why the cast to this interface works and the one
    // to the unrelated layout interface gives null.
    EXPECT_EQ(layerPE.getRxClass(), OdDbBaseLayerPE::classDescriptor());
    EXPECT_EQ(OdDbBaseLayerPE::cast(&layerPE).get(), &layerPE);
    EXPECT_TRUE(OdDbBaseLayoutPE::cast(&layerPE).isNull());

    // Attached to a class, it answers for objects of that class.
    OdRxClass* layerClass =
        odrxRegisterNewClass(OdString(u"TestLayer"), OdRxObject::classDescriptor());
    // The extension is filed under the descriptor of its interface, and the lookup must return
    // this very object.
    layerClass->attachExtension(OdDbBaseLayerPE::classDescriptor(), &layerPE);
    EXPECT_EQ(layerClass->extensionFor(OdDbBaseLayerPE::classDescriptor()).get(), &layerPE);
    // Detaching has to happen while the interface is still registered, since its descriptor is the
    // key and becomes null once the group is unregistered.
    layerClass->detachExtension(OdDbBaseLayerPE::classDescriptor());
    odrxUnregisterClass(layerClass);

    // The host services of the database derive from the base interface.
    OdRxClass* hostClass = odrxRegisterNewClass(OdString(u"TestHostAppServices"),
                                                OdDbBaseHostAppServices::classDescriptor());
    EXPECT_TRUE(hostClass->isDerivedFrom(OdDbBaseHostAppServices::classDescriptor()));
    // The derived class is removed before the group, which takes its parent class with it.
    odrxUnregisterClass(hostClass);
  }
  odDbUnregisterBaseRootClasses();
}

} // namespace
