// The drawing context bound to a database: its class and raster loader registration, the queries
// it answers from the drawing and the host with and without a database (also after the database
// went), its flags, pens without a plot-style table, and the contextual colours it prepares.

#include "database/services/tests/DatabaseTestSupport.h"
#include "database/services/tests/DbEngineScope.h"

#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/objects/OdDbRasterVariables.h"
#include "graphics/vectorise/contextual/OdGiContextualColors.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobject_test;

// The scope supplies the engine and the host whose settings the tests change. Databases and
// contexts are locals of the test bodies, so they are gone before it ends.
class DbGiContext : public ::testing::Test {
protected:
  DatabaseEngineScope m_scope;
};

// The defaulted comparison lets a test check all eight answers of a context at once.
struct Answers {
  OdInt32 lineweight;
  double linetypeScale;
  bool textFill;
  OdUInt32 isolines;
  bool quickText;
  OdInt32 textQuality;
  OdInt32 fading;
  OdInt32 rasterQuality;
  bool operator==(const Answers&) const = default;
};

// The values are matched to the members of Answers by position. Several neighbours share a type,
// so a swapped pair would still compile; keep both lists in the same order.
Answers answersOf(const OdGiContextForDbDatabase& context) {
  return {context.hostSettingA(),     context.globalLinetypeScale(), context.textFillMode(),
          context.numberOfIsolines(), context.quickTextMode(),       context.databaseSettingB(),
          context.hostSettingC(),     context.lookupInDictionary()};
}

// What a context answers when no database is set: lineweight 0, scale 1, text filled, 4 isolines,
// no quick text, then 50, 50 and 1.
const Answers kWithoutDatabase{0, 1.0, true, 4, false, 50, 50, 1};

TEST_F(DbGiContext, TheClassAndItsLoaderAreRegisteredOnce) {
  OdRxClass* descriptor = OdGiContextForDbDatabase::classDescriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->name(), OdString(u"OdGiContextForDbDatabase"));
  EXPECT_EQ(descriptor->parentClass(), OdGiDefaultContext::classDescriptor());
  // Created through the class's registered name; the single reference shows that nothing else kept
  // hold of the new object.
  const OdRxObjectPtr made = odrxCreateObjectByClassName(u"OdGiContextForDbDatabase");
  EXPECT_EQ(made->getReferenceCount(), 1);
  const OdSmartPtr<OdGiContextForDbDatabase> context = OdGiContextForDbDatabase::cast(made.get());
  ASSERT_FALSE(context.isNull());
  EXPECT_FALSE(OdGiDefaultContext::cast(made.get()).isNull());

  // The loader is found on the context; without a database or raster services it loads nothing.
  const OdGiRasterImageLoaderPEPtr loader = OdGiRasterImageLoaderPE::cast(made.get());
  // Both a file name and an empty name are tried next, and each must give null without throwing.
  ASSERT_FALSE(loader.isNull());
  EXPECT_TRUE(loader->loadRasterImage(u"picture.png", nullptr, 0).isNull());
  EXPECT_TRUE(loader->loadRasterImage(OdString(), nullptr, 0).isNull());

  EXPECT_EQ(dbErrorCodeOf([] { OdGiContextForDbDatabase::rxInit(); }), eExtendedError);
  // Takes the registration away by hand, so that the following rxUninit has nothing left to remove
  // and must throw.
  oddbUnregisterDbGiContextClasses();
  EXPECT_EQ(dbErrorCodeOf([] { OdGiContextForDbDatabase::rxUninit(); }), eNotInitializedYet);
  // Put back before the fixture stops the engine, so that shut-down finds the class registered as
  // it was after the start.
  oddbRegisterDbGiContextClasses();
  EXPECT_NE(OdGiContextForDbDatabase::classDescriptor(), nullptr);
}

