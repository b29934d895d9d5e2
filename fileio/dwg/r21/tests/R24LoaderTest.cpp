// The 2004 to 2013 drawings of the corpus, the 2010 and 2013 ones through OdDwgR24FileLoader:
// every file opens with the object map the independent reader counted, objects read exactly their
// data, the dumps' entities have the dumps' values, and damaged copies end in an OdError.

#include "fileio/dwg/r21/OdDwgR24FileLoader.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/tests/DwgCheckTable.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "fileio/dwg/tools/OdDwgInfo.h"

#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/system/ExProgramModules.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/testsupport/TestThreadPool.h"

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace {

using namespace dwg_test;

// The 2004 to 2013 drawings of the independent reader's table; the hard 2013 file has its own
// test.
std::vector<DwgCheckRow> pagedFiles() {
  std::vector<DwgCheckRow> files;
  for (const DwgCheckRow& row : dwgCheckRows()) {
    if ((row.magic == "AC1018" || row.magic == "AC1021" || row.magic == "AC1024" ||
         row.magic == "AC1027") &&
        row.file != "libredwg/2013/gh44-error.dwg")
      files.push_back(row);
  }
  return files;
}

// A class that does not occur counts as 0, so a lost class shows up as a wrong number instead of
// an exception from the map.
OdUInt32 countOf(const OdDwgInfo& info, const char* className) {
  const auto found = info.objectsPerClass.find(className);
  return found == info.objectsPerClass.end() ? 0 : found->second;
}

TEST(DwgCorpusR18R24, PagedDrawingsOpenWithTheirObjectMaps) {
  CorpusScope scope;
  // Maps a class to the files in which it went wrong. Collecting over all files gives one failure
  // per class at the end rather than one per object.
  std::map<std::string, std::set<std::string>> offenders;
  const std::vector<DwgCheckRow> files = pagedFiles();
  // Pins the size of the selection, so that a changed table or filter cannot quietly shrink what
  // is tested.
  EXPECT_EQ(files.size(), 77u);
  for (const DwgCheckRow& file : files) {
    SCOPED_TRACE(file.file);
    // The host lives through the whole loop, so its warnings are emptied to keep one file's
    // messages from being charged to the next.
    scope.host().m_warnings.clear();
    OdDwgInfo info;
    // The result is assigned inside the lambda because errorCodeOf returns only the code. A file
    // that does not open ends the test here, and the reports collected so far are not printed.
    ASSERT_EQ(errorCodeOf([&] {
                info = oddbCollectDwgInfo(corpusStream(file.file).get(), &scope.host(),
                                          &scope.host().m_warnings);
              }),
              eOk);
    EXPECT_EQ(info.releaseName, file.magic);
    EXPECT_EQ(info.objectMapCount, file.objects);
    // The entities the independent reader counted. An object kept by a proxy counts as a proxy:
    // it stands in for its class only where that class has no complete reader yet, and a reading
    // class that fell to a proxy is named below.
    for (const auto& [name, count] : file.entities) {
      SCOPED_TRACE(name);
      // For a class outside kReadingClasses, no plain objects and three proxies add up to 3. For a
      // class inside it the proxies are left out, so a fall back to a proxy makes the count too
      // small.
      OdUInt32 counted = countOf(info, name.c_str());
      if (!kReadingClasses.contains(name))
        counted += countOf(info, ("AcDbProxyEntity(" + name + ")").c_str());
      EXPECT_EQ(counted, OdUInt32(count));
    }
    for (const auto& [name, count] : info.objectsPerClass) {
      // Takes the name between the parentheses: in "AcDbProxyEntity(X)" the bracket is at 15 and
      // the length is 18, so substr(16, 1) gives "X". Names without a bracket are plain classes
      // and are passed over.
      const std::size_t open = name.find('(');
      if (open != std::string::npos &&
          kReadingClasses.contains(name.substr(open + 1, name.size() - open - 2)))
        offenders[name].insert(file.file);
    }
    for (const std::string& warning : info.warnings) {
      // "83 <message> <class> <handle>": the class is the last word but one.
      if (warning.rfind("83 ", 0) != 0)
        continue;
      std::istringstream words(warning);
      std::vector<std::string> parts;
      for (std::string word; words >> word;)
        parts.push_back(word);
      // In "83 some message AcDbLine 1CA" the last word is the handle and the one before it the
      // class, however many words the message has. With fewer than two words the entry goes under
      // "?".
      const std::string className = parts.size() >= 2 ? parts[parts.size() - 2] : "?";
      offenders[className].insert(file.file);
    }
  }
  // A failure names the class whose reader is at fault, and the files.
  for (const auto& [name, files] : offenders) {
    std::string list;
    for (const std::string& file : files)
      list += " " + file;
    // ADD_FAILURE does not stop the test, so all classes with problems are reported in one run.
    ADD_FAILURE() << name << " read improperly or as a proxy in" << list;
  }
}

TEST(DwgCorpusR18R24, DumpedEntitiesOfThePagedReleasesHaveTheDumpsValues) {
  CorpusScope scope;
  constexpr double kTolerance = 1e-4;
  // Compares by distance, not by coordinate, and allows 2e-4, twice the tolerance used for single
  // numbers.
  const auto near = [&](const OdGePoint3d& a, const OdGePoint3d& b) {
    return a.distanceTo(b) <= kTolerance * 2;
  };
  for (const char* folder :
       {"libredwg/2004/", "libredwg/2007/", "libredwg/2010/", "libredwg/2013/"}) {
    for (const char* name : {"Line", "circle", "Arc", "Point"}) {
      const std::string base = std::string(folder) + name;
      SCOPED_TRACE(base);
      const std::map<std::string, std::string> dump = parseDump(corpusPath(base + ".txt"));
      const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(base + ".dwg"));
      // The dump gives the handle as quoted hexadecimal text, hence the unquoting and base 16:
      // "1CA" becomes 0x1CA.
      const OdDbHandle handle(std::stoull(unquoted(dump.at("Handle")), nullptr, 16));
      const OdDbObjectPtr object = database->getObjectIdByHandle(handle).openObjectOrNull();
      ASSERT_FALSE(object.isNull());
      const std::string objectName = unquoted(dump.at("ObjectName"));
      // A proxy has no geometry to compare, but it keeps the class it stands for. That name is
      // checked against the dump, and the values are skipped.
      if (OdDbObjectImpl::getImpl(object)->isProxy()) {
        EXPECT_EQ(OdDbObjectImpl::getImpl(object)->proxyOriginalClass()->name().ansiChars(),
                  objectName);
        continue;
      }
      EXPECT_EQ(object->getRxClass()->name().ansiChars(), objectName);
      if (const OdDbLinePtr line = OdDbLine::cast(object)) {
        EXPECT_TRUE(near(line->startPoint(), pointOf(dump.at("StartPoint"))));
        EXPECT_TRUE(near(line->endPoint(), pointOf(dump.at("EndPoint"))));
        EXPECT_EQ(line->layer().ansiChars(), unquoted(dump.at("Layer")));
      } else if (const OdDbCirclePtr circle = OdDbCircle::cast(object)) {
        EXPECT_TRUE(near(circle->center(), pointOf(dump.at("Center"))));
        EXPECT_NEAR(circle->radius(), std::stod(dump.at("Radius")), kTolerance);
        if (const OdDbArcPtr arc = OdDbArc::cast(object)) {
          EXPECT_NEAR(arc->startAngle(), std::stod(dump.at("StartAngle")), kTolerance);
          EXPECT_NEAR(arc->endAngle(), std::stod(dump.at("EndAngle")), kTolerance);
        }
      } else if (const OdDbPointPtr point = OdDbPoint::cast(object)) {
        EXPECT_TRUE(near(point->position(), pointOf(dump.at("Coordinates"))));
      }
    }
  }
}

