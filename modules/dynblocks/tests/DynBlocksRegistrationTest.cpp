// The classes "TD_DynBlocks" registers: their descriptors as the table gives them, abstract
// classes that make nothing, and a second registration or removal refused.

#include "DynBlocksTestSupport.h"

#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/RxModule.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using DynBlocksRegistration = DynBlocksTest;

// Answers null for a name the dictionary doesn't hold, which the removal test relies on. The smart
// pointers are temporaries that end with the call, so the result is a plain pointer that owns
// nothing and must not be used after the class is unregistered.
OdRxClass* classNamed(const OdChar* name) {
  return OdRxClass::cast(odrxGetClassDictionary()->getByKey(OdString(name)).get()).get();
}

// The class registered under the DXF name, as the DXF loader finds it.
OdRxClass* classOfDxfName(const OdChar* dxfName) {
  // Stays null when no registered class carries the name.
  OdRxClass* found = nullptr;
  // The loop has no early exit: it walks in id order to the end, so when two classes share a DXF
  // name the later one wins.
  for (OdRxDictionaryIteratorPtr it = odrxGetClassDictionary()->newIterator(kOdRxDictIdOrder);
       !it->isDone(); it->advance()) {
    // An entry that isn't a class descriptor gives null here and is passed over.
    auto* objectClass = dynamic_cast<OdRxClass*>(it->object().get());
    if (objectClass && objectClass->dxfClassName() == dxfName)
      found = objectClass;
  }
  return found;
}

