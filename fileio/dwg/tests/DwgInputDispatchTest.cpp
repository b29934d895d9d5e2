/*
 * Checks how a drawing stream is matched to the class that reads it, and how a database finds the
 * class that writes it. Header bytes become a version code, the code and the recover flag become a
 * class name, and an object of the class registered under that name does the work. The first tests
 * check these steps alone; the later ones go through the host and the database and look at errors,
 * events and the state left behind. Fakes registered under real class names show which way a
 * stream or a save went. Registry and event object are shared, so scope objects undo each
 * registration when a test ends.
 */
#include "fileio/dwg/OdDwgReadDispatch.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbLayoutUpdater.h"
#include "database/core/events/OdRxEvent.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/services/OdDwgModule.h"
#include "fileio/dwg/OdDwgFileLoader.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "runtime/objects/RxClass.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dwg_test;

// The length is given by the caller because the texts hold zero bytes: "AC1015\0\0\0\0\0\0" is 12
// bytes, and a search for the terminator would stop after 6.
std::vector<OdUInt8> bytesOf(const char* text, std::size_t length) {
  return std::vector<OdUInt8>(text, text + length);
}

// Covers known headers and the fallback: "ACxxxx" matches no release and gets 32766, the same code
// as AC1032, which oddbCreateLoader refuses further down.
TEST(DwgInputDispatch, HeaderStringsMapToVersionCodes) {
  struct Case {
    const char* header;
    OdInt32 version;
  };
  // clang-format off
  const Case cases[] = {
      {"AC1.2\0", 0}, {"AC1.50", 0}, {"AC2.22", 7}, {"AC1009", 16}, {"AC1012", 19},
      {"AC1014", 21}, {"AC1500", 22}, {"AC1015", 23}, {"AC402b", 25}, {"AC1018", 25},
      {"AC701a", 26}, {"AC1021", 27}, {"AC1024", 29}, {"AC1027", 31}, {"AC1032", 32766},
      {"AC1015x", 23}, {"ACxxxx", 32766},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Six bytes are handed over whatever the literal's length, so the seventh character of
    // "AC1015x" is never seen and the result is still 23.
    const auto* bytes = reinterpret_cast<const OdUInt8*>(c.header);
    EXPECT_EQ(oddbDwgVersionOfHeader(bytes, 6), c.version) << c.header;
  }
}

