/*
 * Tests what a new database holds and how it reacts to handles, added objects, threading modes,
 * reactors and object locks. Tables of header rows drive the check of the defaults, and the other
 * tests go through the public database calls and then look into OdDbDatabaseImpl for the effect.
 * Each test starts with a DbImplScope, declared first so that it outlives the databases made under
 * it. Helpers that change global state, such as the system services or the thread count, put the
 * former value back in their destructors.
 */
#include "database/core/dbimpl/OdDbDatabaseImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/dbimpl/tests/DbImplTestSupport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbStub.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdStandardNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace dbimpl_test;

// System services that make numbered GUIDs.
class GuidServices : public OdTestSystemServices {
public:
  // The first call gives the GUID ending in 1 and later calls the one ending in 2, so a test can
  // tell at most two databases apart.
  OdString createGuid() override {
    ++m_made;
    return m_made == 1 ? OdString(u"{00000000-0000-0000-0000-000000000001}")
                       : OdString(u"{00000000-0000-0000-0000-000000000002}");
  }
  int m_made = 0;
};

// Installs the numbered GUIDs for its lifetime. The former services are saved in the initialiser
// list, before the body replaces them, and are restored in the destructor body, before the
// `services` member is destroyed.
struct GuidServicesScope {
  GuidServicesScope() : previous(odrxSystemServices()) { odrxSetSystemServices(&services); }
  ~GuidServicesScope() { odrxSetSystemServices(previous); }
  OdStaticRxObject<GuidServices> services;
  OdRxSystemServices* previous;
};

template <class T>
struct HeaderRow {
  const char* name;
  // A pointer to member, so one loop can read a different field of the header for each row.
  T OdDbHeaderBlock::*field;
  T expected;
};

// clang-format off
#define ROW(name, expected) {#name, &OdDbHeaderBlock::m_##name, expected}

// ROW makes both the label and the field name out of one token. The pasting is also what allows
// 3DDWFPREC: it cannot be an identifier alone, but m_3DDWFPREC can. The two LOFTANG values are
// pi/2, a right angle in radians.
const HeaderRow<double> kDoubles[] = {
    ROW(ANGBASE, 0.0),     ROW(LTSCALE, 1.0),    ROW(TEXTSIZE, 0.2),     ROW(TRACEWID, 0.05),
    ROW(CELTSCALE, 1.0),   ROW(CHAMFERA, 0.0),   ROW(CHAMFERB, 0.0),     ROW(CHAMFERC, 0.0),
    ROW(CHAMFERD, 0.0),    ROW(SKETCHINC, 0.1),  ROW(FILLETRAD, 0.5),    ROW(ELEVATION, 0.0),
    ROW(PELEVATION, 0.0),  ROW(THICKNESS, 0.0),  ROW(PDSIZE, 0.0),       ROW(PLINEWID, 0.0),
    ROW(USERR1, 0.0),      ROW(USERR2, 0.0),     ROW(USERR3, 0.0),       ROW(USERR4, 0.0),
    ROW(USERR5, 0.0),      ROW(CMLSCALE, 1.0),   ROW(PSVPSCALE, 0.0),    ROW(FACETRES, 0.5),
    ROW(MSOLESCALE, 1.0),  ROW(PSOLWIDTH, 0.25), ROW(LOFTANG1, 1.5707963267948966),
    ROW(LOFTANG2, 1.5707963267948966),           ROW(LOFTMAG1, 0.0),     ROW(LOFTMAG2, 0.0),
    ROW(LATITUDE, 37.795), ROW(LONGITUDE, -122.394),                     ROW(NORTHDIRECTION, 0.0),
    ROW(SHADOWPLANELOCATION, 0.0),               ROW(LENSLENGTH, 50.0),  ROW(CAMERAHEIGHT, 0.0),
    ROW(STEPSPERSEC, 2.0), ROW(STEPSIZE, 6.0),   ROW(3DDWFPREC, 2.0),    ROW(PSOLHEIGHT, 4.0),
};

