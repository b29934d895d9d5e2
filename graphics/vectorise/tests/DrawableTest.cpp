// The drawable base, its overrule-aware entry points, the client view record, and the run
// time's registration of the drawing interface classes.

#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiDrawableOverrule.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/linetype/OdGiLinetypeApplier.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "geometry/values/OdGeExtents3d.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxRootClasses.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// A drawable of a class of its own, so that overrules and custom flags can be attached to it.
class ClassedDrawable : public OdTestDrawable {
public:
  // The descriptor comes from a static that the fixture fills in SetUp and clears in TearDown, so
  // a drawable of this class has a class to answer with only while a GiDrawable test is running.
  OdRxClass* getRxClass() const override { return s_class; }
  static OdRxClass* s_class;
};
OdRxClass* ClassedDrawable::s_class = nullptr;

// Logs its calls; hands on to the next entry when asked to.
class LoggingOverrule : public OdGiDrawableOverrule {
public:
  // The log is kept by reference, so it has to outlive the overrule. The name is the text that
  // each call writes to it.
  LoggingOverrule(std::vector<std::string>& log, std::string name, bool handOn)
      : m_log(log), m_name(std::move(name)), m_handOn(handOn) {}
  // The name is logged before the call is passed on, so the log lists overrules in the order they
  // are entered. Passing on means calling the base class, which goes to the next overrule or, at
  // the end, to the drawable. Returning false without that call ends the chain here.
  bool worldDraw(const OdGiDrawable* drawable, OdGiWorldDraw* worldDraw) override {
    m_log.push_back(m_name);
    return m_handOn ? OdGiDrawableOverrule::worldDraw(drawable, worldDraw) : false;
  }
  // Unlike worldDraw this ignores m_handOn and passes every call on. It then sets bit 0x100 in
  // whatever the rest of the chain returned, so a drawable's answer of 1 comes back as 0x101.
  OdUInt32 setAttributes(const OdGiDrawable* drawable, OdGiDrawableTraits* traits) override {
    m_log.push_back(m_name + ".setAttributes");
    return OdGiDrawableOverrule::setAttributes(drawable, traits) | 0x100;
  }

private:
  std::vector<std::string>& m_log;
  std::string m_name;
  bool m_handOn;
};