// A 2013 file in which an independent reader reports 217 errors opens whole.
TEST(DwgCorpusR18R24, HardFile2013Opens) {
  CorpusScope scope;
  OdDwgInfo info;
  EXPECT_EQ(errorCodeOf([&] {
              info = oddbCollectDwgInfo(corpusStream("libredwg/2013/gh44-error.dwg").get(),
                                        &scope.host());
            }),
            eOk);
  EXPECT_EQ(info.objectMapCount, 11073u);
  // A load can return eOk and still have given up objects, so the number of lost ones is checked
  // on its own.
  EXPECT_EQ(info.lostObjects, 0u);
}

TEST(DwgR24Loader, LoaderOfTheDispatchReadsTheHeaderAndThePreview) {
  FileIoEngineScope scope;
  for (const char* file : {"libredwg/2010/Line.dwg", "libredwg/2013/Line.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbFilerControllerPtr controller = oddbCreateLoader(corpusStream(file), false);
    const OdDwgR24FileLoaderPtr loader = OdDwgR24FileLoader::cast(controller.get());
    ASSERT_FALSE(loader.isNull());
    OdDbDatabasePtr database;
    loader->loadDbHeader(database, &scope.host());
    ASSERT_FALSE(database.isNull());
    const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
    // The release is told from the folder in the path: "2010" expects kAC1024, and the other file
    // of the list expects kAC1027.
    EXPECT_EQ(impl->m_loadedFileVersion,
              std::string(file).find("2010") != std::string::npos ? OdDb::kAC1024 : OdDb::kAC1027);
    EXPECT_EQ(impl->m_header.m_DWGCODEPAGE, 30);
    // The variables are those of a complete load (the handle seed lies beyond every object).
    const OdDbDatabasePtr whole = scope.host().readDrawingStream(corpusStream(file));
    const OdDbDatabaseImpl* wholeImpl = OdDbDatabaseImpl::getImpl(whole);
    EXPECT_GT(static_cast<OdUInt64>(impl->m_handseed), 0x1CAu);
    EXPECT_EQ(static_cast<OdUInt64>(impl->m_handseed),
              static_cast<OdUInt64>(wholeImpl->m_handseed));
    EXPECT_EQ(impl->m_header.m_EXTMAX, wholeImpl->m_header.m_EXTMAX);
    EXPECT_EQ(impl->m_header.m_VERSIONGUID, wholeImpl->m_header.m_VERSIONGUID);
    EXPECT_FALSE(impl->m_header.m_VERSIONGUID.isEmpty());
  }
  // The preview of a 2007 drawing is a BMP, that of a 2013 drawing a PNG.
  OdDbPreviewData bitmap;
  oddbReadPreviewImage(corpusStream("libredwg/example_2007.dwg"), &bitmap);
  EXPECT_EQ(bitmap.m_bmp.length(), 302120u);
  OdDbPreviewData preview;
  oddbReadPreviewImage(corpusStream("libredwg/2013/Line.dwg"), &preview);
  // ASSERT and not EXPECT, because the lines below index into the data. They compare the first
  // four bytes of the PNG signature.
  ASSERT_EQ(preview.m_png.length(), 950u);
  EXPECT_EQ(preview.m_png[0], 0x89);
  EXPECT_EQ(preview.m_png[1], 'P');
  EXPECT_EQ(preview.m_png[2], 'N');
  EXPECT_EQ(preview.m_png[3], 'G');
}

// 2010/Line.dwg with a changed byte in the data of a section's first page.
std::vector<OdUInt8> withDamagedPage(const char* file, const char* sectionName) {
  std::vector<OdUInt8> bytes = readBytes(corpusPath(file));
  // The controller serves only to locate the page in the file. The header block, the 0x6C bytes at
  // 0x80, leads to the page map, and the section map is reached through that, so the three reads
  // keep this order.
  OdDwgR18FileController probe;
  probe.setFileStream(OdFlatMemStream::createNew(bytes.data(), bytes.size()));
  std::vector<OdUInt8> block(bytes.begin() + 0x80, bytes.begin() + 0x80 + 0x6C);
  probe.readFileHeaderBlock(block.data());
  probe.readPageMap();
  probe.readSectionMap();
  OdDwgR18FileSection* section = probe.findSection(OdString(OdAnsiString(sectionName)));
  // An empty result means that there was no page to damage. Callers check for it, since an
  // undamaged copy would make their test meaningless.
  if (!section || section->records().empty())
    return {};
  const OdInt32 pageId = section->records()[0].pageId;
  // Skips the 32 bytes in front of the page's data and goes 5 bytes into the data, then flips the
  // lowest bit. The page header stays as it was, so the damage is found in the contents.
  bytes[probe.pageMap()[pageId].offset + 32 + 5] ^= 0x01;
  return bytes;
}

TEST(DwgR24Loader, DamagedPagesEndInAnErrorOrAReport) {
  FileIoEngineScope scope;
  // Without an audit info, damage in any of these three sections ends the load with the same code.
  for (const char* section : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles"}) {
    SCOPED_TRACE(section);
    const std::vector<OdUInt8> bytes = withDamagedPage("libredwg/2010/Line.dwg", section);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(
        errorCodeOf([&] { scope.host().readDrawingStream(memoryStream(bytes), false, false); }),
        eDwgFileNeedsRecovery);
  }
  // With an audit info the damaged classes are reported and the drawing still loads.
  const std::vector<OdUInt8> bytes = withDamagedPage("libredwg/2010/Line.dwg", "AcDb:Classes");
  OdTestAuditInfo audit;
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  // The loader is made and started by hand, because the host's readDrawingStream, as used above,
  // gives no place to set the audit info. The loader's settings have to be in before
  // startDbLoading.
  const OdDbFilerControllerPtr controller = oddbCreateLoader(memoryStream(bytes), true);
  const OdDwgR24FileLoaderPtr loader = OdDwgR24FileLoader::cast(controller.get());
  ASSERT_FALSE(loader.isNull());
  loader->setPartialLoading(true);
  loader->setAuditInfo(&audit);
  EXPECT_EQ(errorCodeOf([&] { loader->startDbLoading(database.get(), nullptr); }), eOk);
  ASSERT_FALSE(audit.m_errors.empty());
  // findSubstring gives -1 when the text does not occur. The first report must name the damaged
  // section.
  EXPECT_NE(audit.m_errors.front().value.findSubstring(u"AcDb:Classes"), -1);
  // The object map is in a section of its own, so damaged classes must not cost any of its
  // entries.
  EXPECT_EQ(loader->objectMapCount(), 208u);
  // The load was started by hand and is also ended by hand: the database lets go of its controller
  // before the local objects are destroyed.
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
}

TEST(DwgR24Loader, SecurityFlagsWithoutASecuritySectionReadNothing) {
  FileIoEngineScope scope;
  // No "OdCrypt" service is registered: reading a security section would end in OdError 307.
  for (const char* file : {"libredwg/2007/Line.dwg", "libredwg/2010/Line.dwg"}) {
    SCOPED_TRACE(file);
    std::vector<OdUInt8> bytes = readBytes(corpusPath(file));
    // Sets the lowest bit of the flags byte in the file header although the file has no security
    // section. A clean eOk shows that the loader looked for the section before trying to read it.
    bytes[0x18] = 0x01;
    EXPECT_EQ(
        errorCodeOf([&] { scope.host().readDrawingStream(memoryStream(bytes), false, false); }),
        eOk);
  }
}

// A loader whose object reading is reached directly, on a record of the test's own.
class RecordProbe : public OdDwgR24FileLoader {
public:
  using OdDwgFileLoader::readObjectAt;
};

TEST(DwgR24Loader, ObjectRecordsWithBadHandleAreasAreSkipped) {
  FileIoEngineScope scope;
  struct Row {
    const char* name;
    std::vector<OdUInt8> record; // MS size, MC handle bits, data, CRC
  };
  // The first record has a size of 2 bytes, then a handle area of 0x20 = 32 bits, although its two
  // data bytes hold only 16. In the second, each 0xFF has the continuation bit 0x80 set, so the
  // size runs on past what an integer can hold.
  const Row rows[] = {
      {"handle area beyond the record", {0x02, 0x00, 0x20, 0x40, 0x01, 0x00, 0x00}},
      {"handle-area size that never ends",
       {0x02, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
  };
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<OdUInt8> record = row.record;
    // Zeros after the record keep the end of the stream away from it, so the reader has to notice
    // the bad area itself and cannot just run out of bytes.
    record.resize(record.size() + 16, 0);
    const OdSmartPtr<RecordProbe> probe = OdRxObjectImpl<RecordProbe>::createObject();
    // No file header is read here, so the version that selects the record layout has to be set by
    // hand.
    probe->setDwgVersion(OdDb::kAC1024, 0);
    // The qualified name calls the base class version directly. It ties the probe to the database
    // without reading a file, and the stream and the end of the objects are supplied afterwards.
    probe->OdDbFilerController::startDbLoading(database.get(), nullptr);
    probe->setStream(OdFlatMemStream::createNew(record.data(), record.size()));
    probe->setObjectsEnd(record.size());
    // The damaged record is skipped: the read goes on without it.
    OdDbObjectPtr object;
    EXPECT_EQ(errorCodeOf([&] { probe->readObjectAt(object, 0); }), eOk);
    EXPECT_TRUE(object.isNull());
    // The database is shared by the rows, so the controller of this row is taken off before the
    // next one is started.
    OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
  }
}

// The bytes of a named section of a paged drawing, decompressed.
std::vector<OdUInt8> sectionBytes(const std::vector<OdUInt8>& file, const char* sectionName) {
  // A copy, because the parameter is const and the stream is created over a writable buffer. It
  // stays in scope until the section has been read out.
  std::vector<OdUInt8> bytes = file;
  OdDwgR18FileController probe;
  probe.setFileStream(OdFlatMemStream::createNew(bytes.data(), bytes.size()));
  std::vector<OdUInt8> block(bytes.begin() + 0x80, bytes.begin() + 0x80 + 0x6C);
  probe.readFileHeaderBlock(block.data());
  probe.readPageMap();
  probe.readSectionMap();
  OdDwgR18FileSection* section = probe.findSection(OdString(OdAnsiString(sectionName)));
  if (!section)
    return {};
  // The length is that of the section's decompressed data, so one getBytes call returns the whole
  // section, with its pages joined and offsets counting from its start.
  std::vector<OdUInt8> data(static_cast<std::size_t>(section->length()));
  section->rewind();
  section->getBytes(data.data(), static_cast<OdUInt32>(data.size()));
  return data;
}

TEST(DwgR24Loader, MutatedObjectRecordsEndInAnObjectOrAnError) {
  FileIoEngineScope scope;
  const char* const file = "libredwg/2013/Line.dwg";
  const std::vector<OdUInt8> objects =
      sectionBytes(readBytes(corpusPath(file)), "AcDb:AcDbObjects");
  ASSERT_FALSE(objects.empty());
  // A fixed seed makes the flips the same in every run, so a failing record can be found again.
  std::mt19937 random(2013);
  int reads = 0;
  // Later rounds damage more: round 0 makes one flip in each record and round 3 makes four.
  for (int round = 0; round < 4; ++round) {
    // The offsets of the map, from a load that leaves the objects in the file.
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream(file), false, true);
    std::vector<OdUInt64> offsets;
    const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
      // After an on-demand load an unread object is represented by a resolver that knows its
      // offset in the section. Objects that are already open have none and are left out.
      if (const auto* resolver = dynamic_cast<const OdObjLoadResolver*>(it.stub()->object()))
        offsets.push_back(resolver->offset());
    }
    // At least 51 offsets in each of four rounds make 204 reads, which is what the bound of 200 at
    // the end rests on.
    ASSERT_GT(offsets.size(), 50u);
    // Each record read once from a copy with bytes flipped inside it (no CRC check: the flips
    // reach the object's data).
    const OdSmartPtr<RecordProbe> probe = OdRxObjectImpl<RecordProbe>::createObject();
    probe->setDwgVersion(OdDb::kAC1027, 0);
    probe->OdDbFilerController::startDbLoading(database.get(), nullptr);
    for (const OdUInt64 offset : offsets) {
      // Each record gets a new copy, so flips made for one cannot reach another that is read
      // later.
      std::vector<OdUInt8> copy = objects;
      // Flips stay within the first 48 bytes from the record's start, or fewer near the end: a
      // record that starts 20 bytes before the end of the section gets a span of 20, which keeps
      // the index inside the copy.
      const std::size_t span = std::min<std::size_t>(copy.size() - offset, 48);
      for (int flip = 0; flip <= round; ++flip)
        copy[offset + random() % span] ^= static_cast<OdUInt8>(1u << (random() % 8));
      probe->setStream(OdFlatMemStream::createNew(copy.data(), copy.size()));
      probe->setObjectsEnd(copy.size());
      OdDbObjectPtr object;
      // Only OdError is caught. Any other exception leaves the loop and fails the test.
      try {
        probe->readObjectAt(object, offset);
      } catch (const OdError&) {
        // An error code is an accepted end.
      }
      // Counts reads that ended in an error as well as those that returned.
      ++reads;
    }
    OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
  }
  EXPECT_GT(reads, 200);
}