// On/off settings, kept as OdUInt8 in the header. A row must sit in the table of its field's exact
// type, or the pointer to member will not convert.
const HeaderRow<OdUInt8> kFlags[] = {
    ROW(ANGDIR, 0),    ROW(ORTHOMODE, 0),      ROW(REGENMODE, 1),     ROW(FILLMODE, 1),
    ROW(QTEXTMODE, 0), ROW(MIRRTEXT, 1),       ROW(DISPSILH, 0),      ROW(DIMASO, 1),
    ROW(DIMSHO, 1),    ROW(LIMCHECK, 0),       ROW(SKPOLY, 0),        ROW(USRTIMER, 1),
    ROW(SPLFRAME, 0),  ROW(WORLDVIEW, 1),      ROW(TILEMODE, 1),      ROW(PLIMCHECK, 0),
    ROW(VISRETAIN, 1), ROW(PLINEGEN, 0),       ROW(PSLTSCALE, 1),     ROW(LWDISPLAY, 0),
    ROW(XEDIT, 1),     ROW(PSTYLEMODE, 1),     ROW(EXTNAMES, 1),      ROW(OLESTARTUP, 0),
    ROW(PELLIPSE, 0),  ROW(ANNOALLVISIBLE, 1), ROW(MSLTSCALE, 1),     ROW(INTERSECTIONDISPLAY, 0),
    ROW(HIDETEXT, 1),  ROW(HPINHERIT, 0),      ROW(CAMERADISPLAY, 0), ROW(REALWORLDSCALE, 1),
};

// Small settings, some of which take more values than 0 and 1, such as DRAWORDERCTL with 3.
const HeaderRow<OdInt8> kInt8s[] = {
    ROW(ANNOTATIVEDWG, 0),     ROW(DRAWORDERCTL, 3),       ROW(SOLIDHIST, 1), ROW(SHOWHIST, 1),
    ROW(LIGHTGLYPHDISPLAY, 1), ROW(TILEMODELIGHTSYNCH, 1), ROW(DWFFRAME, 2),  ROW(DGNFRAME, 2),
};

const HeaderRow<OdInt16> kInt16s[] = {
    ROW(ATTMODE, 1),        ROW(LUNITS, 2),       ROW(LUPREC, 4),          ROW(AUNITS, 0),
    ROW(AUPREC, 0),         ROW(PDMODE, 0),       ROW(SPLINETYPE, 6),      ROW(SPLINESEGS, 8),
    ROW(SURFTAB1, 6),       ROW(SURFTAB2, 6),     ROW(SURFTYPE, 6),        ROW(SURFU, 6),
    ROW(SURFV, 6),          ROW(USERI1, 0),       ROW(USERI2, 0),          ROW(USERI3, 0),
    ROW(USERI4, 0),         ROW(USERI5, 0),       ROW(SHADEDGE, 3),        ROW(SHADEDIF, 70),
    ROW(MAXACTVP, 64),      ROW(UNITMODE, 0),     ROW(TREEDEPTH, 3020),    ROW(CMLJUST, 0),
    ROW(PROXYGRAPHICS, 1),  ROW(TSTACKALIGN, 1),  ROW(TSTACKSIZE, 70),     ROW(ISOLINES, 4),
    ROW(TEXTQLTY, 50),      ROW(PUCSORTHOVIEW, 0), ROW(UCSORTHOVIEW, 0),   ROW(LAYEREVAL, 1),
    ROW(LAYERNOTIFY, 15),   ROW(LIGHTINGUNITS, 0), ROW(LIGHTSINBLOCKS, 1), ROW(DBCSTATE, 0),
    ROW(INTERSECTIONCOLOR, 257),                  ROW(HALOGAP, 0),         ROW(OBSCUREDCOLOR, 257),
    ROW(OBSCUREDLTYPE, 0),  ROW(INDEXCTL, 0),     ROW(SORTENTS, 127),      ROW(DIMASSOC, 2),
    ROW(FIELDEVAL, 31),     ROW(UPDATETHUMBNAIL, 15),                      ROW(DXEVAL, 12),
    ROW(GEOLATLONGFORMAT, 1),                     ROW(GEOMARKERVISIBILITY, 1),
    ROW(PREVIEWTYPE, 0),    ROW(EXPORTMODELSPACE, 0),                      ROW(EXPORTPAPERSPACE, 0),
    ROW(EXPORTPAGESETUP, 0), ROW(FRAME, 3),       ROW(PDFFRAME, 1),        ROW(XCLIPFRAME, 2),
    ROW(MESHTYPE, 1),       ROW(SKYSTATUS, 0),
};

