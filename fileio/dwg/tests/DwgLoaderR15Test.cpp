#include "fileio/dwg/OdDwgFileLoader.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

namespace {

using namespace dwg_test;

// A loader of release 23 on the bytes, bound to an empty database of the host.
struct LoaderOnBytes {
  LoaderOnBytes(FileIoEngineScope& scope, const std::vector<OdUInt8>& bytes)
      : database(scope.host().createDatabase(false)), loader(OdDwgFileLoader::createObject()) {
    loader->setStream(memoryStream(bytes));
    loader->setDwgVersion(OdDb::kAC1015, 0);
    loader->OdDbFilerController::startDbLoading(database.get(), nullptr);
  }
  ~LoaderOnBytes() { OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release(); }

  OdDbDatabasePtr database;
  OdDwgFileLoaderPtr loader;
};

// The R13/R14 reader uses up the round-trip records of its release: their ids open to nothing,
// erased, and count as consumed; an object that went without being erased counts as lost.
TEST(DwgInfo, UsedUpRecordsAreConsumedOthersLost) {
  FileIoEngineScope scope;
  const OdDwgInfo info =
      oddbCollectDwgInfo(corpusStream("libredwg/example_r14.dwg").get(), &scope.host());
  // The drawing properties' xrecord among them, the round-trip xrecords of a dimension style, of a
  // multileader, of a 3D solid's history link and of the visual styles, and the xrecords of the
  // materials and the light's photometric xrecord, each with its extension dictionary (the
  // viewport table keeps its own, which may have been there before the round-trip record).
  EXPECT_EQ(info.consumedObjects, 180u);
  EXPECT_EQ(info.lostObjects, 0u);

  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_r14.dwg"), false, false);
  OdDbObjectId lost;
  for (const OdDbObjectId& id : allIds(database.get())) {
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (!OdDbXrecord::cast(object).isNull()) {
      lost = id;
      break;
    }
  }
  ASSERT_FALSE(lost.isNull());
  OdDwgInfo before;
  oddbCountObjectsPerClass(database.get(), before);
  EXPECT_GE(before.consumedObjects, 88u);
  lost.stub()->setObject(nullptr); // gone without being erased
  OdDwgInfo after;
  oddbCountObjectsPerClass(database.get(), after);
  EXPECT_EQ(after.consumedObjects, before.consumedObjects);
  EXPECT_EQ(after.lostObjects, 1u);
}

// An object that nothing the load reaches refers to (the sun that a later program keeps in an R13
// file for the current viewport, which R13 records do not name) is read before the file is let
// go, by a complete load and by a partial one that finishes: none is lost. The record that owns
// the sun takes it as its own, so that a save writes it.
TEST(DwgInfo, ObjectsNothingReachesAreRead) {
  FileIoEngineScope scope;
  for (const bool partial : {false, true}) {
    SCOPED_TRACE(partial);
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream("libredwg/example_r13.dwg"), false, partial);
    if (partial)
      database->finishLoading();
    OdDwgInfo info;
    oddbCountObjectsPerClass(database.get(), info);
    EXPECT_EQ(info.lostObjects, 0u);
    EXPECT_EQ(info.objectsPerClass["AcDbSun"], 1u);
    const OdDbObjectId sun = database->getObjectIdByHandle(OdDbHandle(0x761));
    const OdDbObjectPtr sunObject = sun.openObjectOrNull();
    ASSERT_FALSE(sunObject.isNull());
    const OdDbAbstractViewTableRecordPtr active =
        OdDbAbstractViewTableRecord::cast(sunObject->ownerId().openObjectOrNull());
    ASSERT_FALSE(active.isNull());
    EXPECT_EQ(active->sunId(), sun);
  }
  const OdDwgInfo info =
      oddbCollectDwgInfo(corpusStream("libredwg/example_r13.dwg").get(), &scope.host());
  EXPECT_EQ(info.lostObjects, 0u);
}

// A record whose reference area keeps a whole byte the object did not read warns (the trace of a
// reader that forgets a null reference); less than a byte is padding.
TEST(DwgLoaderR15, OneSpareByteOfReferencesWarns) {
  FileIoEngineScope scope;
  const LoaderOnBytes on(scope, {});
  Record record;
  OdDbObjectId id;
  {
    const OdDbXrecordPtr xrecord = OdDbXrecord::createObject();
    id = on.database->addObject(xrecord.get());
    record = writeRecord<OdDwgFileSplitStream>(xrecord.get(), on.loader.get(), true, 79);
  }
  record.data.append(0);
  record.data.append(0);
  // Read through the loader with the reference area ending `spare` bits after what the object
  // reads (-1: where the record's bytes end); the warnings of that read.
  OdUInt32 referencesEnd = 0;
  const auto read = [&](int spare) {
    scope.host().m_warnings.clear();
    const OdSmartPtr<OdDwgFileSplitStream> in =
        OdRxObjectImpl<OdDwgFileSplitStream>::createObject();
    in->setSplitHandles(true);
    in->openBuffer(&record.data, on.loader.get());
    if (spare >= 0)
      in->handleStream()->setEndBit(referencesEnd + OdUInt32(spare));
    OdDbObjectPtr object;
    EXPECT_EQ(on.loader->loadObjectFromStream(in.get(), object), eOk);
    EXPECT_EQ(id.stub()->object(), object.get());
    referencesEnd = in->handleStream()->bitPosition();
    return scope.host().m_warnings;
  };
  read(-1);
  ASSERT_GT(referencesEnd, 0u);
  EXPECT_TRUE(read(0).empty());
  EXPECT_TRUE(read(7).empty());
  EXPECT_EQ(read(8), std::vector<OdResult>{eObjectImproperlyRead});
}