// The rows sit on the edges of neighbouring ranges: 28 goes to the R24 loader and 27 to the R21
// one, 17 to the OdDwgRecover class and 16 to the R12 loader. For 28, 26 and 24 the recover flag
// leaves the name as it is; for 17 and 0 it selects a recover class.
TEST(DwgInputDispatch, LoaderClassesFollowVersionRanges) {
  struct Case {
    OdInt32 version;
    bool recover;
    const char* loader;
  };
  // clang-format off
  const Case cases[] = {
      {31, false, "OdDwgR24FileLoader"}, {28, true, "OdDwgR24FileLoader"},
      {27, false, "OdDwgR21FileLoader"}, {26, true, "OdDwgR21FileLoader"},
      {25, false, "OdDwgR18FileLoader"}, {24, true, "OdDwgR18FileLoader"},
      {23, false, "OdDwgFileLoader"},    {17, true, "OdDwgRecover"},
      {16, false, "OdDwgR12Loader"},     {0, true, "OdDwgR12Recover"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The expected name is wrapped in std::string so that the characters are compared and not two
    // pointers.
    EXPECT_EQ(OdString(oddbDwgLoaderClassName(static_cast<OdDb::DwgVersion>(c.version), c.recover))
                  .ansiChars(),
              std::string(c.loader))
        << c.version;
  }
}

TEST(DwgInputDispatch, BinaryDxfSentinelIgnoresLetterCase) {
  // The 18 letters decide. The 21 bytes here add \r, \n and 0x1a, and the next case passes without
  // them.
  EXPECT_TRUE(
      oddbIsBinaryDxfSentinel(reinterpret_cast<const OdUInt8*>("AutoCAD Binary DXF\r\n\x1a"), 21));
  EXPECT_TRUE(oddbIsBinaryDxfSentinel(reinterpret_cast<const OdUInt8*>("aUTOcad bINARY dxf"), 18));
  // One byte short of the 18 letters is a refusal, so a stream that ends early is not taken for
  // binary DXF.
  EXPECT_FALSE(oddbIsBinaryDxfSentinel(reinterpret_cast<const OdUInt8*>("AutoCAD Binary DX"), 17));
  EXPECT_FALSE(oddbIsBinaryDxfSentinel(reinterpret_cast<const OdUInt8*>("AutoCAD Binary DXG"), 18));
}

// A loader class registered under a name for the time of a test, recording its creation.
class FakeLoader : public OdDbFilerController {};

// Ties a registration to a C++ scope: the constructor enters the name with create as its factory,
// and the destructor takes it out, so that later tests do not meet the fake.
class FakeLoaderClass {
public:
  explicit FakeLoaderClass(const OdChar* name)
      : m_class(odrxRegisterNewClass(OdString(name), OdDbFilerController::classDescriptor(),
                                     &create)) {}
  ~FakeLoaderClass() { odrxUnregisterClass(m_class); }
  // A copy would hold the same class pointer and unregister it a second time.
  FakeLoaderClass(const FakeLoaderClass&) = delete;
  FakeLoaderClass& operator=(const FakeLoaderClass&) = delete;

  // Static because the factory is a plain function without an instance to count in; one count
  // covers the fakes of all names.
  static inline int s_created = 0;

private:
  static OdRxObjectPtr create() {
    ++s_created;
    return OdRxObjectImpl<FakeLoader>::createObject();
  }
  OdRxClass* m_class;
};

TEST(DwgInputDispatch, StreamsGoToTheLoaderOfTheirFirstBytes) {
  FileIoEngineScope scope;
  // Declared after the engine scope, so the fakes are unregistered while the engine is still
  // running. OdDwgFileLoader gets no fake: the AC1015 stream below must reach the real class.
  const FakeLoaderClass r18(u"OdDwgR18FileLoader");
  const FakeLoaderClass r24(u"OdDwgR24FileLoader");
  const FakeLoaderClass r12(u"OdDwgR12Loader");
  const FakeLoaderClass dxf(u"OdDbDxfLoader");

  const OdStreamBufPtr r15 = memoryStream(bytesOf("AC1015\0\0\0\0\0\0", 12));
  const OdDbFilerControllerPtr loader15 = oddbCreateLoader(r15);
  EXPECT_FALSE(OdDwgFileLoader::cast(loader15.get()).isNull());
  EXPECT_EQ(loader15->dwgVersion(), 23);
  // The loader keeps the very stream it was chosen for, so the caller need not attach it again.
  EXPECT_EQ(loader15->stream(), r15.get());

  struct Case {
    std::vector<OdUInt8> bytes;
    OdInt32 version;
  };
  // By the ranges checked above, codes 25, 31 and the pair 0 and 16 lead to the R18, R24 and R12
  // names, each of which has a fake here.
  const Case dwgCases[] = {{bytesOf("AC402b", 6), 25},
                           {bytesOf("AC1018", 6), 25},
                           {bytesOf("AC1027", 6), 31},
                           {bytesOf("AC1.50", 6), 0},
                           {bytesOf("AC1009", 6), 16}};
  for (const Case& c : dwgCases) {
    const OdDbFilerControllerPtr loader = oddbCreateLoader(memoryStream(c.bytes));
    // The fakes share one C++ class, so the cast shows that a fake was made but not under which
    // name; the version check below tells the releases apart.
    EXPECT_NE(dynamic_cast<FakeLoader*>(loader.get()), nullptr);
    EXPECT_EQ(loader->dwgVersion(), c.version);
  }
  // AC1032 has the fallback code 32766, for which there is no loader, so the call throws instead
  // of returning null.
  EXPECT_EQ(errorCodeOf([] { oddbCreateLoader(memoryStream(bytesOf("AC1032", 6))); }),
            eInvalidFileVersion);

  // Binary DXF: the stream is left after the 22-byte sentinel.
  std::vector<OdUInt8> binary = bytesOf("AUTOcad binary dxf\r\n\x1a\0\0\0", 24);
  const OdStreamBufPtr binaryStream = memoryStream(binary);
  const OdDbFilerControllerPtr binaryLoader = oddbCreateLoader(binaryStream);
  EXPECT_NE(dynamic_cast<FakeLoader*>(binaryLoader.get()), nullptr);
  // The 22 bytes are the 18 letters, \r, \n, 0x1a and one zero byte; the last two of the 24 bytes
  // stay for the loader.
  EXPECT_EQ(binaryStream->tell(), 22u);

  // Anything else, an empty file or a picture included, is text DXF from the start.
  const std::vector<OdUInt8> others[] = {
      {}, bytesOf("\x89PNG\r\n\x1a\n", 8), bytesOf("  0\nSECTION\n", 12)};
  for (const std::vector<OdUInt8>& other : others) {
    const OdStreamBufPtr stream = memoryStream(other);
    const OdDbFilerControllerPtr loader = oddbCreateLoader(stream);
    EXPECT_NE(dynamic_cast<FakeLoader*>(loader.get()), nullptr);
    // The bytes looked at to make the choice must be given back, or the text loader would start in
    // the middle of its first group.
    EXPECT_EQ(stream->tell(), 0u);
  }
}

// Formats whose readers have not come yet are refused as not supported, the format or release
// named; the drawings of the corpus too.
TEST(DwgInputDispatch, FormatsWithoutTheirReaderAreNotSupported) {
  // No fakes are registered here, so the DXF streams meet the engine as it really starts.
  FileIoEngineScope scope;
  struct Row {
    std::vector<OdUInt8> bytes;
    OdResult code;
    const char* named;
  };
  // The colon belongs to the search text: ": DXF" does not occur in ": binary DXF", so a message
  // naming the wrong one of the two formats fails its row.
  const Row rows[] = {
      {bytesOf("0\nSECTION", 9), eUnsupportedFileFormat, ": DXF"},
      {bytesOf("AutoCAD Binary DXF\r\n\x1a\0\0\0", 24), eUnsupportedFileFormat, ": binary DXF"},
      {readBytes(corpusPath("libredwg/example_r14.dxf")), eUnsupportedFileFormat, ": DXF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.named);
    // An empty stream counts as text DXF as well, so a corpus file that came back empty would pass
    // its row without testing anything.
    ASSERT_FALSE(row.bytes.empty());
    try {
      scope.host().readDrawingStream(memoryStream(row.bytes), false, false);
      // Without this a read that succeeds would skip the catch block and the row would pass
      // unchecked.
      ADD_FAILURE() << "read";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), row.code);
      EXPECT_NE(std::string(error.description().ansiChars()).find(row.named), std::string::npos)
          << error.description().ansiChars();
    }
  }
}