// These need a signed type: CELWEIGHT and TIMEZONE start out negative.
const HeaderRow<OdInt32> kInt32s[] = {
    ROW(MEASUREMENT, 0), ROW(CELWEIGHT, -1), ROW(ENDCAPS, 0),     ROW(JOINSTYLE, 0),
    ROW(INSUNITS, 1),    ROW(CEPSNTYPE, 0),  ROW(DWGCODEPAGE, 0), ROW(LOFTPARAM, 7),
    ROW(LOFTNORMALS, 1), ROW(TIMEZONE, -8000), ROW(CSHADOW, 0),
};

// The extents begin inside out, with the minimum at 1e20 and the maximum at -1e20. The first point
// merged by min and max then replaces both: for x = 5, min(1e20, 5) and max(-1e20, 5) are both 5.
const HeaderRow<OdGePoint3d> kPoints[] = {
    ROW(INSBASE, OdGePoint3d(0, 0, 0)),
    ROW(EXTMIN, OdGePoint3d(1e20, 1e20, 1e20)),
    ROW(EXTMAX, OdGePoint3d(-1e20, -1e20, -1e20)),
    ROW(PINSBASE, OdGePoint3d(0, 0, 0)),
    ROW(PEXTMIN, OdGePoint3d(1e20, 1e20, 1e20)),
    ROW(PEXTMAX, OdGePoint3d(-1e20, -1e20, -1e20)),
    ROW(UCSORG, OdGePoint3d(0, 0, 0)),
    ROW(PUCSORG, OdGePoint3d(0, 0, 0)),
    ROW(PUCSORGTOP, OdGePoint3d(0, 0, 0)),
    ROW(PUCSORGBOTTOM, OdGePoint3d(0, 0, 0)),
    ROW(PUCSORGLEFT, OdGePoint3d(0, 0, 0)),
    ROW(PUCSORGRIGHT, OdGePoint3d(0, 0, 0)),
    ROW(PUCSORGFRONT, OdGePoint3d(0, 0, 0)),
    ROW(PUCSORGBACK, OdGePoint3d(0, 0, 0)),
    ROW(UCSORGTOP, OdGePoint3d(0, 0, 0)),
    ROW(UCSORGBOTTOM, OdGePoint3d(0, 0, 0)),
    ROW(UCSORGLEFT, OdGePoint3d(0, 0, 0)),
    ROW(UCSORGRIGHT, OdGePoint3d(0, 0, 0)),
    ROW(UCSORGFRONT, OdGePoint3d(0, 0, 0)),
    ROW(UCSORGBACK, OdGePoint3d(0, 0, 0)),
};

// Both coordinate systems start along the world axes. X cross Y gives (0,0,1), so with the zero
// origins above they coincide with the world system.
const HeaderRow<OdGeVector3d> kAxes[] = {
    ROW(UCSXDIR, OdGeVector3d(1, 0, 0)),
    ROW(UCSYDIR, OdGeVector3d(0, 1, 0)),
    ROW(PUCSXDIR, OdGeVector3d(1, 0, 0)),
    ROW(PUCSYDIR, OdGeVector3d(0, 1, 0)),
};

