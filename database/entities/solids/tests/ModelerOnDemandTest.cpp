// The modeler-geometry interface: its default answers, the registration of its classes, the
// creator service found through the module table, and the wrapper that loads a real modeler.

#include "database/entities/solids/OdModelerGeometry.h"
#include "database/entities/solids/OdModelerGeometryOnDemand.h"
#include "database/entities/solids/tests/ModelerTestSupport.h"

#include "database/core/values/OdCmColor.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/surfaces/OdGePlane.h"
#include "modeler/acis/file/File.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxInit.h"
#include "runtime/system/RxModule.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <type_traits>

namespace {

using namespace modeler_test;

// The overloads of describe turn a return value into the text the table of defaults compares. The
// separate bool form keeps "false" apart from the "0" of a count, which a bool converted to
// OdUInt32 would give.
std::string describe(bool value) {
  return value ? "true" : "false";
}
// Gives the number of the code, so an operation that answers eNotImplementedYet reads "3" in the
// table.
std::string describe(OdResult value) {
  return std::to_string(int(value));
}
std::string describe(OdUInt32 value) {
  return std::to_string(value);
}
// Both words with a space between them, so a pair of zero words reads "0 0".
std::string describe(const OdModelerWordPair& value) {
  return std::to_string(value.first) + " " + std::to_string(value.second);
}

// The operation called with default-made arguments; its answer as text ("nothing" for none).
template <class R, class... A>
std::string answerOf(OdModelerGeometry* body, R (OdModelerGeometry::*operation)(A...)) {
  // R and A are deduced from the member pointer. A parameter such as OdGePlane& becomes a plain
  // OdGePlane held in the tuple, and the braces value-initialise it: pointers are null and numbers
  // zero. An operation can be listed only if its parameter types, stripped of reference and const,
  // can be made without arguments.
  std::tuple<std::remove_cvref_t<A>...> arguments{};
  // The tuple is passed as an lvalue, so the values arrive as lvalues and can bind to the
  // non-const reference parameters through which many operations hand back results.
  return std::apply(
      [&](auto&... values) -> std::string {
        // The choice has to be made at compile time, because describe cannot be called with a void
        // expression. The return type stated on the lambda turns the literal and the described
        // text into the same std::string.
        if constexpr (std::is_void_v<R>) {
          (body->*operation)(values...);
          return "nothing";
        } else {
          // A call through a member pointer still dispatches virtually, so the override of the
          // actual body answers and not the base class. For getPlane on a keeper, R is OdResult,
          // the argument is a default plane, and the answer 3 comes back as "3".
          return describe((body->*operation)(values...));
        }
      },
      arguments);
}

// ---------------------------------------------------------------------------------------------
// A modeler module for the tests: its creator reads every byte of a stream into one body, whose
// plane query answers 0 and which writes "converted" in any form.

class RealBody : public OdModelerGeometry {
public:
  // The bytes last taken in, either by in() or directly by TestCreator::readModelers. The tests
  // compare them with the source data to see that the whole stream reached the modeler.
  Bytes m_read;
  // The format word and the flag are ignored. A null stream leaves m_read as it was and still
  // counts as success.
  OdResult in(OdStreamBuf* stream, AcisFormatWord*, bool) override {
    if (stream)
      m_read = contentOf(stream);
    return eOk;
  }
  // The requested form and version are ignored, so this fixed text in an output shows that a
  // RealBody wrote it and not a wrapper copying its held bytes. The 9 is the length of "converted"
  // without its terminating zero.
  OdResult out(OdStreamBuf* stream, AcisFormatWord, bool) override {
    stream->putBytes("converted", 9);
    return eOk;
  }
  // Leaves the plane untouched; what matters is the code. The default answer is 3, so 0 tells the
  // caller that a real body was reached.
  OdResult getPlane(OdGePlane&) override { return eOk; }
};

class TestCreator : public CreatorStub {
  OD_RX_DECLARE_CLASS(TestCreator);

public:
  // Success does not promise a body: for an empty stream this override appends nothing and still
  // returns eOk, so a caller has to look at the array as well.
  OdResult readModelers(OdArray<OdModelerGeometryPtr>& modelers, OdStreamBuf* stream,
                        bool standardSave) override {
    // The base call has to stay: this override does not touch CreatorStub::s_reads itself, and the
    // tests check that counter to learn whether a modeler was used.
    CreatorStub::readModelers(modelers, stream, standardSave);
    const OdSmartPtr<RealBody> body = OdRxObjectImpl<RealBody>::createObject();
    body->m_read = contentOf(stream);
    // The body is appended after its bytes are in place, so the caller receives it complete.
    if (!body->m_read.empty())
      modelers.append(OdModelerGeometryPtr(body.get()));
    return eOk;
  }
};

OdRxObjectPtr newTestCreator() {
  return OdRxObjectImpl<TestCreator>::createObject();
}

// The C++ base is CreatorStub, but the parent named here for the runtime class is
// OdModelerGeometryCreator, the interface. The last argument is the function that makes instances.
OD_RX_DEFINE_CLASS(TestCreator, OdModelerGeometryCreator, newTestCreator)

class TestModelerModule : public OdRxModule {
public:
  // Loading the module is what makes the creator available, and unloading it takes the service
  // back. The two calls must stay paired, or a service would outlive its module.
  void initApp() override { putCreatorService<TestCreator>(); }
  void uninitApp() override { removeCreatorService<TestCreator>(); }
};

OdRxModule* createTestModule(const OdString& name) {
  return OdRxStaticModule<TestModelerModule>::createModule(name);
}

// The name is the one under which the modeler is looked up, and the fixture's destructor unloads
// the module by it. The entry of null pointers ends the table.
const OdRxStaticModuleEntry kWithModeler[] = {{u"ModelerGeometry", &createTestModule},
                                              {nullptr, nullptr}};
// Holds the same module under a different name, so a search for ModelerGeometry fails although the
// table is not empty. This stands for a program shipped without a modeler.
const OdRxStaticModuleEntry kWithoutModeler[] = {{u"GripPoints", &createTestModule},
                                                 {nullptr, nullptr}};

// The entity scope with one of the two module tables.
class ModelerOnDemand : public ::testing::Test {
protected:
  // Replaces the table for the whole process, not just for this fixture. A test may call it again
  // midway to go from no modeler to one; modules already loaded are not unloaded here.
  void useModules(const OdRxStaticModuleEntry* table) { odrxSetStaticModuleTable(table); }
  // The body of the destructor runs before the members are destroyed, so the module is unloaded
  // while the entity scope still exists.
  ~ModelerOnDemand() override {
    // Done for every test, including those that never load the module. A module left loaded would
    // give the next test a creator even with the other table.
    odrxGetDynamicLinker()->unloadModule(u"ModelerGeometry");
    odrxSetStaticModuleTable(m_previous);
    // The counter is static and outlives the fixture. Without the reset, a later test expecting 0
    // reads before its first conversion would see the count of an earlier one.
    CreatorStub::s_reads = 0;
  }