TEST(DwgInputDispatch, RecoverModeHasLoadersOfItsOwn) {
  FileIoEngineScope scope;
  // The R12 family and its recover mode have their loaders, as R13 to 2000 have.
  EXPECT_EQ(errorCodeOf([] { oddbCreateLoader(memoryStream(bytesOf("AC1009", 6))); }), eOk);
  // The second argument asks for recover mode. Six header bytes are enough because loaders are
  // created here but read nothing.
  EXPECT_EQ(errorCodeOf([] { oddbCreateLoader(memoryStream(bytesOf("AC1009", 6)), true); }), eOk);
  EXPECT_EQ(errorCodeOf([] { oddbCreateLoader(memoryStream(bytesOf("AC1015", 6)), true); }), eOk);
}

TEST(DwgInputDispatch, DatabaseReadsFailWithoutTheReaderModule) {
  // Static, so that the services outlive the engine that is given their address. The engine is
  // started by hand because FileIoEngineScope would bring the file modules along.
  static OdStaticRxObject<CodePageServices> services;
  oddbStartEngine(&services);
  {
    // The inner block destroys the database and then its host before the engine is stopped below.
    OdStaticRxObject<ExHostAppServices> host;
    const OdDbDatabasePtr database = host.createDatabase(false);
    // The header is a known release, so the error comes from the module that is not there and not
    // from the bytes.
    EXPECT_EQ(errorCodeOf([&] { database->readStream(memoryStream(bytesOf("AC1015", 6))); }),
              eNotInitializedYet);
  }
  oddbStopEngine();
}

TEST(DwgInputDispatch, HostReadsRefuseUnknownReleases) {
  FileIoEngineScope scope;
  // A bare 12-byte header is enough for the refusal, which comes before any of the drawing's
  // content is needed.
  EXPECT_EQ(errorCodeOf([&] {
              scope.host().readDrawingStream(memoryStream(bytesOf("AC1032\0\0\0\0\0\0", 12)));
            }),
            eInvalidFileVersion);
  // The refusal names the release the file gives and the newest one read.
  std::string description;
  // If nothing is thrown, the description stays empty and the two searches below fail, so a read
  // that succeeds cannot pass.
  try {
    scope.host().readDrawingStream(corpusStream("acadsharp/sample_AC1032.dwg"));
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidFileVersion);
    description = odTestPrintable(error.description());
  }
  EXPECT_NE(description.find("AC1032"), std::string::npos) << description;
  EXPECT_NE(description.find("AC1027"), std::string::npos) << description;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  // AC1013 is refused as a release to write although the database itself is valid; the null stream
  // below is reported as bad input and not as a wrong version.
  EXPECT_EQ(
      errorCodeOf([&] { database->writeDrawing(memoryStream({}), OdDb::kDwg, OdDb::kAC1013); }),
      eInvalidFileVersion);
  EXPECT_EQ(errorCodeOf([&] { database->writeDrawing(nullptr, OdDb::kDwg, OdDb::kAC1015); }),
            eInvalidInput);
}