// A 2010 summary section: eight UTF-16 texts, three time stamps, two custom properties.
std::vector<OdUInt8> summarySection() {
  std::vector<OdUInt8> bytes;
  // Writes a 16-bit count that includes the terminator, then the units, low byte first. "k"
  // becomes 02 00 6B 00 00 00, while an empty text is just 00 00 with no terminator after it.
  const auto text = [&](const std::u16string& value) {
    const std::size_t units = value.empty() ? 0 : value.size() + 1;
    bytes.push_back(static_cast<OdUInt8>(units));
    bytes.push_back(static_cast<OdUInt8>(units >> 8));
    for (char16_t unit : value) {
      bytes.push_back(static_cast<OdUInt8>(unit));
      bytes.push_back(static_cast<OdUInt8>(unit >> 8));
    }
    if (units) {
      bytes.push_back(0);
      bytes.push_back(0);
    }
  };
  for (const char16_t* value :
       {u"Title", u"", u"\u4F5C\u8005", u"k", u"c", u"saver", u"7", u"http://x"})
    text(value);
  // Three time stamps of 8 bytes each, filled with a value that the test does not look at; they
  // only have to be stepped over correctly for the properties to be found.
  bytes.insert(bytes.end(), 24, 0x11);
  // The number of custom properties as 16 bits, low byte first. A key and a value follow for each,
  // and the second key is empty.
  bytes.push_back(2);
  bytes.push_back(0);
  for (const char16_t* value : {u"Client", u"ACME", u"", u"empty key"})
    text(value);
  return bytes;
}