  // Filled when the fixture is constructed, before a test can call useModules, so it holds the
  // table that was in force outside the test.
  const OdRxStaticModuleEntry* m_previous = odrxStaticModuleTable();
  OdTestEntityScope scope;
};

// Every operation answers its default: "Not implemented yet" (3), false, 0, nothing or two zero
// words; the raw keeper and a wrapper without a modeler alike.
TEST_F(ModelerOnDemand, EveryOperationHasItsDefault) {
  // With a modeler in the table the wrapper would hand its calls on, and getPlane, for one, would
  // answer 0 in place of its default.
  useModules(kWithoutModeler);
  const OdModelerGeometryPtr wrapper = rawBody(sabBytes(700));
  const OdModelerGeometryPtr keeper = OdRxObjectImpl<OdDummyModelerGeometry>::createObject();
  // The loop uses raw pointers; the two smart pointers above own the bodies and outlive it.
  for (OdModelerGeometry* body : {wrapper.get(), keeper.get()}) {
    // The rows are filled in order on one and the same body, so each operation also runs after all
    // those listed before it, clearBody included. The drawing calls worldDraw and drawSilhouettes
    // are the two whose default is "true".
    struct Row {
      const char* operation;
      // An owned string, because answerOf returns a temporary; the other two fields point at
      // literals.
      std::string answer;
      const char* expected;
    };
    // clang-format off
    const Row rows[] = {
      {"setFacetResolution", answerOf(body, &OdModelerGeometry::setFacetResolution), "false"},
      {"worldDraw", answerOf(body, &OdModelerGeometry::worldDraw), "true"},
      {"drawSilhouettes", answerOf(body, &OdModelerGeometry::drawSilhouettes), "true"},
      {"explode", answerOf(body, &OdModelerGeometry::explode), "false"},
      {"getTransformation", answerOf(body, &OdModelerGeometry::getTransformation), "false"},
      {"transformBy", answerOf(body, &OdModelerGeometry::transformBy), "nothing"},
      {"createBox", answerOf(body, &OdModelerGeometry::createBox), "nothing"},
      {"createFrustum", answerOf(body, &OdModelerGeometry::createFrustum), "nothing"},
      {"createSphere", answerOf(body, &OdModelerGeometry::createSphere), "nothing"},
      {"createTorus", answerOf(body, &OdModelerGeometry::createTorus), "nothing"},
      {"createWedge", answerOf(body, &OdModelerGeometry::createWedge), "nothing"},
      {"modelerOperationA", answerOf(body, &OdModelerGeometry::modelerOperationA), "3"},
      {"modelerOperationB", answerOf(body, &OdModelerGeometry::modelerOperationB), "3"},
      {"clearColorAttributes", answerOf(body, &OdModelerGeometry::clearColorAttributes), "nothing"},
      {"clearMaterialAttributes", answerOf(body, &OdModelerGeometry::clearMaterialAttributes), "nothing"},
      {"clearMaterialMapperAttributes", answerOf(body, &OdModelerGeometry::clearMaterialMapperAttributes), "nothing"},
      {"hasTrueColorAttributes", answerOf(body, &OdModelerGeometry::hasTrueColorAttributes), "false"},
      {"getPlane", answerOf(body, &OdModelerGeometry::getPlane), "3"},
      {"setMmPerUnit", answerOf(body, &OdModelerGeometry::setMmPerUnit), "false"},
      {"getMmPerUnit", answerOf(body, &OdModelerGeometry::getMmPerUnit), "false"},
      {"bodyKind", answerOf(body, &OdModelerGeometry::bodyKind), "0"},
      {"modelerOperationC", answerOf(body, &OdModelerGeometry::modelerOperationC), "3"},
      {"modelerOperationD", answerOf(body, &OdModelerGeometry::modelerOperationD), "3"},
      {"regionOperationA", answerOf(body, &OdModelerGeometry::regionOperationA), "3"},
      {"getPerimeter", answerOf(body, &OdModelerGeometry::getPerimeter), "3"},
      {"regionOperationB", answerOf(body, &OdModelerGeometry::regionOperationB), "3"},
      {"clearBody", answerOf(body, &OdModelerGeometry::clearBody), "3"},
      {"modelerOperationE", answerOf(body, &OdModelerGeometry::modelerOperationE), "3"},
      {"modelerOperationF", answerOf(body, &OdModelerGeometry::modelerOperationF), "3"},
      {"solidOperationA", answerOf(body, &OdModelerGeometry::solidOperationA), "3"},
      {"solidOperationB", answerOf(body, &OdModelerGeometry::solidOperationB), "3"},
      {"solidOperationC", answerOf(body, &OdModelerGeometry::solidOperationC), "3"},
      {"solidOperationD", answerOf(body, &OdModelerGeometry::solidOperationD), "3"},
      {"solidOperationE", answerOf(body, &OdModelerGeometry::solidOperationE), "3"},
      {"solidOperationF", answerOf(body, &OdModelerGeometry::solidOperationF), "3"},
      {"solidOperationG", answerOf(body, &OdModelerGeometry::solidOperationG), "3"},
      {"solidOperationH", answerOf(body, &OdModelerGeometry::solidOperationH), "3"},
      {"modelerOperationG", answerOf(body, &OdModelerGeometry::modelerOperationG), "3"},
      {"modelerOperationH", answerOf(body, &OdModelerGeometry::modelerOperationH), "3"},
      {"solidOperationI", answerOf(body, &OdModelerGeometry::solidOperationI), "3"},
      {"modelerOperationI", answerOf(body, &OdModelerGeometry::modelerOperationI), "3"},
      {"modelerOperationJ", answerOf(body, &OdModelerGeometry::modelerOperationJ), "3"},
      {"reservedOperationA", answerOf(body, &OdModelerGeometry::reservedOperationA), "3"},
      {"reservedOperationB", answerOf(body, &OdModelerGeometry::reservedOperationB), "3"},
      {"reservedOperationC", answerOf(body, &OdModelerGeometry::reservedOperationC), "3"},
      {"reservedOperationD", answerOf(body, &OdModelerGeometry::reservedOperationD), "3"},
      {"reservedOperationE", answerOf(body, &OdModelerGeometry::reservedOperationE), "3"},
      {"reservedOperationF", answerOf(body, &OdModelerGeometry::reservedOperationF), "3"},
      {"modelerOperationK", answerOf(body, &OdModelerGeometry::modelerOperationK), "3"},
      {"surfaceOperationA", answerOf(body, &OdModelerGeometry::surfaceOperationA), "3"},
      {"surfaceOperationB", answerOf(body, &OdModelerGeometry::surfaceOperationB), "3"},
      {"regionOperationC", answerOf(body, &OdModelerGeometry::regionOperationC), "3"},
      {"regionOperationD", answerOf(body, &OdModelerGeometry::regionOperationD), "3"},
      {"createSubentityEntity", answerOf(body, &OdModelerGeometry::createSubentityEntity), "3"},
      {"modelerOperationL", answerOf(body, &OdModelerGeometry::modelerOperationL), "3"},
      {"modelerOperationM", answerOf(body, &OdModelerGeometry::modelerOperationM), "3"},
      {"modelerOperationN", answerOf(body, &OdModelerGeometry::modelerOperationN), "3"},
      {"modelerOperationO", answerOf(body, &OdModelerGeometry::modelerOperationO), "3"},
      {"modelerOperationP", answerOf(body, &OdModelerGeometry::modelerOperationP), "3"},
      {"getSubentPathsAtGsMarker", answerOf(body, &OdModelerGeometry::getSubentPathsAtGsMarker), "3"},
      {"getGsMarkersAtSubentPath", answerOf(body, &OdModelerGeometry::getGsMarkersAtSubentPath), "3"},
      {"modelerQueryA", answerOf(body, &OdModelerGeometry::modelerQueryA), "0 0"},
      {"modelerQueryB", answerOf(body, &OdModelerGeometry::modelerQueryB), "0"},
      {"getEdgeCurves", answerOf(body, &OdModelerGeometry::getEdgeCurves), "false"},
      {"reservedOperationG", answerOf(body, &OdModelerGeometry::reservedOperationG), "3"},
      {"reservedQueryA", answerOf(body, &OdModelerGeometry::reservedQueryA), "0"},
      {"setSubentColor", answerOf(body, &OdModelerGeometry::setSubentColor), "3"},
      {"getSubentColor", answerOf(body, &OdModelerGeometry::getSubentColor), "3"},
      {"setSubentMaterial", answerOf(body, &OdModelerGeometry::setSubentMaterial), "3"},
      {"getSubentMaterial", answerOf(body, &OdModelerGeometry::getSubentMaterial), "3"},
      {"setSubentMaterialMapper", answerOf(body, &OdModelerGeometry::setSubentMaterialMapper), "3"},
      {"getSubentMaterialMapper", answerOf(body, &OdModelerGeometry::getSubentMaterialMapper), "3"},
      {"modelerOperationQ", answerOf(body, &OdModelerGeometry::modelerOperationQ), "3"},
      {"modelerOperationR", answerOf(body, &OdModelerGeometry::modelerOperationR), "3"},
      {"modelerOperationS", answerOf(body, &OdModelerGeometry::modelerOperationS), "3"},
      {"modelerOperationT", answerOf(body, &OdModelerGeometry::modelerOperationT), "3"},
      {"surfaceOperationC", answerOf(body, &OdModelerGeometry::surfaceOperationC), "3"},
      {"surfaceOperationD", answerOf(body, &OdModelerGeometry::surfaceOperationD), "3"},
      {"modelerOperationU", answerOf(body, &OdModelerGeometry::modelerOperationU), "3"},
      {"modelerOperationV", answerOf(body, &OdModelerGeometry::modelerOperationV), "3"},
      {"setFacesDoubleSided", answerOf(body, &OdModelerGeometry::setFacesDoubleSided), "3"},
      {"surfaceOperationE", answerOf(body, &OdModelerGeometry::surfaceOperationE), "3"},
      {"getNurbSurfaceData", answerOf(body, &OdModelerGeometry::getNurbSurfaceData), "3"},
      {"nurbSurfaceOperationA", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationA), "3"},
      {"nurbSurfaceQueryA", answerOf(body, &OdModelerGeometry::nurbSurfaceQueryA), "3"},
      {"nurbSurfaceQueryB", answerOf(body, &OdModelerGeometry::nurbSurfaceQueryB), "3"},
      {"nurbSurfaceQueryC", answerOf(body, &OdModelerGeometry::nurbSurfaceQueryC), "3"},
      {"nurbSurfaceQueryD", answerOf(body, &OdModelerGeometry::nurbSurfaceQueryD), "3"},
      {"getUKnots", answerOf(body, &OdModelerGeometry::getUKnots), "3"},
      {"getVKnots", answerOf(body, &OdModelerGeometry::getVKnots), "3"},
      {"nurbSurfaceQueryE", answerOf(body, &OdModelerGeometry::nurbSurfaceQueryE), "3"},
      {"nurbSurfaceQueryF", answerOf(body, &OdModelerGeometry::nurbSurfaceQueryF), "3"},
      {"nurbSurfaceQueryG", answerOf(body, &OdModelerGeometry::nurbSurfaceQueryG), "3"},
      {"nurbSurfaceQueryH", answerOf(body, &OdModelerGeometry::nurbSurfaceQueryH), "3"},
      {"isPeriodicInU", answerOf(body, &OdModelerGeometry::isPeriodicInU), "3"},
      {"isPeriodicInV", answerOf(body, &OdModelerGeometry::isPeriodicInV), "3"},
      {"getPeriodInU", answerOf(body, &OdModelerGeometry::getPeriodInU), "3"},
      {"getPeriodInV", answerOf(body, &OdModelerGeometry::getPeriodInV), "3"},
      {"nurbSurfaceOperationB", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationB), "3"},
      {"nurbSurfaceOperationC", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationC), "3"},
      {"nurbSurfaceOperationD", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationD), "3"},
      {"nurbSurfaceOperationE", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationE), "3"},
      {"nurbSurfaceQueryI", answerOf(body, &OdModelerGeometry::nurbSurfaceQueryI), "3"},
      {"nurbSurfaceOperationF", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationF), "3"},
      {"nurbSurfaceOperationG", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationG), "3"},
      {"nurbSurfaceOperationH", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationH), "3"},
      {"nurbSurfaceOperationI", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationI), "3"},
      {"nurbSurfaceOperationJ", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationJ), "3"},
      {"nurbSurfaceOperationK", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationK), "3"},
      {"nurbSurfaceOperationL", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationL), "3"},
      {"nurbSurfaceOperationM", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationM), "3"},
      {"nurbSurfaceOperationN", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationN), "3"},
      {"nurbSurfaceOperationO", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationO), "3"},
      {"nurbSurfaceOperationP", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationP), "3"},
      {"nurbSurfaceOperationQ", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationQ), "3"},
      {"nurbSurfaceOperationR", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationR), "3"},
      {"nurbSurfaceOperationS", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationS), "3"},
      {"nurbSurfaceOperationT", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationT), "3"},
      {"getControlPoints", answerOf(body, &OdModelerGeometry::getControlPoints), "3"},
      {"nurbSurfaceOperationU", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationU), "3"},
      {"getControlPointAt", answerOf(body, &OdModelerGeometry::getControlPointAt), "3"},
      {"nurbSurfaceOperationV", answerOf(body, &OdModelerGeometry::nurbSurfaceOperationV), "3"},
      {"setBodyColor", answerOf(body, &OdModelerGeometry::setBodyColor), "3"},
      {"setBodyMaterial", answerOf(body, &OdModelerGeometry::setBodyMaterial), "3"},
      {"setBodyMaterialMapper", answerOf(body, &OdModelerGeometry::setBodyMaterialMapper), "3"},
      {"modelerOperationW", answerOf(body, &OdModelerGeometry::modelerOperationW), "3"},
    };
    // clang-format on
    for (const Row& row : rows) {
      // A mismatch does not stop the loop, so one run reports every operation that differs, each
      // under its name.
      EXPECT_EQ(row.answer, row.expected) << row.operation;
    }
  }
  // Called through the keeper's own class, so it is checked apart from the table, whose member
  // pointers belong to OdModelerGeometry.
  EXPECT_EQ(OdDummyModelerGeometry::cast(keeper.get())->dummyOperationA(0, OdRxObjectPtr()),
            eNotImplementedYet);
  // Without a modeler the wrapper stays and writes what it holds.
  EXPECT_EQ(outOf(wrapper.get(), 0), sabBytes(700));
}