// The limits of model and paper space start with the same rectangle, 12 by 9 from the origin.
const HeaderRow<OdGePoint2d> kPoints2d[] = {
    ROW(LIMMIN, OdGePoint2d(0, 0)),   ROW(LIMMAX, OdGePoint2d(12, 9)),
    ROW(PLIMMIN, OdGePoint2d(0, 0)),  ROW(PLIMMAX, OdGePoint2d(12, 9)),
    ROW(HPORIGIN, OdGePoint2d(0, 0)),
};

// VERSIONGUID is a fixed text, the same for each new database, unlike the FINGERPRINTGUID tested
// in NewDatabaseState.
const HeaderRow<OdString> kStrings[] = {
    ROW(MENUNAME, OdString(u".")),
    ROW(HYPERLINKBASE, OdString()),
    ROW(STYLESHEET, OdString()),
    ROW(VERSIONGUID, OdString(u"{FAEB1C32-E019-11D5-929B-00C0DF256EC4}")),
    ROW(PROJECTNAME, OdString()),
};

// A new database refers to no style, layer or linetype yet, since the tables that would hold them
// do not exist at this point.
const HeaderRow<OdDbObjectId> kIds[] = {
    ROW(TEXTSTYLE, OdDbObjectId()),      ROW(CLAYER, OdDbObjectId()),
    ROW(CELTYPE, OdDbObjectId()),        ROW(DIMSTYLE, OdDbObjectId()),
    ROW(UCSNAME, OdDbObjectId()),        ROW(PUCSNAME, OdDbObjectId()),
    ROW(CMLSTYLE, OdDbObjectId()),       ROW(CEPSNID, OdDbObjectId()),
    ROW(PUCSBASE, OdDbObjectId()),       ROW(UCSBASE, OdDbObjectId()),
    ROW(CTABLESTYLE, OdDbObjectId()),    ROW(CMLEADERSTYLE, OdDbObjectId()),
    ROW(INTERFEREOBJVS, OdDbObjectId()), ROW(INTERFEREVPVS, OdDbObjectId()),
    ROW(DRAGVS, OdDbObjectId()),         ROW(CMATERIAL, OdDbObjectId()),
    ROW(CVIEWDETAILSTYLE, OdDbObjectId()), ROW(CVIEWSECTIONSTYLE, OdDbObjectId()),
};

#undef ROW
// clang-format on

template <class T, std::size_t N>
void checkRows(const OdDbHeaderBlock& header, const HeaderRow<T> (&rows)[N]) {
  // N is deduced from the array, so a row added to a table is checked without further changes. The
  // trace names the row, because a failure would otherwise point only at the shared line below.
  // Comparison is exact, for doubles too.
  for (const HeaderRow<T>& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(header.*row.field == row.expected);
  }
}

TEST(DatabaseImpl, NewDatabaseHasTheHeaderDefaults) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  // The header is read directly from the implementation, so the test sees the stored fields and
  // not what a getter might make of them.
  const OdDbHeaderBlock& header = OdDbDatabaseImpl::getImpl(database)->m_header;

  checkRows(header, kDoubles);
  checkRows(header, kFlags);
  checkRows(header, kInt8s);
  checkRows(header, kInt16s);
  checkRows(header, kInt32s);
  checkRows(header, kPoints);
  checkRows(header, kAxes);
  checkRows(header, kPoints2d);
  checkRows(header, kStrings);
  checkRows(header, kIds);
  EXPECT_EQ(header.m_CECOLOR.color(), 0xC0000000u);
  EXPECT_EQ(header.m_INTERFERECOLOR.color(), 0xC0000000u);
  EXPECT_EQ(header.m_REQUIREDVERSIONS, 0u);
  EXPECT_EQ(header.m_CETRANSPARENCY, 0u);
  EXPECT_TRUE(header.m_CANNOSCALE.isNull());
  // Creating a database stamps no time: the four dates stay at day 0 and 0 milliseconds.
  for (const OdJulianDateTime* date :
       {&header.m_TDUCREATE, &header.m_TDUUPDATE, &header.m_TDINDWG, &header.m_TDUSRTIMER}) {
    EXPECT_EQ(date->julianDay(), 0u);
    EXPECT_EQ(date->msecsPastMidnight(), 0u);
  }
}