// Event reactor that writes what it is told into a log.
class LoggingEventReactor : public OdRxEventReactor {
public:
  // Each callback appends its name and a space, so a single string comparison checks which events
  // came, in what order and how often.
  void onDwgFileRead(OdDbDatabase*, const OdString&) override { m_log += "dwgRead "; }
  void onFileReadComplete(OdDbDatabase*) override { m_log += "readComplete "; }
  void onPartialOpen(OdDbDatabase*) override { m_log += "partialOpen "; }
  void onSaveBegin(OdDbDatabase*, const OdString&) override { m_log += "saveBegin "; }
  void onSaveEnd(OdDbDatabase*, const OdString&) override { m_log += "saveEnd "; }
  void onSaveAbort(OdDbDatabase*) override { m_log += "saveAbort "; }
  std::string m_log;
};

// Registers the reactor with the event object for the time of a test.
class EventReactorScope {
public:
  // The event object is given the address of the member, so the reactor must be removed before
  // this object goes. Tests declare the scope after the engine scope to get that order.
  EventReactorScope() { odrxGetEvent()->addReactor(&m_reactor); }
  ~EventReactorScope() { odrxGetEvent()->removeReactor(&m_reactor); }
  EventReactorScope(const EventReactorScope&) = delete;
  EventReactorScope& operator=(const EventReactorScope&) = delete;
  // Empties the log as it hands it over, so each check sees just the events since the last one.
  std::string take() { return std::exchange(m_reactor.m_log, std::string()); }

private:
  OdStaticRxObject<LoggingEventReactor> m_reactor;
};

// A writer registered under a writer's class name: it records the release the database has
// while it is written and may fail.
class FakeWriter : public OdDbFilerController {
public:
  void writeDatabase(OdDbDatabase* database) override {
    // Recorded before the failure is thrown, so a failing write leaves its trace too.
    s_versionsSeen.push_back(database->version());
    s_hadStream = stream() != nullptr;
    if (s_fail)
      throw OdError(eFileWriteError);
  }
  // Static because the save creates the writer through the registry and the test never holds the
  // instance.
  static inline std::vector<OdInt32> s_versionsSeen;
  static inline bool s_hadStream = false;
  static inline bool s_fail = false;
};

class FakeWriterClass {
public:
  explicit FakeWriterClass(const OdChar* name)
      : m_class(
            odrxRegisterNewClass(OdString(name), OdDbFilerController::classDescriptor(), &create)) {
    // The results are static and outlive a writer, so registering starts with an empty list and a
    // writer that succeeds.
    FakeWriter::s_versionsSeen.clear();
    FakeWriter::s_fail = false;
  }
  ~FakeWriterClass() { odrxUnregisterClass(m_class); }
  FakeWriterClass(const FakeWriterClass&) = delete;
  FakeWriterClass& operator=(const FakeWriterClass&) = delete;

private:
  static OdRxObjectPtr create() { return OdRxObjectImpl<FakeWriter>::createObject(); }
  OdRxClass* m_class;
};