// One context goes through three stages: no database, a database whose settings all differ from
// the defaults, and that database destroyed.
TEST_F(DbGiContext, QueriesReadTheDrawingAndTheHostAndDefaultWithoutThem) {
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  EXPECT_EQ(answersOf(context), kWithoutDatabase);

  OdDbDatabasePtr database = m_scope.host().createDatabase(true);
  // Every value set here and on the host differs from its default, for example scale 2.5 against 1
  // and 8 isolines against 4, so an answer that was not really read would show.
  database->setLTSCALE(2.5);
  database->setISOLINES(8);
  database->setQTEXTMODE(1);
  database->setTEXTQLTY(70);
  // These three belong to the host and not to the drawing, so they outlast the database.
  m_scope.host().setLWDEFAULT(35);
  m_scope.host().setTEXTFILL(false);
  m_scope.host().setXFADECTL(-20);
  // The temporary pointer is released at the end of the statement, before the context asks for the
  // quality.
  OdDbRasterVariables::openRasterVariables(database.get(), OdDb::kForWrite, true)
      ->setImageQuality(0);
  context.setDatabase(database.get());
  EXPECT_EQ(context.database(), database.get());
  EXPECT_EQ(answersOf(context), (Answers{35, 2.5, false, 8, true, 70, -20, 0}));

  // Handles: the model space's record by its own handle; nothing for 0.
  const OdDbObjectId modelSpace = database->getModelSpaceId();
  EXPECT_EQ(context.handleToObjectId(OdUInt64(modelSpace.getHandle())), modelSpace);
  EXPECT_TRUE(context.handleToObjectId(0).isNull());
  // The same through the drawing interface, which the base context answers with null.
  const OdGiContext& giContext = context;
  EXPECT_EQ(giContext.stubByHandle(OdUInt64(modelSpace.getHandle())), modelSpace.stub());
  // Lies 1000 past the database's handle seed, so no object has this handle.
  const OdUInt64 unused = OdUInt64(database->handseed()) + 1000;
  EXPECT_EQ(giContext.stubByHandle(unused), nullptr);
  EXPECT_TRUE(database->getObjectIdByHandle(OdDbHandle(unused)).isNull()); // nothing was made
  OdStaticRxObject<OdTestGiContext> plain;
  EXPECT_EQ(plain.stubByHandle(OdUInt64(modelSpace.getHandle())), nullptr);

  // The database goes while the context still holds it: the defaults come back.
  database.release();
  // The context took no reference of its own, so the release above destroyed the database; the
  // context was told and dropped its pointer.
  EXPECT_EQ(context.database(), nullptr);
  // The host still has 35, false and -20 at this point, yet the defaults are answered: without a
  // database the host's settings are not used either.
  EXPECT_EQ(answersOf(context), kWithoutDatabase);
  m_scope.host().setLWDEFAULT(25);
  m_scope.host().setTEXTFILL(true);
  m_scope.host().setXFADECTL(50);
}

// Covers the other order of destruction, and what happens to the reactor when the database is
// replaced, set to null or set without one.
TEST_F(DbGiContext, AContextGoingFirstLeavesNoReactorBehind) {
  OdDbDatabasePtr database = m_scope.host().createDatabase(true);
  {
    OdStaticRxObject<OdGiContextForDbDatabase> context;
    context.setDatabase(database.get());
    // The call above left out the second argument, and the reactor was attached: watching is the
    // default.
    EXPECT_TRUE(context.flags() & OdGiContextForDbDatabase::kReactorAttached);
    // Another database replaces the first, which is no longer watched.
    OdDbDatabasePtr other = m_scope.host().createDatabase(true);
    context.setDatabase(other.get());
    other.release();
    // The context follows the second database now, so the end of that one clears its pointer.
    EXPECT_EQ(context.database(), nullptr);
    // Null with the reactor asked for keeps the bit and attaches nothing.
    context.setDatabase(nullptr, true);
    EXPECT_TRUE(context.flags() & OdGiContextForDbDatabase::kReactorAttached);
    // Unwatched, the context would not learn that the database went. That is harmless here because
    // the context ends with this block, before the database is released.
    context.setDatabase(database.get(), false);
    EXPECT_FALSE(context.flags() & OdGiContextForDbDatabase::kReactorAttached);
  }
  // Nothing of the contexts is told of the destruction.
  database.release();
}