// Registering twice is 312, unregistering an absent class 254; the keepers' parent is the
// interface, the interfaces have no constructor.
TEST_F(ModelerOnDemand, Registration) {
  // Turns a thrown OdError into its code and a normal return into eOk. Exceptions of other types
  // pass through and fail the test. Both returns must have the same type, since the lambda's
  // return type is deduced.
  const auto codeOf = [](void (*action)()) {
    try {
      action();
    } catch (const OdError& error) {
      return error.code();
    }
    return eOk;
  };
  // The classes are already registered when the test starts, so this single call is the second
  // registration.
  EXPECT_EQ(codeOf(&oddbRegisterModelerGeometryClasses), eExtendedError);
  for (OdRxClass* keeper :
       {OdDummyModelerGeometry::classDescriptor(), OdModelerGeometryOnDemand::classDescriptor()})
    EXPECT_EQ(keeper->parentClass(), OdModelerGeometry::classDescriptor());
  for (OdRxClass* interface :
       {OdModelerGeometry::classDescriptor(), OdModelerGeometryCreator::classDescriptor(),
        OdModelerTools::classDescriptor()})
    EXPECT_TRUE(interface->createInstance().isNull());
  EXPECT_EQ(OdModelerGeometryOnDemand::classDescriptor()->name(),
            OdString(u"OdModelerGeometryOnDemand"));
  // Called without codeOf: this first removal has to succeed, and an exception would fail the
  // test. The next call then finds the classes absent.
  oddbUnregisterModelerGeometryClasses();
  EXPECT_EQ(codeOf(&oddbUnregisterModelerGeometryClasses), eNotInitializedYet);
  // A body slot stays empty without the wrapper's class.
  EXPECT_TRUE(OdModelerGeometryOnDemand::classDescriptor() == nullptr);
  // Leaves the classes registered, as the test found them. The checks above are EXPECT and not
  // ASSERT, so a failed one does not return early and skip this line.
  oddbRegisterModelerGeometryClasses();
}