TEST(DwgR24Loader, SummaryInformationIsKeptInTheDatabase) {
  CorpusScope scope;
  // The corpus drawings name who saved them last.
  const std::pair<const char*, const char16_t*> saved[] = {
      {"libredwg/2004/Line.dwg", u"THEAI"},
      {"libredwg/2007/Line.dwg", u"THEAI"},
      {"libredwg/2010/Line.dwg", u"THEAI"},
      {"libredwg/example_2013.dwg", u"rurban"},
  };
  for (const auto& [file, lastSavedBy] : saved) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    EXPECT_EQ(oddbGetSummaryInfo(database.get())->getLastSavedBy(), OdString(lastSavedBy));
  }

  // A section with every text and custom properties, read with the 2010 texts.
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  std::vector<OdUInt8> bytes = summarySection();
  const OdDwgR24FileLoaderPtr loader = OdRxObjectImpl<OdDwgR24FileLoader>::createObject();
  // The version decides how the texts are read; for this one they are counted UTF-16, as
  // summarySection writes them.
  loader->setDwgVersion(OdDb::kAC1024, 0);
  loader->OdDbFilerController::startDbLoading(database.get(), nullptr);
  loader->setStream(OdFlatMemStream::createNew(bytes.data(), bytes.size()));
  loader->readSummaryInfo();
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
  const OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(database.get());
  EXPECT_EQ(info->getTitle(), OdString(u"Title"));
  EXPECT_EQ(info->getSubject(), OdString());
  EXPECT_EQ(info->getAuthor(), OdString(u"\u4F5C\u8005"));
  EXPECT_EQ(info->getRevisionNumber(), OdString(u"7"));
  EXPECT_EQ(info->getHyperlinkBase(), OdString(u"http://x"));
  // Two properties make 1 the last valid index, and 2 is tried below as the first invalid one. The
  // empty key must not cause its value to be dropped.
  ASSERT_EQ(info->customCount(), 2);
  OdString key;
  OdString value;
  info->getCustomAt(1, key, value);
  EXPECT_EQ(key, OdString());
  EXPECT_EQ(value, OdString(u"empty key"));
  EXPECT_EQ(errorCodeOf([&] { info->getCustomAt(2, key, value); }), eInvalidIndex);

  // The copy is the caller's until it is stored back.
  info->setTitle(OdString(u"Changed"));
  // The change is not visible yet, because the getter handed out a separate object. It arrives
  // only with oddbPutSummaryInfo.
  EXPECT_EQ(oddbGetSummaryInfo(database.get())->getTitle(), OdString(u"Title"));
  oddbPutSummaryInfo(info.get());
  EXPECT_EQ(oddbGetSummaryInfo(database.get())->getTitle(), OdString(u"Changed"));
  EXPECT_EQ(errorCodeOf([] { oddbPutSummaryInfo(nullptr); }), eNullObjectPointer);
  // The object remembers which database it belongs to, and storing goes there. With that link
  // removed there is no target, which is a different error from passing null.
  info->setDatabase(nullptr);
  EXPECT_EQ(errorCodeOf([&] { oddbPutSummaryInfo(info.get()); }), eNoDatabase);

  // A section cut inside its texts ends in an error.
  bytes.resize(9);
  // The earlier load was ended, so the loader is started again. Of the nine bytes two are the
  // count, leaving seven for the twelve that "Title" and its terminator need: the cut falls in the
  // middle of the fourth letter.
  loader->OdDbFilerController::startDbLoading(database.get(), nullptr);
  loader->setStream(OdFlatMemStream::createNew(bytes.data(), bytes.size()));
  EXPECT_NE(errorCodeOf([&] { loader->readSummaryInfo(); }), eOk);
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
}