// Each test gets a started run time, a freshly registered class for ClassedDrawable, and three
// overrules that share one log. The class is registered anew each time, so overrules and flags
// attached to it do not carry over between tests.
class GiDrawable : public ::testing::Test {
protected:
  void SetUp() override {
    // Registration needs the parent's descriptor, so the run time must already be started;
    // m_runtime does that when the fixture is constructed, before SetUp runs. The last argument
    // holds the custom flags that BaseAnswers reads back through regenFlags.
    ClassedDrawable::s_class =
        odrxRegisterNewClass(u"LumdexTestDrawable", OdGiDrawable::classDescriptor(), nullptr, 0, 0,
                             0, OdString(), OdString(), 0x17);
  }
  void TearDown() override {
    // The switch is static rather than per class, so a test that left it on would change how the
    // next one runs.
    OdRxOverrule::setIsOverruling(false);
    // Overrules are removed while the class is still registered, because s_class is the key they
    // were added under. The list must hold just those still in the chain.
    for (OdGiDrawableOverrule* overrule : m_added)
      OdRxOverrule::removeOverrule(ClassedDrawable::s_class, OdGiDrawableOverrule::kOverruleKind,
                                   overrule);
    odrxUnregisterClass(ClassedDrawable::s_class);
    ClassedDrawable::s_class = nullptr;
  }
  // Every overrule should be added through here, so that TearDown knows to remove it. A test that
  // removes one itself must also erase it from m_added.
  void addOverrule(OdGiDrawableOverrule* overrule) {
    OdRxOverrule::addOverrule(ClassedDrawable::s_class, OdGiDrawableOverrule::kOverruleKind,
                              overrule);
    m_added.push_back(overrule);
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  OdTestStartedRuntime m_runtime;
  std::vector<OdGiDrawableOverrule*> m_added;
  // Declared ahead of the overrules that refer to it, so it is destroyed after them.
  std::vector<std::string> m_log;
  // Members, so that they outlive their removal from the chain.
  OdStaticRxObject<LoggingOverrule> m_first{m_log, "first", true};
  OdStaticRxObject<LoggingOverrule> m_second{m_log, "second", true};
  // The only one that does not pass worldDraw on.
  OdStaticRxObject<LoggingOverrule> m_stopping{m_log, "stopping", false};
};

// Both lambdas capture the caller's log by reference, so the log must live as long as the drawable
// can be called. The fixed answers, true and 1, let a test tell the drawable's own result from one
// an overrule has changed.
OdSmartPtr<ClassedDrawable> newClassedDrawable(std::vector<std::string>& log) {
  auto drawable = OdRxObjectImpl<ClassedDrawable>::createObject();
  drawable->m_worldDraw = [&log](OdGiWorldDraw*) {
    log.push_back("subWorldDraw");
    return true;
  };
  drawable->m_setAttributes = [&log](OdGiDrawableTraits*) {
    log.push_back("subSetAttributes");
    return OdUInt32(1);
  };
  return drawable;
}

TEST_F(GiDrawable, BaseAnswers) {
  std::vector<std::string> log;
  const auto drawable = newClassedDrawable(log);
  EXPECT_EQ(drawable->drawableType(), OdGiDrawable::kGeometry);
  // The box starts with recognisable corners, so the two checks after the call would show if the
  // failing getGeomExtents had written to it.
  OdGeExtents3d box(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
  EXPECT_EQ(drawable->getGeomExtents(box), eInvalidExtents);
  EXPECT_EQ(box.minPoint(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(box.maxPoint(), OdGePoint3d(4, 5, 6));
  EXPECT_EQ(drawable->viewportDrawFlags(nullptr), 0u);
  // The class was registered with custom flags 0x17.
  EXPECT_EQ(drawable->regenFlags(), 0x7u);
}

TEST_F(GiDrawable, EntryPointsConsultTheOverruleChainOnlyWhileOverruling) {
  // The fixture's log is used instead of a local one because the overrules already write to it.
  // With the drawable writing there too, a single list shows the order across both.
  std::vector<std::string>& log = m_log;
  const auto drawable = newClassedDrawable(log);
  LoggingOverrule& first = m_first;
  LoggingOverrule& second = m_second;
  LoggingOverrule& stopping = m_stopping;

  // No chain: the drawable's own operation, overruling on or off.
  for (bool on : {false, true}) {
    OdRxOverrule::setIsOverruling(on);
    log.clear();
    EXPECT_TRUE(drawable->worldDraw(nullptr));
    EXPECT_EQ(log, std::vector<std::string>{"subWorldDraw"});
  }

  // The loop above ended with overruling on, so the switch is turned off explicitly before the
  // chain is tried.
  addOverrule(&first);
  addOverrule(&second);
  OdRxOverrule::setIsOverruling(false);
  log.clear();
  drawable->worldDraw(nullptr);
  // A plain 1, without bit 0x100, shows that neither overrule touched the result.
  EXPECT_EQ(drawable->setAttributes(nullptr), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"subWorldDraw", "subSetAttributes"}));

  // On: each overrule hands on to the next, the last to the drawable.
  OdRxOverrule::setIsOverruling(true);
  log.clear();
  EXPECT_TRUE(drawable->worldDraw(nullptr));
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "subWorldDraw"}));
  log.clear();
  // The drawable gives 1, second makes it 0x101, and first sets the same bit again. The value is
  // therefore the same for one overrule or two, and it is the log that proves both ran.
  EXPECT_EQ(drawable->setAttributes(nullptr), 0x101u);
  EXPECT_EQ(log, (std::vector<std::string>{"first.setAttributes", "second.setAttributes",
                                           "subSetAttributes"}));

  // An overrule that does not hand on keeps the rest of the chain from running.
  OdRxOverrule::removeOverrule(ClassedDrawable::s_class, OdGiDrawableOverrule::kOverruleKind,
                               &first);
  // The list mirrors the chain with first at the front; once it is erased, second moves to the
  // front, which is why the same erase is repeated below. Otherwise TearDown would remove both a
  // second time.
  m_added.erase(m_added.begin());
  OdRxOverrule::removeOverrule(ClassedDrawable::s_class, OdGiDrawableOverrule::kOverruleKind,
                               &second);
  m_added.erase(m_added.begin());
  // Overrules run in the order they were added, so stopping has to go in before second to be able
  // to cut it off.
  addOverrule(&stopping);
  addOverrule(&second);
  log.clear();
  // The false is the overrule's own answer. The drawable would have returned true, and neither it
  // nor second appears in the log.
  EXPECT_FALSE(drawable->worldDraw(nullptr));
  EXPECT_EQ(log, std::vector<std::string>{"stopping"});
}