// With the module in the table, the first operation beyond the held bytes loads it: the real
// geometry reads the bytes and takes the wrapper's place in the owner's slot.
TEST_F(ModelerOnDemand, RealModelerTakesTheOwnersSlot) {
  useModules(kWithModeler);
  // The wrapper is given the address of the very slot that will hold it, so that it can later put
  // the real geometry there. The slot must therefore stay at this address while the wrapper is in
  // use.
  OdModelerGeometryPtr slot = OdModelerGeometryOnDemand::createForOwner(&slot);
  const Bytes sat = bytesOf(satText(700));
  slot->in(streamOf(sat).get(), nullptr, true);
  // Reading and writing the same form and version needs no modeler.
  EXPECT_EQ(outOf(slot.get(), kAcisSat | 700), sat);
  // Shows that the output above came from the held bytes: the form and version asked for, SAT and
  // 700, equal those of the input.
  EXPECT_EQ(CreatorStub::s_reads, 0);
  OdGePlane plane;
  // The wrapper is replaced in the slot during this call. The answer 0 must come from RealBody, as
  // a wrapper left alone would answer 3.
  EXPECT_EQ(slot->getPlane(plane), eOk);
  ASSERT_EQ(CreatorStub::s_reads, 1);
  // The pointer is taken from the slot after the call; one fetched earlier would have been the
  // wrapper.
  const RealBody* real = dynamic_cast<RealBody*>(slot.get());
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->m_read, sat);

  // Another form or version converts through the modeler.
  const OdModelerGeometryPtr raw = rawBody(sat);
  // The version stays 700 and only the form changes from SAT to SAB, which is enough to need the
  // modeler.
  EXPECT_EQ(outOf(raw.get(), kAcisSab | 700), bytesOf("converted"));
}