TEST(DatabaseImpl, NewDatabaseState) {
  const DbImplScope scope;
  // Has to be in place before the databases are made, because each takes its fingerprint GUID
  // while it is being created.
  GuidServicesScope guids;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  const OdDbDatabasePtr second = DbImplScope::newDatabase();
  const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);

  EXPECT_EQ(impl->flags(), 2u);
  EXPECT_EQ(impl->m_version, 31);
  EXPECT_EQ(impl->m_maintenanceVersion, 8);
  // The version of the loaded file starts equal to the database's own, while the version last
  // saved as stays 0 until there has been a save.
  EXPECT_EQ(impl->m_loadedFileVersion, 31);
  EXPECT_EQ(impl->m_loadedFileMaintenance, 8);
  EXPECT_EQ(impl->m_lastSavedAsVersion, 0);
  EXPECT_EQ(impl->m_lastSavedAsMaintenance, 0);
  // The stored seed is 0, yet handseed() below reports 1 for the same empty database. Handle 0 is
  // never given out, as ObjectIdsByHandleAndAddedObjects shows by its error.
  EXPECT_EQ(OdUInt64(impl->m_handseed), 0u);
  EXPECT_EQ(impl->m_dictionaryConversionValue, -1);
  EXPECT_EQ(impl->numActiveTransactions(), 0);
  EXPECT_EQ(impl->threadingMode(), 0);
  EXPECT_FALSE(impl->holdObjects());
  EXPECT_FALSE(impl->isLoading());
  EXPECT_TRUE(impl->isUndoSuspended());
  // Undo suspension is a count and not a flag. A new database starts with one level, which must be
  // taken off before anything is recorded.
  EXPECT_EQ(impl->undoSuspension(), 1);
  EXPECT_TRUE(impl->m_pUndoFiler.isNull());
  EXPECT_EQ(impl->transactionHead(), nullptr);
  // The mutex pool has no buckets in threading mode 0; ThreadingModeSwitch shows them appear with
  // mode 1.
  EXPECT_EQ(impl->m_mutexPool.buckets().length(), 0u);
  EXPECT_FALSE(impl->m_pObjectContextManager.isNull());

  // An ASSERT, because the next line dereferences the map.
  ASSERT_NE(impl->objectMap(), nullptr);
  EXPECT_EQ(impl->objectMap()->count(), 0);
  EXPECT_EQ(OdUInt64(database->handseed()), 1u);

  // The tables, the named objects dictionary, model space and layer zero are absent at this stage,
  // so code that runs on such a database must expect null ids.
  for (const OdDbObjectId* id :
       {&impl->m_blockTableId, &impl->m_layerTableId, &impl->m_linetypeTableId,
        &impl->m_textStyleTableId, &impl->m_dimStyleTableId, &impl->m_ucsTableId,
        &impl->m_viewTableId, &impl->m_viewportTableId, &impl->m_regAppTableId,
        &impl->m_namedObjectsDictionaryId, &impl->m_modelSpaceId, &impl->m_layerZeroId,
        &impl->m_xrefBlockId})
    EXPECT_TRUE(id->isNull());

  EXPECT_EQ(impl->m_leadingDoubles[0], 412148564080.0);
  EXPECT_EQ(impl->m_leadingDoubles[1], 1.0);
  EXPECT_EQ(impl->m_leadingDoubles[2], 1.0);
  EXPECT_EQ(impl->m_leadingDoubles[3], 1.0);
  EXPECT_EQ(impl->m_leadingStrings[0], OdString(u"m"));
  EXPECT_TRUE(impl->m_leadingStrings[1].isEmpty());
  EXPECT_EQ(impl->m_securityRecord.m_algorithmId, 26625u);
  EXPECT_EQ(impl->m_securityRecord.m_keyLength, 40u);

  // Each database gets a GUID of its own from the system services.
  EXPECT_EQ(impl->m_header.m_FINGERPRINTGUID, OdString(u"{00000000-0000-0000-0000-000000000001}"));
  EXPECT_EQ(OdDbDatabaseImpl::getImpl(second)->m_header.m_FINGERPRINTGUID,
            OdString(u"{00000000-0000-0000-0000-000000000002}"));
}