TEST_F(GiDrawable, InterfacesAnswerThroughTheirParents) {
  // The class declares no descriptor of its own, so the protocol query has to work from what it
  // inherits from OdGiWorldDraw. The two accessors that return references have nothing to refer to
  // and throw, which would fail the test if a query or default reached them.
  class WorldDraw : public OdGiWorldDraw {
  public:
    OdGiWorldGeometry& geometry() const override { throw OdError(eNotImplemented); }
    OdGiSubEntityTraits& subEntityTraits() const override { throw OdError(eNotImplemented); }
    OdGiRegenType regenType() const override { return kOdGiRegenStandardDisplay; }
    bool regenAbort() const override { return false; }
    OdGiContext* context() const override { return nullptr; }
  };
  OdStaticRxObject<WorldDraw> draw;
  const OdRxObjectPtr common = draw.queryProtocol(OdGiCommonDraw::classDescriptor());
  // The query hands back the same object, not a wrapper. The cast brings both sides to the same
  // base pointer type before comparing addresses.
  EXPECT_EQ(common.get(), static_cast<OdRxObject*>(&draw));
  // OdGiViewportDraw shares the parent OdGiCommonDraw but is a sibling, not an ancestor, so the
  // query finds nothing.
  EXPECT_TRUE(draw.queryProtocol(OdGiViewportDraw::classDescriptor()).isNull());
  // The defaults of operations later implementers need not give.
  EXPECT_EQ(draw.numberOfIsolines(), 4u);
  EXPECT_EQ(draw.deviation(0, OdGePoint3d::kOrigin), 0.0);
}

TEST_F(GiDrawable, ClientViewInfoAssignmentCountsTheColoursObject) {
  // Drawables serve here only as reference-counted objects; nothing is drawn.
  const OdRxObjectPtr colours = odTestNewDrawable();
  const OdRxObjectPtr others = odTestNewDrawable();
  OdGsClientViewInfo source;
  source.viewportId = 3;
  source.acadWindowId = -2;
  source.viewportObjectId = odTestStub(9);
  source.contextualColors = colours;
  // The highest and lowest of 32 bits are set, so a copy that lost either end would show.
  source.viewportFlags = 0x80000001u;
  OdGsClientViewInfo target;
  // The target already holds another object, so the assignment has to release that one as well as
  // take the new one. Afterwards only the local pointer refers to it, which gives the count of 1
  // checked below.
  target.contextualColors = others;
  // Read once source holds its reference but before target does, so the expected rise of 1 is
  // target's share alone.
  const OdInt32 before = colours->getReferenceCount();
  target = source;
  EXPECT_EQ(target.viewportId, 3);
  EXPECT_EQ(target.acadWindowId, -2);
  EXPECT_EQ(target.viewportObjectId, odTestStub(9));
  EXPECT_EQ(target.viewportFlags, 0x80000001u);
  EXPECT_EQ(target.contextualColors.get(), colours.get());
  EXPECT_EQ(colours->getReferenceCount(), before + 1);
  EXPECT_EQ(others->getReferenceCount(), 1);
  // Assigning the same colours again must take and release one reference, leaving the count where
  // it was.
  target = source;
  EXPECT_EQ(colours->getReferenceCount(), before + 1);
}