// Compares the live descriptors with a table written out by hand. The fixture has already run
// initApp for the suite, so the test only looks up and never registers.
TEST_F(DynBlocksRegistration, EveryRowIsRegisteredWithItsData) {
  // Says whether createInstance should give an object (kCreates) or a null pointer (kNothing).
  enum Made { kCreates, kNothing };
  // One expected descriptor. customFlags comes last with a default of 0, so only the two rows that
  // expect 128 spell it out.
  struct Row {
    const OdChar* name;
    const OdChar* parent;
    OdInt32 dwgVersion;
    OdInt32 maintenance;
    OdUInt32 proxyFlags;
    const OdChar* dxfName;
    Made made;
    OdUInt32 customFlags = 0;
  };
  // Two patterns hold in this table: a row with a DXF name has proxy flags 1153 and kCreates, and
  // a row with an empty one has proxy flags 0 and kNothing. A parent that is itself in the table
  // stands above its children, though the loop below doesn't depend on it.
  const Row rows[] = {
      {u"AcDbEvalGraph", u"AcDbObject", 25, 55, 1153, u"ACAD_EVALUATION_GRAPH", kCreates},
      {u"AcDbEvalExpr", u"AcDbObject", 25, 55, 0, u"", kNothing},
      {u"OdDbEvalConnectable", u"AcDbEvalExpr", 0, 0, 0, u"", kNothing},
      {u"OdDbEvalContext", u"OdRxObject", 0, 0, 0, u"", kNothing},
      {u"OdDbEvalContextIterator", u"OdRxObject", 0, 0, 0, u"", kNothing},
      {u"AcDbBlockElement", u"OdDbEvalConnectable", 25, 55, 0, u"", kNothing},
      {u"AcDbBlockParameter", u"AcDbBlockElement", 25, 55, 0, u"", kNothing},
      {u"AcDbBlock1PtParameter", u"AcDbBlockParameter", 25, 55, 0, u"", kNothing},
      {u"AcDbBlockPointParameter", u"AcDbBlock1PtParameter", 25, 55, 1153, u"BLOCKPOINTPARAMETER",
       kCreates},
      {u"AcDbBlockGrip", u"AcDbBlockElement", 25, 55, 0, u"", kNothing},
      {u"AcDbBlockXYGrip", u"AcDbBlockGrip", 25, 55, 1153, u"BLOCKXYGRIP", kCreates},
      {u"AcDbBlockGripExpr", u"AcDbEvalExpr", 25, 20, 1153, u"BLOCKGRIPLOCATIONCOMPONENT",
       kCreates},
      {u"AcDbBlockAction", u"AcDbBlockElement", 25, 55, 0, u"", kNothing},
      {u"AcDbBlockMoveAction", u"AcDbBlockAction", 25, 55, 1153, u"BLOCKMOVEACTION", kCreates},
      {u"AcDbBlockLinearGrip", u"AcDbBlockGrip", 25, 55, 1153, u"BLOCKLINEARGRIP", kCreates},
      {u"AcDbBlockStretchAction", u"AcDbBlockAction", 25, 55, 1153, u"BLOCKSTRETCHACTION",
       kCreates},
      {u"AcDbBlock2PtParameter", u"AcDbBlockParameter", 25, 55, 0, u"", kNothing},
      {u"AcDbBlockLinearParameter", u"AcDbBlock2PtParameter", 25, 55, 1153, u"BLOCKLINEARPARAMETER",
       kCreates},
      {u"AcDbBlockPolarParameter", u"AcDbBlock2PtParameter", 25, 55, 1153, u"BLOCKPOLARPARAMETER",
       kCreates},
      {u"AcDbBlockPolarGrip", u"AcDbBlockGrip", 25, 55, 1153, u"BLOCKPOLARGRIP", kCreates},
      {u"AcDbBlockActionWithBasePt", u"AcDbBlockAction", 25, 55, 0, u"", kNothing},
      {u"AcDbBlockScaleAction", u"AcDbBlockActionWithBasePt", 25, 55, 1153, u"BLOCKSCALEACTION",
       kCreates},
      {u"AcDbBlockRotationParameter", u"AcDbBlock2PtParameter", 25, 55, 1153,
       u"BLOCKROTATIONPARAMETER", kCreates},
      {u"AcDbBlockRotationGrip", u"AcDbBlockGrip", 25, 55, 1153, u"BLOCKROTATIONGRIP", kCreates},
      {u"AcDbBlockRotateAction", u"AcDbBlockActionWithBasePt", 25, 55, 1153, u"BLOCKROTATEACTION",
       kCreates},
      {u"AcDbBlockFlipParameter", u"AcDbBlock2PtParameter", 25, 55, 1153, u"BLOCKFLIPPARAMETER",
       kCreates},
      {u"AcDbBlockFlipGrip", u"AcDbBlockGrip", 25, 55, 1153, u"BLOCKFLIPGRIP", kCreates},
      {u"AcDbBlockFlipAction", u"AcDbBlockAction", 25, 55, 1153, u"BLOCKFLIPACTION", kCreates},
      {u"AcDbBlockXYParameter", u"AcDbBlock2PtParameter", 25, 55, 1153, u"BLOCKXYPARAMETER",
       kCreates},
      {u"AcDbBlockArrayAction", u"AcDbBlockAction", 25, 55, 1153, u"BLOCKARRAYACTION", kCreates},
      {u"AcDbBlockLookupParameter", u"AcDbBlock1PtParameter", 25, 55, 1153, u"BLOCKLOOKUPPARAMETER",
       kCreates},
      {u"AcDbBlockLookupGrip", u"AcDbBlockGrip", 25, 55, 1153, u"BLOCKLOOKUPGRIP", kCreates},
      {u"AcDbBlockLookupAction", u"AcDbBlockAction", 25, 55, 1153, u"BLOCKLOOKUPACTION", kCreates},
      {u"AcDbBlockAlignmentParameter", u"AcDbBlock2PtParameter", 25, 55, 1153,
       u"BLOCKALIGNMENTPARAMETER", kCreates},
      {u"AcDbBlockAlignmentGrip", u"AcDbBlockGrip", 25, 55, 1153, u"BLOCKALIGNMENTGRIP", kCreates},
      {u"AcDbBlockBasepointParameter", u"AcDbBlock1PtParameter", 25, 55, 1153,
       u"BLOCKBASEPOINTPARAMETER", kCreates},
      {u"AcDbBlockVisibilityParameter", u"AcDbBlock1PtParameter", 25, 55, 1153,
       u"BLOCKVISIBILITYPARAMETER", kCreates},
      {u"AcDbBlockVisibilityGrip", u"AcDbBlockGrip", 25, 55, 1153, u"BLOCKVISIBILITYGRIP",
       kCreates},
      {u"AcDbBlockPolarStretchAction", u"AcDbBlockAction", 25, 55, 1153, u"BLOCKPOLARSTRETCHACTION",
       kCreates},
      {u"AcDbBlockRepresentationData", u"AcDbObject", 25, 58, 1153,
       u"ACDB_BLOCKREPRESENTATION_DATA", kCreates, 128},
      {u"AcDbDynamicBlockPurgePreventer", u"AcDbBlockRepresentationData", 25, 61, 1153,
       u"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", kCreates, 128},
      {u"AcDbBlockConstraintParameter", u"AcDbBlock2PtParameter", 28, 1, 0, u"", kNothing},
      {u"AcDbBlockLinearConstraintParameter", u"AcDbBlockConstraintParameter", 28, 1, 0, u"",
       kNothing},
      {u"AcDbBlockHorizontalConstraintParameter", u"AcDbBlockLinearConstraintParameter", 28, 1,
       1153, u"BLOCKHORIZONTALCONSTRAINTPARAMETER", kCreates},
      {u"AcDbBlockVerticalConstraintParameter", u"AcDbBlockLinearConstraintParameter", 28, 1, 1153,
       u"BLOCKVERTICALCONSTRAINTPARAMETER", kCreates},
      {u"AcDbBlockAlignedConstraintParameter", u"AcDbBlockLinearConstraintParameter", 28, 1, 1153,
       u"BLOCKALIGNEDCONSTRAINTPARAMETER", kCreates},
      {u"AcDbBlockAngularConstraintParameter", u"AcDbBlockConstraintParameter", 28, 1, 1153,
       u"BLOCKANGULARCONSTRAINTPARAMETER", kCreates},
      {u"AcDbBlockDiametricConstraintParameter", u"AcDbBlockConstraintParameter", 28, 1, 1153,
       u"BLOCKDIAMETRICCONSTRAINTPARAMETER", kCreates},
      {u"AcDbBlockRadialConstraintParameter", u"AcDbBlockConstraintParameter", 28, 1, 1153,
       u"BLOCKRADIALCONSTRAINTPARAMETER", kCreates},
      {u"AcDbDynamicBlockProxyNode", u"AcDbEvalExpr", 28, 2, 1153, u"ACDB_DYNAMICBLOCKPROXYNODE",
       kCreates},
      {u"AcDbBlockUserParameter", u"AcDbBlock1PtParameter", 28, 1, 1153, u"BLOCKUSERPARAMETER",
       kCreates},
      {u"AcDbBlockPropertiesTable", u"AcDbBlock1PtParameter", 28, 55, 1153, u"BLOCKPROPERTIESTABLE",
       kCreates},
      {u"AcDbBlockPropertiesTableGrip", u"AcDbBlockGrip", 28, 55, 1153, u"BLOCKPROPERTIESTABLEGRIP",
       kCreates},
  };
  // The whole table of the dynamic-block classes.
  EXPECT_EQ(std::size(rows), 53u);
  // The rows are checked independently, so a failed EXPECT in one still lets the others run.
  for (const Row& row : rows) {
    // All rows fail on the same source lines, so the trace puts the class name into each message.
    SCOPED_TRACE(narrow(OdString(row.name)));
    OdRxClass* descriptor = classNamed(row.name);
    // The descriptor is dereferenced below, so this has to be an ASSERT. A missing class therefore
    // ends the test, and the rows after it go unchecked.
    ASSERT_NE(descriptor, nullptr);
    ASSERT_NE(descriptor->parentClass(), nullptr);
    // Both sides are narrowed to std::string so that a mismatch prints as readable text.
    EXPECT_EQ(narrow(descriptor->parentClass()->name()), narrow(OdString(row.parent)));
    // No row expects -1, so a classVersion that leaves its output untouched fails even for the
    // rows that expect 0.
    OdInt32 maintenance = -1;
    // This call also fills maintenance, so it must come before the next check.
    EXPECT_EQ(descriptor->classVersion(&maintenance), row.dwgVersion);
    EXPECT_EQ(maintenance, row.maintenance);
    EXPECT_EQ(descriptor->proxyFlags(), row.proxyFlags);
    EXPECT_EQ(narrow(descriptor->dxfClassName()), narrow(OdString(row.dxfName)));
    // The application name goes with the DXF name: a class without one is expected to have an
    // empty application name too.
    EXPECT_EQ(narrow(descriptor->applicationName()),
              OdString(row.dxfName).isEmpty() ? "" : "ObjectDBX Classes");
    EXPECT_EQ(descriptor->customFlags(), row.customFlags);
    // An abstract class has nothing to construct and answers null.
    const OdRxObjectPtr made = descriptor->createInstance();
    EXPECT_EQ(made.isNull(), row.made == kNothing);
    if (!made.isNull()) {
      // The object must report this very descriptor. A class that merely inherited getRxClass from
      // its parent would report the parent's and fail here.
      EXPECT_EQ(made->getRxClass(), descriptor);
    }
    // Many abstract rows share the empty DXF name, so a lookup by it could not single out one
    // class.
    if (!OdString(row.dxfName).isEmpty()) {
      // As the lookup keeps the last match, this also fails when a class with a higher id has
      // taken the same DXF name.
      EXPECT_EQ(classOfDxfName(row.dxfName), descriptor);
    }
  }
}