TEST(DwgCorpusR18R24, ThreadedLoadOf2010ReadsTheSameObjects) {
  // A complete load (not on demand), so that the loading threads take part.
  const auto completeLoadCounts = [](FileIoEngineScope& scope) {
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream("libredwg/example_2010.dwg"), false, false);
    OdDwgInfo info;
    oddbCountObjectsPerClass(database.get(), info);
    return info.objectsPerClass;
  };
  // The single-threaded result is taken in its own scope, which is closed before the pool's
  // modules are set up, so the two loads share no host.
  std::map<std::string, OdUInt32> single;
  {
    FileIoEngineScope scope;
    single = completeLoadCounts(scope);
  }
  const ThreadPoolModuleScope modules;
  FileIoEngineScope scope;
  scope.host().setMtMode(1);
  EXPECT_EQ(completeLoadCounts(scope), single);
  // Equal maps alone would also pass if both loads had lost the same objects, so one count is
  // fixed.
  EXPECT_EQ(single.at("AcDbLine"), 68u);
}

TEST(DwgCorpusR18R24, InfoReadsOnTheLoadingThreadsWhatOneThreadReads) {
  const auto collect = [](FileIoEngineScope& scope) {
    return oddbCollectDwgInfo(corpusStream("libredwg/example_2010.dwg").get(), &scope.host());
  };
  OdDwgInfo single;
  {
    FileIoEngineScope scope;
    single = collect(scope);
  }
  const ThreadPoolModuleScope modules;
  FileIoEngineScope scope;
  scope.host().setMtMode(1);
  // The counter is static and runs on from one test to the next, so only its growth during this
  // call is meaningful.
  const OdInt32 posted = TestApcQueue::s_posted;
  const OdDwgInfo threaded = collect(scope);
  // Proves that work was really handed to the queue. Otherwise the comparisons below would only
  // set one single-threaded read against another.
  EXPECT_GT(TestApcQueue::s_posted - posted, 1);
  EXPECT_EQ(threaded.objectMapCount, single.objectMapCount);
  EXPECT_EQ(threaded.objectsPerClass, single.objectsPerClass);
  EXPECT_EQ(threaded.consumedObjects, single.consumedObjects);
  EXPECT_EQ(threaded.lostObjects, single.lostObjects);
  EXPECT_EQ(threaded.warnings, single.warnings);
  EXPECT_EQ(single.objectsPerClass.at("AcDbLine"), 68u);
}