// The run time registers the drawing interface classes once; a second registration of any of
// them is refused.
TEST_F(GiDrawable, RunTimeRegistersTheInterfaceClasses) {
  // A creatable class must give an object from createInstance once the module is loaded; any other
  // must give null.
  struct Row {
    const char16_t* name;
    const char16_t* parent;
    bool creatable;
  };
  const Row rows[] = {
      {u"OdGiCommonDraw", u"OdRxObject", false},
      {u"OdGiWorldDraw", u"OdGiCommonDraw", false},
      {u"OdGiViewportDraw", u"OdGiCommonDraw", false},
      {u"OdGiGeometry", u"OdRxObject", false},
      {u"OdGiViewportGeometry", u"OdGiGeometry", false},
      {u"OdGiWorldGeometry", u"OdGiGeometry", false},
      {u"OdGiDrawableTraits", u"OdRxObject", false},
      {u"OdGiSubEntityTraits", u"OdGiDrawableTraits", false},
      {u"OdGiMaterialTraits", u"OdGiDrawableTraits", false},
      {u"OdGiLayerTraits", u"OdGiDrawableTraits", false},
      {u"OdGiLinetypeTraits", u"OdGiDrawableTraits", false},
      {u"OdGiTextStyleTraits", u"OdGiDrawableTraits", false},
      {u"OdGiLightTraits", u"OdGiDrawableTraits", false},
      {u"OdGiViewportTraits", u"OdGiDrawableTraits", false},
      {u"OdGiVisualStyleTraits", u"OdGiDrawableTraits", false},
      {u"OdGiStandardLightTraits", u"OdGiLightTraits", false},
      {u"OdGiPointLightTraits", u"OdGiStandardLightTraits", false},
      {u"OdGiSpotLightTraits", u"OdGiStandardLightTraits", false},
      {u"OdGiDistantLightTraits", u"OdGiStandardLightTraits", false},
      {u"OdGiPointLightTraits2", u"OdGiPointLightTraits", false},
      {u"OdGiSpotLightTraits2", u"OdGiSpotLightTraits", false},
      {u"OdGiDistantLightTraits2", u"OdGiDistantLightTraits", false},
      {u"OdGiWebLightTraits", u"OdGiPointLightTraits", false},
      {u"OdGiRenderEnvironmentTraits", u"OdGiDrawableTraits", false},
      {u"OdGiRenderSettingsTraits", u"OdGiDrawableTraits", false},
      {u"OdGiMentalRayRenderSettingsTraits", u"OdGiRenderSettingsTraits", false},
      {u"OdGiSolidBackgroundTraits", u"OdGiDrawableTraits", false},
      {u"OdGiGradientBackgroundTraits", u"OdGiDrawableTraits", false},
      {u"OdGiImageBackgroundTraits", u"OdGiDrawableTraits", false},
      {u"OdGiGroundPlaneBackgroundTraits", u"OdGiDrawableTraits", false},
      {u"OdGiSkyBackgroundTraits", u"OdGiDrawableTraits", false},
      {u"OdGiViewport", u"OdRxObject", false},
      {u"OdGsDevice", u"OdRxObject", false},
      {u"OdGsView", u"OdRxObject", false},
      {u"OdGiSelfGdiDrawable", u"OdRxObject", false},
      {u"OdFlatMemStream", u"OdStreamBuf", false},
      {u"OdGiMaterialTexture", u"OdRxObject", false},
      {u"OdGiImageTexture", u"OdGiMaterialTexture", false},
      {u"OdGiImageFileTexture", u"OdGiImageTexture", true},
      {u"OdGiProceduralTexture", u"OdGiMaterialTexture", false},
      {u"OdGiWoodTexture", u"OdGiProceduralTexture", true},
      {u"OdGiMarbleTexture", u"OdGiProceduralTexture", true},
      {u"OdGiVariant", u"OdRxObject", true},
      {u"OdGiGenericTexture", u"OdGiProceduralTexture", true},
      {u"OdGiFaceStyle", u"OdRxObject", false},
      {u"OdGiEdgeStyle", u"OdRxObject", false},
      {u"OdGiDisplayStyle", u"OdRxObject", false},
      {u"OdGiVisualStyle", u"OdRxObject", false},
      {u"OdGiToneOperatorParameters", u"OdRxObject", true},
      {u"OdEdLispEngineReactor", u"OdRxObject", false},
      {u"OdEdLispEngine", u"OdRxObject", false},
      {u"OdEdLispModule", u"OdRxModule", false},
  };
  // Guards against rows being dropped by accident; a change to the table has to change this number
  // too.
  ASSERT_EQ(std::size(rows), 52u);

  // The slots of the run time by name, to register each class a second time.
  struct Slot {
    const char16_t* name;
    void (*rxInit)();
  };
  std::vector<Slot> slots;
// The included list expands this macro once per root class. Placing u"" before the stringised name
// makes it a char16_t literal, so OdGiGeometry becomes u"OdGiGeometry". The lambda captures
// nothing, which is what lets it convert to the plain function pointer in Slot.
#define OD_RX_ROOT_SLOT(Group, ClassName, SlotName, ParentClass)                                   \
  slots.push_back({u"" #ClassName, [] { SlotName.rxInit(); }});
#include "runtime/objects/RxRootClasses.def"
  // This class registers through its own static function instead of a slot object, so its entry is
  // written by hand.
  slots.push_back({u"OdFlatMemStream", [] { OdFlatMemStream::rxInit(); }});

  // The vectorisation module gives the creatable data classes their constructors.
  OdTestGiModuleScope module;
  const OdSmartPtr<OdRxDictionary> classes = odrxGetClassDictionary();
  // Gathers creatable classes that gave no object, so the loop can finish the table before the
  // check at the end.
  std::vector<std::u16string> pending;
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.name).ansiChars());
    // The smart pointers are temporaries that end with this statement; the raw pointer depends on
    // the class staying registered for the rest of the pass.
    const OdRxClass* descriptor =
        OdRxClass::cast(classes->getByKey(OdString(row.name)).get()).get();
    // These two checks stop the test, because the lines after them dereference both pointers.
    ASSERT_NE(descriptor, nullptr);
    ASSERT_NE(descriptor->parentClass(), nullptr);
    EXPECT_EQ(descriptor->parentClass()->name(), OdString(row.parent));
    EXPECT_TRUE(descriptor->dxfClassName().isEmpty());
    EXPECT_TRUE(descriptor->applicationName().isEmpty());
    EXPECT_EQ(descriptor->customFlags(), 0u);
    // An object that is created must also report this very descriptor, so a constructor attached
    // to the wrong class would be noticed.
    const OdRxObjectPtr instance = descriptor->createInstance();
    if (!row.creatable)
      EXPECT_TRUE(instance.isNull());
    else if (instance.isNull())
      pending.push_back(row.name);
    else
      EXPECT_EQ(instance->getRxClass(), descriptor);
    // Building a string makes the comparison go by content; two literals with the same text need
    // not share an address.
    const auto slot = std::find_if(slots.begin(), slots.end(), [&row](const Slot& candidate) {
      return std::u16string(candidate.name) == row.name;
    });
    ASSERT_NE(slot, slots.end());
    // The failure line is reached only if the second registration goes through. An exception of
    // another type is not caught here and fails the test as well.
    try {
      slot->rxInit();
      ADD_FAILURE() << "registered twice";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eExtendedError);
    }
  }
  // Every creatable class makes objects.
  EXPECT_TRUE(pending.empty());
}

} // namespace