TEST_F(DbGiContext, FlagsAndTheHatchDrawMode) {
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  EXPECT_EQ(context.flags(), 0u);
  context.setPlotGeneration(true);
  context.enableGsModel(true);
  context.setContextFlagE(true);
  context.setUseContextualColors(true);
  // Four setters give four bits: 0x40 + 0x10 + 0x02 + 0x01 = 0x53. The two flags checked as false
  // below were not touched.
  EXPECT_EQ(context.flags(), 0x53u);
  EXPECT_TRUE(context.isPlotGeneration() && context.isGsModelEnabled() && context.contextFlagE() &&
              context.useContextualColors());
  EXPECT_FALSE(context.contextFlagJ() || context.viewsUnlinked());
  // Modes 0 to 2 are kept as given; 3 is outside the range and falls back to 0.
  for (const auto& [mode, expected] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 0}}) {
    context.setHatchDrawMode(mode);
    EXPECT_EQ(context.hatchDrawMode(), expected) << mode;
  }
}

TEST_F(DbGiContext, WithoutAPlotStyleTablePensAndNamesGetTheDefaults) {
  OdDbDatabasePtr database = m_scope.host().createDatabase(true);
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  context.setDatabase(database.get());
  EXPECT_EQ(context.plotStyleType(), 0);
  const OdPsPlotStyleValues defaults;
  // Takes in the ends of the pen range and both values next to it, 0 and 256, which must be
  // handled like the others.
  for (OdInt32 pen : {0, 1, 7, 255, 256}) {
    OdPsPlotStyleValues data;
    // Filled with odd values first, so a call that left the structure alone would be noticed.
    data.m_lineweight = 9.0;
    data.m_screening = 3;
    context.plotStyleByColorIndex(pen, data);
    EXPECT_EQ(data.m_lineweight, defaults.m_lineweight) << pen;
    EXPECT_EQ(data.m_screening, defaults.m_screening) << pen;
  }
  OdPsPlotStyleValues named;
  named.m_fillStyle = 70;
  // The id is that of a block record and not of a plot style; the answer is still the defaults,
  // written over the 70.
  context.plotStyleById(database->getModelSpaceId().stub(), named);
  EXPECT_EQ(named.m_fillStyle, defaults.m_fillStyle);
}

TEST_F(DbGiContext, ContextualColoursFollowTheViewsKind) {
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  OdGsClientViewInfo info;
  // With contextual colours switched off, the colours pointer stays null.
  context.prepareClientViewInfo(nullptr, info);
  EXPECT_EQ(info.acadWindowId, 0);
  EXPECT_TRUE(info.contextualColors.isNull());
  context.setUseContextualColors(true);
  context.prepareClientViewInfo(nullptr, info);
  const OdGiContextualColorsImplPtr colors =
      OdGiContextualColorsImpl::cast(info.contextualColors.get());
  ASSERT_FALSE(colors.isNull());

  OdStaticRxObject<OdTestGsView> view;
  // The copy shares the colours object with info and with the pointer above, so a refresh through
  // the view can be read from that pointer.
  view.m_clientInfo = info;
  // The helper flag decides first: mode 2 in perspective gives kind 1 with it and 3 without. Mode
  // 0 gives 0 even in perspective, and mode 1 in parallel projection gives 2.
  const struct {
    OdUInt32 flags;
    OdInt32 mode;
    bool perspective;
    OdInt32 kind;
  } cases[] = {{OdGsClientViewInfo::kHelperView, 2, true, 1},
               {0, 0, true, 0},
               {0, 2, true, 3},
               {0, 1, false, 2}};
  for (const auto& c : cases) {
    // All three inputs are set in each round, so nothing is carried over from the case before.
    view.m_clientInfo.viewportFlags = c.flags;
    view.m_mode = c.mode;
    view.m_perspective = c.perspective;
    context.refreshContextualColors(&view);
    EXPECT_EQ(colors->contextType(), c.kind) << c.flags << " " << c.mode;
  }
}

} // namespace