// Takes the module down and up again inside a running suite, so it has to leave the classes
// registered for the tests after it and for TearDownTestSuite.
TEST_F(DynBlocksRegistration, SecondRegistrationAndSecondRemovalAreRefused) {
  // s_module is static, so the lambda needs no capture.
  EXPECT_EQ(errorOf([] { s_module->initApp(); }), eExtendedError);
  // The refused call must not have undone the first registration.
  EXPECT_NE(classNamed(u"AcDbEvalGraph"), nullptr);

  // The test classes derive from the module's: they go first and come back last.
  TestAction::rxUninit();
  // TestExpr derives from OdDbEvalExpr, a class that uninitApp removes.
  TestExpr::rxUninit();
  s_module->uninitApp();
  // Removal shows in two places: the name is gone from the dictionary, and the static descriptor
  // in the next check is null.
  EXPECT_EQ(classNamed(u"AcDbEvalGraph"), nullptr);
  EXPECT_EQ(OdDbEvalGraph::classDescriptor(), nullptr);
  // With the module already down, another removal throws instead of passing silently.
  EXPECT_EQ(errorOf([] { s_module->uninitApp(); }), eNotInitializedYet);
  // Module classes first, since rxInit of a test class needs its parent's descriptor.
  s_module->initApp();
  TestExpr::rxInit();
  TestAction::rxInit();
  // A class other than the graph is looked up here, so the return isn't judged by AcDbEvalGraph
  // alone.
  EXPECT_NE(classNamed(u"AcDbBlockBasepointParameter"), nullptr);
}

} // namespace
} // namespace dynblocks_test