TEST(DwgLoaderR15, ModularNumbers) {
  FileIoEngineScope scope;
  struct Case {
    std::vector<OdUInt8> bytes;
    OdInt64 value; // signed reading where `isSigned`
    bool isSigned;
    OdResult error;
  };
  const std::vector<OdUInt8> tenBytes = {0x81, 0x80, 0x80, 0x80, 0x80,
                                         0x80, 0x80, 0x80, 0x80, 0x01};
  std::vector<OdUInt8> elevenBytes(10, 0x80);
  elevenBytes.push_back(0x01);
  // clang-format off
  const Case cases[] = {
      {{0x05}, 5, false, eOk},
      {{0xE9, 0x02}, 0x169, false, eOk},
      {tenBytes, OdInt64(1) | (OdInt64(1) << 63), false, eOk},
      {elevenBytes, 0, false, eDwgFileNeedsRecovery},
      {{0x41}, -1, true, eOk},
      {{0x81, 0x40}, -1, true, eOk},
      {{0x85, 0x01}, 0x85, true, eOk},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 0, true, eDwgFileNeedsRecovery},
  };
  // clang-format on
  for (const Case& c : cases) {
    LoaderOnBytes f(scope, c.bytes);
    OdInt64 value = 0;
    const OdResult code = errorCodeOf([&] {
      if (c.isSigned) {
        OdInt32 read = 0;
        f.loader->readSignedModularChar(read);
        value = read;
      } else {
        OdUInt64 read = 0;
        f.loader->readModularChar(read);
        value = static_cast<OdInt64>(read);
      }
    });
    EXPECT_EQ(code, c.error);
    if (code == eOk) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(DwgLoaderR15, BatchSizeOfAMultiThreadedLoad) {
  EXPECT_EQ(OdDwgFileLoader::batchSizeFor(50, 4), 12);
  EXPECT_EQ(OdDwgFileLoader::batchSizeFor(50, 1000), 1);
  EXPECT_EQ(OdDwgFileLoader::batchSizeFor(300000, 2), 100);
  EXPECT_EQ(OdDwgFileLoader::batchSizeFor(0, 0), 1);
}

TEST(DwgLoaderR15, ObjectBuffersKeepOnlySmallBuffers) {
  OdDwgFileLoader::ObjectBuffers buffers;
  OdBinaryData& outer = buffers.take();
  OdBinaryData& nested = buffers.take();
  EXPECT_NE(&outer, &nested);
  outer.resize(OdDwgFileLoader::ObjectBuffers::kKeptBytes);
  nested.resize(OdDwgFileLoader::ObjectBuffers::kKeptBytes + 1);
  buffers.giveBack();
  EXPECT_EQ(nested.physicalLength(), 0u); // grown for a large record: let go
  buffers.giveBack();
  EXPECT_EQ(&buffers.take(), &outer); // the same buffer again, its capacity kept
  EXPECT_GE(outer.physicalLength(), OdDwgFileLoader::ObjectBuffers::kKeptBytes);
  buffers.giveBack();
}

TEST(DwgLoaderR15, ObjectTypesMapToClasses) {
  FileIoEngineScope scope;
  LoaderOnBytes f(scope, {});
  EXPECT_EQ(errorCodeOf([&] { f.loader->classForType(0); }), eInvalidInput);
  EXPECT_EQ(f.loader->classForType(19)->name(), OdString(u"AcDbLine"));
  for (OdUInt32 type : {83u, 84u, 300u, 497u, 500u, 9u})
    EXPECT_EQ(errorCodeOf([&] { f.loader->classForType(type); }), eDwgFileNeedsRecovery) << type;
  f.loader->setDwgVersion(OdDb::kAC1018b, 0);
  EXPECT_EQ(f.loader->classForType(83)->name(), OdString(u"AcDbColor"));
}

TEST(DwgLoaderR15, ArrowBlockNamesOfOldHeadersBecomeIds) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase();
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull(OdDb::kForWrite));
  const auto addBlock = [&](const char16_t* name) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(name));
    return blocks->add(block);
  };
  const OdDbObjectId oblique = addBlock(u"_OBLIQUE");
  const OdDbObjectId tick = addBlock(u"ARCHTICK");
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  impl->m_DIMBLK1 = tick;
  impl->m_DIMBLK2 = tick;

  const OdDwgFileLoaderPtr loader = OdDwgFileLoader::createObject();
  OdString* names = loader->arrowBlockNames();
  // A name without its leading underscore, ".", and a name no block has.
  names[0] = OdString(u"OBLIQUE");
  names[1] = OdString(u".");
  names[2] = OdString(u"NOSUCH");
  loader->resolveArrowBlockNames(database.get());
  EXPECT_EQ(impl->m_DIMBLK, oblique);
  EXPECT_EQ(impl->m_DIMBLK1, tick);
  EXPECT_TRUE(impl->m_DIMBLK2.isNull());
}