TEST(DwgInputDispatch, WritesConvertForTheReleaseAndComeBack) {
  FileIoEngineScope scope;
  // The R12 writer does not exist yet: a fake stands in under its name.
  const FakeWriterClass writer(u"OdDwgR12FileWriter");
  EventReactorScope events;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);

  // The writer sees the database converted to the release; afterwards it is back.
  database->writeDrawing(memoryStream({}), OdDb::kDwg, OdDb::kAC1009);
  // Comparing with a list of one element also shows that the writer was called exactly once.
  EXPECT_EQ(FakeWriter::s_versionsSeen, std::vector<OdInt32>{OdDb::kAC1009});
  EXPECT_TRUE(FakeWriter::s_hadStream);
  EXPECT_EQ(database->version(), OdDb::kCurrentVersion);
  EXPECT_EQ(database->lastSavedAsVersion(), OdDb::kAC1009);
  EXPECT_EQ(events.take(), "saveBegin saveEnd ");

  // A release without a writer, a writer that fails and a missing writer class: the error
  // passes on, the save is abandoned and the database is back in its own release.
  struct Case {
    OdDb::SaveType type;
    OdDb::DwgVersion version;
    bool fail;
    OdResult expected;
  };
  // The first row is refused for its release, the second reaches the fake and fails inside it, and
  // the third has no class registered under the DXF writer's name.
  const Case cases[] = {{OdDb::kDwg, OdDb::kAC1013, false, eInvalidFileVersion},
                        {OdDb::kDwg, OdDb::kAC1009, true, eFileWriteError},
                        {OdDb::kDxf, OdDb::kAC1015, false, eNotInitializedYet}};
  for (const Case& c : cases) {
    // Set in every round, since a true left from the AC1009 row would carry over into the next
    // one.
    FakeWriter::s_fail = c.fail;
    EXPECT_EQ(errorCodeOf([&] { database->writeDrawing(memoryStream({}), c.type, c.version); }),
              c.expected)
        << c.version;
    EXPECT_EQ(database->version(), OdDb::kCurrentVersion) << c.version;
    // Even a refused release has announced the save first, so reactors get a closing saveAbort for
    // each saveBegin, and never a saveEnd as well.
    EXPECT_EQ(events.take(), "saveBegin saveAbort ") << c.version;
  }
  // Still the release of the one save that worked: a failed save must not change it.
  EXPECT_EQ(database->lastSavedAsVersion(), OdDb::kAC1009);
}

TEST(DwgInputDispatch, ReadsTellTheReactorsAndMarkTheLoadedState) {
  FileIoEngineScope scope;
  EventReactorScope events;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dwg"));
  EXPECT_EQ(events.take(), "dwgRead readComplete ");
  const OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database);
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  // With false the iterator starts at the end of model space, so its first object is the last
  // entity.
  const OdDbObjectIteratorPtr last = modelSpace->newIterator(false);
  // An empty model space would leave no object to compare with, so the test stops here before
  // asking for its id.
  ASSERT_FALSE(last->done());
  EXPECT_EQ(dbImpl->m_loadedLastEntityId, last->objectId());
  EXPECT_EQ(dbImpl->m_loadedHandseed, database->handseed());
  EXPECT_FALSE(dbImpl->isLoading());
  // Counted rather than searched for, so that a layout updater attached twice fails just as a
  // missing one does.
  int updaters = 0;
  for (const OdDbDatabaseReactorPtr& reactor : dbImpl->m_reactors)
    updaters += reactor.get() == OdDbLayoutUpdater::instance() ? 1 : 0;
  EXPECT_EQ(updaters, 1);

  // The last argument asks for a partial load, which adds partialOpen ahead of the two events of a
  // plain read.
  const OdDbDatabasePtr partial =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dwg"), false, true);
  EXPECT_EQ(events.take(), "partialOpen dwgRead readComplete ");
}

// An xref block reads its drawing when first asked for it; a path the host does not find marks
// the block failed and not found, once.
TEST(DwgInputDispatch, XrefBlocksLoadTheirDrawingOnDemand) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdDbBlockTablePtr table =
      OdDbBlockTable::cast(database->getBlockTableId().openObjectOrNull(OdDb::kForWrite));
  struct Case {
    const char16_t* name;
    OdString path;
    OdResult result;
    OdInt32 status;
  };
  const std::string corpusFile = corpusPath("libredwg/example_2000.dwg");
  const Case cases[] = {
      {u"FOUND", OdString(OdAnsiString(corpusFile.c_str())), eOk, 1},
      {u"MISSING", OdString(u"no/such/drawing.dwg"), eFileNotFound, 4},
  };
  for (const Case& c : cases) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(c.name));
    table->add(block.get());
    // Setting the flags on the implementation object turns a plain new block into an unresolved
    // xref; nothing is loaded until it is asked for below.
    OdDbBlockTableRecordImpl::getImpl(block.get())->m_flags |=
        OdDbBlockTableRecordImpl::kXref | OdDbBlockTableRecordImpl::kReferenced;
    block->setPathName(c.path);
    EXPECT_EQ(block->resolveXrefOnDemand(), c.result);
    EXPECT_EQ(block->xrefStatus(), c.status);
    // The second call gives eOk for the MISSING block too, so a caller learns of an earlier
    // failure from xrefStatus and not from this result.
    EXPECT_EQ(block->resolveXrefOnDemand(), eOk); // not tried again
    if (c.result == eOk) {
      // Asserted because the lines below work through this pointer.
      ASSERT_NE(block->xrefDatabase(), nullptr);
      EXPECT_FALSE(block->xrefDatabase()->getModelSpaceId().isNull());
      // The attached drawing refers back to its host's file: that load is refused.
      OdDbDatabase* attached = block->xrefDatabase();
      const OdDbBlockTablePtr innerTable =
          OdDbBlockTable::cast(attached->getBlockTableId().openObjectOrNull(OdDb::kForWrite));
      const OdDbBlockTableRecordPtr back = OdDbBlockTableRecord::createObject();
      back->setName(OdString(u"BACK"));
      innerTable->add(back.get());
      OdDbBlockTableRecordImpl::getImpl(back.get())->m_flags |=
          OdDbBlockTableRecordImpl::kXref | OdDbBlockTableRecordImpl::kReferenced;
      back->setPathName(c.path);
      // c.path is the file the attached database was itself read from, so BACK would load it
      // inside itself. The load is refused with an error and leaves the block without a database.
      EXPECT_EQ(back->resolveXrefOnDemand(), eBreakingCircularReferenceFromTo);
      EXPECT_EQ(back->xrefDatabase(), nullptr);
    }
  }
}