// The set-up of the viewer's and the tools' hosts: the program's module table and its MtMode.
TEST(DwgCorpusR18R24, AProgramsHostReadsOnThePoolsWorkerThreads) {
  // Without a second core the pool has no worker, and the check of the worker count below could
  // not hold.
  if (ExThreadPoolModule::usableProcessorCount() < 2)
    GTEST_SKIP() << "one usable core: the pool makes no worker";
  // Static storage, because a bare pointer to the table is installed for the whole program.
  static constexpr auto kModules = exProgramModuleTable();
  const OdRxStaticModuleEntry* previous = odrxStaticModuleTable();
  odrxSetStaticModuleTable(kModules.data());
  {
    FileIoEngineScope scope;
    scope.host().setMtMode(kExMtModeProgram);
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream("libredwg/example_2013.dwg"), false, false);
    // Asked for inside the engine scope and after the load, while the program's table is still
    // installed and can supply the module by name.
    const OdRxModulePtr module =
        odrxGetDynamicLinker()->loadModule(OdString(kOdThreadPoolModuleName), true);
    const auto* pool = dynamic_cast<const ExThreadPoolModule*>(module.get());
    ASSERT_NE(pool, nullptr);
    EXPECT_GT(pool->workerCount(), 0);
  }
  // The engine scope has closed by now, so the earlier table returns only after the engine has
  // finished with this one.
  odrxSetStaticModuleTable(previous);
}

} // namespace