// Without a modeler the held SAB of a body still goes out as SAT (the form of a DXF file) through
// the ACIS file, and reads back to the same records.
TEST_F(ModelerOnDemand, WithoutAModelerAnotherFormConvertsThroughTheAcisFile) {
  useModules(kWithoutModeler);
  ACIS::File box;
  box.createBox(1.0, 2.0, 3.0);
  // An empty stream serves as the memory the box is written to.
  const OdStreamBufPtr sab = streamOf(Bytes());
  ASSERT_TRUE(box.write(sab.get(), ACIS::File::kSabWord | 21800, true));
  // Writing leaves the position at the end of the data, so the stream must go back to the start
  // before the slot reads it.
  sab->rewind();
  OdModelerGeometryPtr slot = OdModelerGeometryOnDemand::createForOwner(&slot);
  ASSERT_EQ(slot->in(sab.get(), nullptr, true), eOk);
  // Both parts of the word differ from the held data: SAB becomes SAT and version 21800 becomes
  // 21200.
  const Bytes text = outOf(slot.get(), kAcisSat | 21200);
  // Stops the test on a short output, since the next check takes six characters from the start
  // without testing the length.
  ASSERT_GT(text.size(), 15u);
  // SAT text opens with its version number, so the digits and the blank show that the requested
  // version was written and not the 21800 of the source.
  EXPECT_EQ(std::string(text.begin(), text.begin() + 6), "21200 ");
  ACIS::File back;
  ASSERT_TRUE(back.read(streamOf(text).get(), nullptr, true, true));
  // Equal counts show that no record was lost or added on the way through SAB and SAT; the check
  // below adds that a body is among them.
  EXPECT_EQ(back.entityCount(), box.entityCount());
  EXPECT_NE(back.firstBody(), nullptr);
}