TEST(DatabaseImpl, ConstructionWithoutContextManagerClassThrows254) {
  const DbImplScope scope;
  // Takes away the class of the object context manager, which each new database needs an instance
  // of.
  OdDbObjectContextManager::rxUninit();
  EXPECT_EQ(odTestCodeOf([] { DbImplScope::newDatabase(); }), eNotInitializedYet);
  // Registers the class again, both for the check that creation now succeeds and so that the scope
  // ends with the classes it started with.
  OdDbObjectContextManager::rxInit();
  EXPECT_FALSE(DbImplScope::newDatabase().isNull());
}

TEST(DatabaseImpl, ObjectIdsByHandleAndAddedObjects) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();

  // Handle 0 names no object: a plain look-up gives a null id, and asking to create it is an
  // error.
  EXPECT_TRUE(database->getObjectIdByHandle(0).isNull());
  EXPECT_EQ(odTestCodeOf([&] { database->getObjectIdByHandle(0, true); }), eInvalidInput);
  EXPECT_TRUE(database->getObjectIdByHandle(0x20).isNull());
  // With the second argument true, an unknown handle gets an id although no object exists for it
  // yet. Later look-ups return the same id.
  const OdDbObjectId made = database->getObjectIdByHandle(0x20, true);
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(OdUInt64(made.getHandle()), 0x20u);
  EXPECT_EQ(made.database(), database.get());
  EXPECT_EQ(database->getObjectIdByHandle(0x20), made);
  // The seed moves to one past the handle just used, 0x20 + 1 = 0x21, so that a later automatic
  // handle cannot collide with it.
  EXPECT_EQ(OdUInt64(database->handseed()), 0x21u);

  // Objects added without a handle take the seed and advance it by one: 0x21, then 0x22.
  const OdDbObjectId first = addStateObject(database, 1);
  EXPECT_EQ(OdUInt64(first.getHandle()), 0x21u);
  const OdDbObjectId second = addStateObject(database, 2);
  EXPECT_EQ(OdUInt64(second.getHandle()), 0x22u);
  EXPECT_TRUE(OdDbDatabaseImpl::getImpl(database)->isStateFlag(OdDbDatabaseImpl::kLinksChanged));

  // The same object serves the refused call, the successful one and the one on another database.
  // The refused call has to leave it without an id for the second to work.
  const StateObjectPtr object = StateObject::create();
  EXPECT_EQ(odTestCodeOf([&] { database->addObject(object, OdDbObjectId(), 0x21); }),
            eHandleAlreadyExists);
  EXPECT_TRUE(object->objectId().isNull());
  EXPECT_EQ(odTestCodeOf([&] { database->addObject(nullptr); }), eNullObjectPointer);
  // An explicit handle beyond the seed is accepted and pulls the seed along to 0x101. The handles
  // from 0x23 to 0xFF are skipped.
  const OdDbObjectId placed = database->addObject(object, first, 0x100);
  EXPECT_EQ(OdUInt64(placed.getHandle()), 0x100u);
  EXPECT_EQ(object->ownerId(), first);
  EXPECT_EQ(OdUInt64(database->handseed()), 0x101u);

  const OdDbDatabasePtr other = DbImplScope::newDatabase();
  // The object already belongs to the first database, and a second one must not take it over.
  EXPECT_EQ(odTestCodeOf([&] { other->addObject(object); }), eWrongDatabase);
}