// A file with a preview block at 0x20: count, then the entries.
std::vector<OdUInt8> previewFile(const std::vector<OdUInt8>& entries) {
  std::vector<OdUInt8> bytes(0x20, 0);
  bytes[13] = 0x20;
  bytes.resize(0x20 + 16, 0);
  for (int i = 0; i < 4; ++i)
    bytes.push_back(0);
  bytes.insert(bytes.end(), entries.begin(), entries.end());
  bytes.resize(0x100, 0xAB);
  return bytes;
}

TEST(DwgLoaderR15, PreviewBlocksRead) {
  FileIoEngineScope scope;
  // One BMP of 4 bytes at 0x80, a second BMP entry ignored.
  {
    LoaderOnBytes f(scope,
                    previewFile({2, 2, 0x80, 0, 0, 0, 4, 0, 0, 0, 2, 0x90, 0, 0, 0, 8, 0, 0, 0}));
    OdDbPreviewData preview;
    f.loader->loadPreviewImage(&preview);
    EXPECT_EQ(preview.m_bmp.length(), 4u);
    EXPECT_TRUE(preview.m_header.isEmpty());
  }
  // Count 4, an unknown code after a BMP, an entry past the end: nothing at all.
  const std::vector<OdUInt8> empties[] = {
      {4, 2, 0x80, 0, 0, 0, 4, 0, 0, 0},
      {2, 2, 0x80, 0, 0, 0, 4, 0, 0, 0, 4, 0x90, 0, 0, 0, 8, 0, 0, 0},
      {1, 2, 0xF0, 0, 0, 0, 0x40, 0, 0, 0},
  };
  for (const std::vector<OdUInt8>& entries : empties) {
    LoaderOnBytes f(scope, previewFile(entries));
    OdDbPreviewData preview;
    preview.m_wmf.resize(3);
    f.loader->loadPreviewImage(&preview);
    EXPECT_FALSE(preview.hasImage());
    EXPECT_TRUE(preview.m_header.isEmpty());
  }
}

TEST(DwgCorpusR15, PreviewImagesOfCorpusFiles) {
  FileIoEngineScope scope;
  OdDbPreviewData preview;
  oddbReadPreviewImage(corpusStream("libredwg/example_2000.dwg"), &preview);
  EXPECT_EQ(preview.m_header.length(), 80u);
  ASSERT_EQ(preview.m_bmp.length(), 24248u);
  EXPECT_EQ(preview.m_bmp[0], 40);
  EXPECT_EQ(preview.m_bmp[1] | preview.m_bmp[2] | preview.m_bmp[3], 0);
  oddbReadPreviewImage(corpusStream("libredwg/2000/PolyLine2D.dwg"), &preview);
  EXPECT_TRUE(preview.m_header.isEmpty());
  EXPECT_FALSE(preview.hasImage());
}

TEST(DwgCorpusR15, ObjectMapsGiveEveryObjectAnId) {
  FileIoEngineScope scope;
  struct Case {
    const char* file;
    OdUInt32 objects;
  };
  const Case cases[] = {{"libredwg/example_r13.dwg", 5785},
                        {"libredwg/example_r14.dwg", 832},
                        {"libredwg/example_2000.dwg", 750},
                        {"libredwg/sample_2000.dwg", 61},
                        {"libredwg/2000/Line.dwg", 222}};
  for (const Case& c : cases) {
    const OdDbDatabasePtr database = scope.host().createDatabase(false);
    const OdDbFilerControllerPtr controller = oddbCreateLoader(corpusStream(c.file));
    const OdDwgFileLoaderPtr loader = OdDwgFileLoader::cast(controller.get());
    ASSERT_FALSE(loader.isNull()) << c.file;
    loader->setPartialLoading(true);
    loader->startDbLoading(database.get(), nullptr);
    EXPECT_EQ(loader->objectMapCount(), c.objects) << c.file;
    OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
  }
}

TEST(DwgCorpusR15, FileHeaderOfExample2000) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dwg"), false, true);
  const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  EXPECT_EQ(impl->m_loadedFileVersion, 23);
  EXPECT_EQ(impl->m_loadedFileMaintenance, 15);
  EXPECT_EQ(impl->m_header.m_DWGCODEPAGE, 30);
  EXPECT_EQ(database->version(), OdDb::kAC1027);
  database->finishLoading();
  EXPECT_TRUE(impl->m_pFilerController.isNull());
}

} // namespace