// SAB data without its end marker goes to the modeler, which reads the stream again; without a
// modeler it is 83.
TEST_F(ModelerOnDemand, UnterminatedDataGoesToTheModeler) {
  Bytes cut = sabBytes(700);
  // Dropping the last three bytes leaves the end marker incomplete while the start of the data
  // stays readable.
  cut.resize(cut.size() - 3);
  useModules(kWithoutModeler);
  OdModelerGeometryPtr slot = OdModelerGeometryOnDemand::createForOwner(&slot);
  try {
    slot->in(streamOf(cut).get(), nullptr, true);
    // Reached only when in() returns normally, so a missing exception counts as a failure too.
    ADD_FAILURE() << "read without a marker";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eObjectImproperlyRead);
  }
  useModules(kWithModeler);
  // A fresh slot is used after the table changes, so nothing left by the failed read can affect
  // the result.
  OdModelerGeometryPtr other = OdModelerGeometryOnDemand::createForOwner(&other);
  EXPECT_EQ(other->in(streamOf(cut).get(), nullptr, true), eOk);
  // Here the replacement happens inside in() itself, with no later operation needed to set it off.
  const RealBody* real = dynamic_cast<RealBody*>(other.get());
  ASSERT_NE(real, nullptr);
  // The wrapper had already read from the stream before it found the marker missing. Equality with
  // all of cut shows that the modeler got the data from its first byte and not from where the
  // wrapper stopped.
  EXPECT_EQ(real->m_read, cut);
}