TEST(DatabaseImpl, ThreadingModeSwitch) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);

  // The hold flag serves as a probe: a real change of mode clears it, so its survival shows that
  // setting the current mode returns early.
  impl->setHoldObjects(true);
  database->setThreadingMode(0);
  EXPECT_TRUE(impl->holdObjects()) << "an unchanged mode changes nothing";

  database->setThreadingMode(1);
  EXPECT_EQ(impl->threadingMode(), 1);
  EXPECT_EQ(impl->m_mutexPool.buckets().length(), 97u);
  EXPECT_FALSE(impl->holdObjects());

  // Mode 1 to 0 releases the objects that stubs kept open and clears their hold bits.
  const OdDbObjectId kept = addStateObject(database, 1);
  const OdDbObjectId plain = addStateObject(database, 2);
  OdDbStub* keptStub = kept.stub();
  // Both stubs get kNoLock, but only the first is also kept open. The switch back to mode 0 must
  // tell them apart.
  keptStub->setFlags(OdDbStub::kNoLock);
  keptStub->keepOpenForRead();
  plain.stub()->setFlags(OdDbStub::kNoLock);
  // Taken after keepOpenForRead, so it includes the reference that the stub holds. Releasing the
  // object must bring the count down by exactly one.
  const OdInt32 countKept = keptStub->object()->getReferenceCount();
  database->setThreadingMode(0);
  EXPECT_EQ(keptStub->object()->getReferenceCount(), countKept - 1);
  EXPECT_FALSE(keptStub->hasFlag(OdDbStub::kKeptOpenForRead | OdDbStub::kNoLock));
  // A stub that was not kept open is passed over, so its flag remains.
  EXPECT_TRUE(plain.stub()->hasFlag(OdDbStub::kNoLock));
  EXPECT_EQ(impl->m_mutexPool.buckets().length(), 0u);

  // Mode 2 to 0 leaves the stubs as they are.
  database->setThreadingMode(2);
  keptStub->keepOpenForRead();
  impl->setHoldObjects(true);
  database->setThreadingMode(0);
  EXPECT_TRUE(keptStub->hasFlag(OdDbStub::kKeptOpenForRead));
  EXPECT_FALSE(impl->holdObjects());
  // The switch left the object open, so the test has to give back the reference itself.
  keptStub->releaseKeptOpen();
}

TEST(DatabaseImpl, ModeOneCompletesAPendingLoadFirst) {
  const DbImplScope scope;
  // Registers the dictionary classes for this test alone. Since `classes` is declared after
  // `scope` and before `database`, the database pointer goes first, then these classes, then the
  // scope.
  struct DictionaryClasses {
    DictionaryClasses() {
      OdDbDictionary::rxInit();
      OdDbDictionaryIterator::registerClass();
    }
    ~DictionaryClasses() {
      OdDbDictionaryIterator::unregisterClass();
      OdDbDictionary::rxUninit();
    }
  } const classes;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);

  // Without a named-objects dictionary there is nothing to complete.
  database->setThreadingMode(1);
  database->setThreadingMode(0);

  const OdDbObjectId dictionaryId = database->addObject(OdDbDictionary::createObject());
  impl->m_namedObjectsDictionaryId = dictionaryId;
  OdDbObjectId marker;
  OdDbObjectId kept;
  {
    // The braces end the write access to the dictionary before the threading mode is switched and
    // the dictionary is opened again.
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(dictionaryId.openObjectOrThrow(OdDb::kForWrite));
    // The entry under kRecomposeDataKey marks a load as still pending. The second entry is there
    // to show that completing the load removes nothing else.
    marker = dictionary->setEntry(kRecomposeDataKey, StateObject::create());
    kept = dictionary->setEntry(u"KEPT", StateObject::create());
  }
  // Opens the dictionary anew on each call, so it sees the current entries and leaves nothing open
  // between the switches.
  const auto hasMarker = [&] {
    return OdDbDictionary::cast(dictionaryId.openObjectOrThrow())->hasEntryNamed(kRecomposeDataKey);
  };

  database->setThreadingMode(2);
  EXPECT_TRUE(hasMarker()) << "only mode 1 completes the load";
  // The switch goes straight from mode 2 to mode 1, without passing through 0, and still completes
  // the load.
  database->setThreadingMode(1);
  EXPECT_FALSE(hasMarker());
  // The marker must be erased as an object as well as gone from the dictionary. One entry, KEPT,
  // remains.
  EXPECT_TRUE(marker.isErased());
  EXPECT_FALSE(kept.isErased());
  EXPECT_EQ(OdDbDictionary::cast(dictionaryId.openObjectOrThrow())->numEntries(), 1u);
  EXPECT_EQ(impl->m_mutexPool.buckets().length(), 97u);
  database->setThreadingMode(0);
}