// One changed byte in the object map of an R13 to 2000 file: the page no longer matches its
// CRC, and the read asks for the recover instead of failing somewhere later.
TEST(DwgInputDispatch, ADamagedObjectMapAsksForTheRecover) {
  FileIoEngineScope scope;
  for (const char* file : {"libredwg/example_2000.dwg", "libredwg/example_r14.dwg"}) {
    SCOPED_TRACE(file);
    std::vector<OdUInt8> bytes = readBytes(corpusPath(file));
    // The object map's address: locator record 2 of the file header.
    std::size_t map = 0;
    // Byte 21 is used as the record count. Records are 9 bytes long from offset 25, each a number
    // followed by a 4-byte address, low byte first: the record at index 2 starts at 43 with its
    // address in 44 to 47, and the bytes 10 20 00 00 (hex) mean 0x2010.
    for (OdUInt32 i = 0; i < bytes[21]; ++i) {
      const std::size_t at = 25 + 9 * i;
      if (bytes[at] == 2)
        map = std::size_t(bytes[at + 1]) | std::size_t(bytes[at + 2]) << 8 |
              std::size_t(bytes[at + 3]) << 16 | std::size_t(bytes[at + 4]) << 24;
    }
    // Zero means that no record 2 was found; going on would damage the file header instead of the
    // map.
    ASSERT_NE(map, 0u);
    // XOR flips one bit, so the byte is sure to change whatever it held.
    bytes[map + 40] ^= 0x10;
    EXPECT_EQ(errorCodeOf([&] {
                const OdDbDatabasePtr database =
                    scope.host().readDrawingStream(memoryStream(bytes));
                // The error may come from the read itself or from an object opened later, so
                // handles 1 to 0x7FF are opened inside the same check.
                for (OdUInt64 handle = 1; handle < 0x800; ++handle)
                  database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull();
              }),
              eDwgFileNeedsRecovery);
  }
}

// The recover of a 2004 or later file cut in half reads what it can or fails, saying why; it
// never asks for a recover.
TEST(DwgInputDispatch, TheRecoverOfLaterReleasesNeverAsksForRecovery) {
  FileIoEngineScope scope;
  for (const char* file : {"libredwg/example_2004.dwg", "libredwg/example_2013.dwg"}) {
    SCOPED_TRACE(file);
    std::vector<OdUInt8> bytes = readBytes(corpusPath(file));
    // Cutting the file keeps its header, so the release is still recognised, while whatever lay in
    // the second half is gone.
    bytes.resize(bytes.size() / 2);
    OdAuditInfo audit;
    // Keeps eOk when the recover returns normally, which is one of the two accepted outcomes.
    OdResult code = eOk;
    std::string description;
    try {
      scope.host().recoverDrawingStream(memoryStream(bytes), &audit);
    } catch (const OdError& error) {
      code = error.code();
      description = odTestPrintable(error.description());
    }
    EXPECT_TRUE(code == eOk || code == eRecoveryFailed) << description;
    // The text is checked besides the code because a failed recover may pass on the message of an
    // inner error; after a success it is empty and passes.
    EXPECT_EQ(description.find("needs recovery"), std::string::npos) << description;
  }
}

} // namespace