namespace {

// The vectorisation module registers the conveyor node classes while it is loaded.
TEST(GiModuleConveyorClasses, RegisteredWhileLoaded) {
  OdTestStartedRuntime runtime;
  struct Row {
    const char16_t* name;
    const char16_t* parent;
    bool creatable;
  };
  const Row rows[] = {
      {u"OdGiConveyorNode", u"OdRxObject", false},
      {u"OdGiLinetypeApplier", u"OdRxObject", true},
      {u"OdGiConveyorEmbranchment", u"OdGiConveyorNode", true},
      {u"OdGiExtAccum", u"OdGiConveyorNode", true},
      {u"OdGiLinetyper", u"OdGiConveyorNode", true},
      {u"OdGiModelToViewProc", u"OdRxObject", true},
      {u"OdGiOrthoClipper", u"OdGiConveyorNode", true},
      {u"OdGiOrthoPrismIntersector", u"OdGiConveyorNode", true},
      {u"OdGiSpatialFilter", u"OdRxObject", true},
      {u"OdGiXform", u"OdGiConveyorNode", true},
      {u"OdGiXformOptimizer", u"OdGiConveyorNode", false},
      {u"OdGiTranslationXform", u"OdGiXformOptimizer", true},
      {u"OdGiDgLinetypeTraits", u"OdGiDrawableTraits", false},
      {u"OdGiDgLinetyper", u"OdGiLinetyper", true},
      {u"OdGiLinetypeRedir", u"OdGiDgLinetyper", true},
  };
  // Fetched outside the module's block, so that it can still be searched once the module has gone.
  const OdSmartPtr<OdRxDictionary> classes = odrxGetClassDictionary();
  {
    // The block sets the module's lifetime: the classes are looked up inside it and must be gone
    // after its closing brace.
    OdTestGiModuleScope module;
    for (const Row& row : rows) {
      SCOPED_TRACE(OdString(row.name).ansiChars());
      // The smart pointer is released at the end of each pass, so no descriptor is still held from
      // here when the module unloads.
      const OdSmartPtr<OdRxClass> descriptor =
          OdRxClass::cast(classes->getByKey(OdString(row.name)).get());
      ASSERT_FALSE(descriptor.isNull());
      EXPECT_EQ(descriptor->parentClass()->name(), OdString(row.parent));
      // One comparison covers both cases: isNull must be the opposite of creatable.
      // OdGiXformOptimizer must give null even though its child OdGiTranslationXform gives an
      // object.
      EXPECT_EQ(descriptor->createInstance().isNull(), !row.creatable);
    }
    // The shared one-dot array of linetypes without dashes lives as long as the module.
    ASSERT_NE(odgiEmptyDashArray(), nullptr);
    EXPECT_EQ(odgiEmptyDashArray()->length(), 1u);
  }
  EXPECT_EQ(odgiEmptyDashArray(), nullptr);
  // The table sits outside the block so that the same names can be checked again after unloading.
  for (const Row& row : rows)
    EXPECT_FALSE(classes->hasKey(OdString(row.name))) << OdString(row.name).ansiChars();
}

} // namespace