TEST(DatabaseImpl, DatabaseReactorListUnderEitherMode) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  const OdDbDatabaseReactorPtr reactor = makeCounted<OdDbDatabaseReactor>();
  // The list must behave alike with and without the mutex pool that mode 1 brings.
  for (OdInt32 mode : {0, 1}) {
    SCOPED_TRACE(mode);
    database->setThreadingMode(mode);
    database->addReactor(reactor);
    EXPECT_EQ(impl->reactors().length(), 1u);
    // One reference is the test's own and the other belongs to the list, so the list keeps its
    // reactors alive.
    EXPECT_EQ(reactor->getReferenceCount(), 2);
    database->removeReactor(reactor);
    // Removing a reactor that is no longer listed has no effect. A second release would show as a
    // count below 1.
    database->removeReactor(reactor);
    EXPECT_EQ(impl->reactors().length(), 0u);
    EXPECT_EQ(reactor->getReferenceCount(), 1);
  }
}

TEST(DatabaseImpl, ObjectMutexLockOnlyInModeOneWithThreads) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // Only the address matters: it is the key under which the pool finds a mutex.
  int key = 0;

  // Sets the global count of running threads for its lifetime, which lets the test play a threaded
  // program without starting a thread. exchange returns the former count, and the destructor puts
  // it back.
  struct ThreadCount {
    explicit ThreadCount(OdInt32 count) : previous(odThreadsCounter().exchange(count)) {}
    ~ThreadCount() { odThreadsCounter() = previous; }
    OdInt32 previous;
  };

  {
    // Without a database there is no pool to lock in, so the lock stays open.
    OdDbObjectMutexLock lock(&key, nullptr);
    EXPECT_FALSE(lock.isLocked());
  }
  // Raised before the modes are tried, so that the missing lock in modes 0 and 2 is due to the
  // mode and not to a single thread.
  const ThreadCount threads(2);
  for (OdInt32 mode : {0, 2}) {
    database->setThreadingMode(mode);
    OdDbObjectMutexLock lock(&key, database);
    EXPECT_FALSE(lock.isLocked()) << mode;
    // Unlocking a lock that was never taken must be harmless.
    lock.unlock();
  }
  database->setThreadingMode(1);
  OdDbObjectMutexLock lock(&key, database);
  EXPECT_TRUE(lock.isLocked());
  // The pool uses a bucket only while the lock is held; after the unlock the count is back to 0.
  EXPECT_EQ(impl->m_mutexPool.usedBucketCount(), 1u);
  lock.unlock();
  EXPECT_FALSE(lock.isLocked());
  EXPECT_EQ(impl->m_mutexPool.usedBucketCount(), 0u);
  // A second unlock must do nothing, just as the destructor must when it follows an explicit
  // unlock.
  lock.unlock();
}

} // namespace