// Attach keeps its values while no creator is registered; detach empties the list; without the
// tools service the queries answer false.
TEST_F(ModelerOnDemand, ToolsHooksKeepAPendingList) {
  useModules(kWithoutModeler);
  // The pending list is shared beyond a single test, so it is emptied first; otherwise the count
  // of 2 below could include older values.
  modelerToolsDetach(0, nullptr);
  const OdUInt32 threads[] = {7, 8};
  EXPECT_TRUE(oddbModelerGlobalHookOn(2, threads));
  EXPECT_EQ(modelerToolsPending().length(), 2u);
  EXPECT_FALSE(modelerToolsQueryA());
  EXPECT_FALSE(modelerToolsQueryB());
  // The answer is false although the call has an effect: the pending list is emptied, as the next
  // check shows.
  EXPECT_FALSE(oddbModelerGlobalHookOff(2, threads));
  EXPECT_TRUE(modelerToolsPending().isEmpty());
  // With a creator but no tools service attach has nowhere to go.
  useModules(kWithModeler);
  // Asking for the creator loads the module from the new table, and its initApp registers the
  // service. The test stops here if that fails, because the checks below depend on a creator being
  // present.
  ASSERT_NE(getModelerGeometryCreator(), nullptr);
  EXPECT_FALSE(modelerToolsAttach(2, threads));
  // Values are kept for later only while there is no creator. Once there is one, a failed attach
  // leaves nothing pending.
  EXPECT_TRUE(modelerToolsPending().isEmpty());
}

} // namespace
