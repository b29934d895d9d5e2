// Drawings of 2004 and later read on the threads of a "ThreadPool" module hold what a read on one
// thread holds: the same handles, each with the same class, owner and erased state, and records
// that write the same bytes, graphics included; the engine's thread count is 1 again after the
// read.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/tests/DwgCheckTable.h"
#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dwg/tests/DwgRecoverSupport.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "platform/win32/time/WinTime.h"
#include "runtime/system/ExThreadPoolModule.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/testsupport/TestThreadPool.h"
#include "runtime/values/OdJulianDateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace dwg_test;

// What an object holds as filed: class, owner, erased state and its record of the release.
struct Filed {
  std::string className;
  OdUInt64 owner = 0;
  bool erased = false;
  Record record;
};

std::map<OdUInt64, Filed> filedObjects(OdDbDatabase* database) {
  const AttachedController controller(database);
  const OdDb::DwgVersion release = database->originalFileVersion();
  controller->setDwgVersion(release, 0);
  std::map<OdUInt64, Filed> objects;
  for (const OdDbObjectId& id : allIds(database)) {
    Filed& filed = objects[OdUInt64(id.getHandle())];
    filed.erased = id.isErased();
    filed.owner = OdUInt64(id.stub()->owner().getHandle());
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
    if (object.isNull())
      continue;
    filed.className = odTestPrintable(object->getRxClass()->name());
    filed.record = release >= OdDb::kAC1021
                       ? writeRecord<OdDwgR21FileSplitStream>(object, controller.get(), true)
                       : writeRecord<OdDwgFileSplitStream>(object, controller.get(), true);
  }
  return objects;
}

// The first handles whose objects differ, with what differs.
std::string differences(const std::map<OdUInt64, Filed>& single,
                        const std::map<OdUInt64, Filed>& threaded) {
  std::ostringstream text;
  int shown = 0;
  for (const auto& [handle, expected] : single) {
    const auto found = threaded.find(handle);
    std::string what;
    if (found == threaded.end()) {
      what = "missing";
    } else {
      const Filed& got = found->second;
      if (got.className != expected.className)
        what += " class " + got.className;
      if (got.owner != expected.owner)
        what += " owner";
      if (got.erased != expected.erased)
        what += " erased";
      if (got.record.handleStart != expected.record.handleStart ||
          got.record.data.length() != expected.record.data.length() ||
          !std::equal(got.record.data.begin(), got.record.data.end(), expected.record.data.begin()))
        what += " record";
    }
    if (!what.empty() && shown++ < 5)
      text << std::hex << handle << " " << expected.className << ": " << what << "; ";
  }
  if (threaded.size() != single.size())
    text << "objects: " << threaded.size() << " for " << single.size();
  return text.str();
}

// The objects of the drawing read on one thread, then on the pool's, compared: "" when each holds
// the same; otherwise what differs. `refused`: the single read refused the drawing (nothing
// compared). A threaded read that refuses what one thread read is a difference.
std::string threadedReadDifferences(const OdStreamBufPtr& bytes, OdInt32 poolThreads,
                                    bool& refused) {
  refused = false;
  std::map<OdUInt64, Filed> single;
  {
    FileIoEngineScope scope;
    try {
      bytes->rewind();
      const OdDbDatabasePtr database = scope.host().readDrawingStream(bytes, false, false);
      single = filedObjects(database);
    } catch (const OdError&) {
      refused = true;
      return "";
    }
  }
  FileIoEngineScope scope;
  scope.host().setMtMode(1);
  OdDbDatabasePtr database;
  try {
    bytes->rewind();
    database = scope.host().readDrawingStream(bytes, false, false);
  } catch (const OdError& error) {
    return "the threaded read fails: " + odTestPrintable(error.description());
  }
  EXPECT_EQ(odThreadsCounter().load(), 1);
  // The read went the threads' way.
  EXPECT_EQ(database->threadingMode(), poolThreads > 1 ? 2 : 0);
  return differences(single, filedObjects(database));
}

// The 2004 and later drawings the readers open, each read on one thread and on the pool's.
void expectThreadedReadsHoldTheSame(OdInt32 poolThreads) {
  int compared = 0;
  for (const DwgCheckRow& row : dwgCheckRows()) {
    if (row.magic < "AC1018" || row.magic > "AC1032")
      continue;
    SCOPED_TRACE(row.file);
    bool refused = false;
    // Drawings the readers refuse are the damaged-file tests'.
    EXPECT_EQ(threadedReadDifferences(corpusStream(row.file), poolThreads, refused), "");
    if (!refused)
      ++compared;
  }
  EXPECT_GT(compared, 60);
}

TEST(DwgMTLoadCorpus, FourPoolThreadsReadWhatOneThreadReads) {
  const ThreadPoolModuleScope modules;
  const TestThreadPoolCounts counts(4, 2);
  expectThreadedReadsHoldTheSame(4);
}

// A damaged drawing (a class record removed, every check right, so that a cell style map would be
// misread as a dictionary): the plain read checks the class list against the records before any
// object is read, on one thread and on the pool's threads alike, and both ask for the recover
// naming the number whose objects have no class entry.
TEST(DwgMTLoadCorpus, ADamagedClassListIsRefusedOnThreadsAsOnOneThread) {
  const ThreadPoolModuleScope modules;
  const TestThreadPoolCounts counts(4, 2);
  const OdStreamBufPtr bytes = corpusStream("../damage/mt_circle2004_cls_drop_one.dwg");
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    FileIoEngineScope scope;
    scope.host().setMtMode(mode);
    bytes->rewind();
    try {
      scope.host().readDrawingStream(bytes, false, false);
      ADD_FAILURE() << "the plain read opens it";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eDwgFileNeedsRecovery);
      const std::string description = odTestPrintable(error.description());
      EXPECT_NE(description.find("AcDbCellStyleMap (509)"), std::string::npos) << description;
    }
    EXPECT_EQ(odThreadsCounter().load(), 1);
  }
}

const OdRxStaticModuleEntry kProgramPool[] = {
    {ExThreadPoolModule::kModuleName, &ExThreadPoolModule::createModule}, {nullptr, nullptr}};

// The program's module, with as many threads as the process may use.
TEST(DwgMTLoadCorpus, TheProgramsPoolReadsWhatOneThreadReads) {
  const OdRxStaticModuleEntry* previous = odrxStaticModuleTable();
  odrxSetStaticModuleTable(kProgramPool);
  struct Restore {
    const OdRxStaticModuleEntry* table;
    ~Restore() { odrxSetStaticModuleTable(table); }
  } restore{previous};
  expectThreadedReadsHoldTheSame(
      std::min(ExThreadPoolModule::usableProcessorCount(), ExThreadPoolModule::kMaxThreads));
}

// Stops the read at its first step on the reading thread while the loading threads run, as a
// host's cancel does, and at every step after.
class CancellingMeter : public OdDbHostAppProgressMeter {
public:
  void start(const OdString&) override {}
  void stop() override {}
  void setLimit(OdInt32) override {}
  void meterProgress() override {
    if (std::this_thread::get_id() != m_reader || (!m_cancelled && odThreadsCounter().load() < 2))
      return;
    if (!m_cancelled)
      m_atomsRunning = TestApcQueue::s_running.load();
    m_cancelled = true;
    throw OdError(eUserBreak);
  }

  const std::thread::id m_reader = std::this_thread::get_id();
  bool m_cancelled = false;
  // The test pool's atoms still reading when the stop came.
  OdInt32 m_atomsRunning = 0;
};

class CancellingHost : public RecordingHost {
public:
  OdDbHostAppProgressMeter* newProgressMeter() override { return &m_meter; }
  void releaseProgressMeter(OdDbHostAppProgressMeter*) override {}
  CancellingMeter m_meter;
};

// A host's meter sees the threads' progress while they read (also when the pool runs every atom
// on a thread of its own), and a stop it makes there ends the read with the stop.
TEST(DwgMTLoadCorpus, AStopDuringTheThreadedReadEndsItWithTheStop) {
  for (const bool programPool : {false, true}) {
    SCOPED_TRACE(programPool ? "the program's pool" : "a thread per atom");
    const OdRxStaticModuleEntry* previous = odrxStaticModuleTable();
    odrxSetStaticModuleTable(programPool ? kProgramPool : kTestThreadPoolModules);
    struct Restore {
      const OdRxStaticModuleEntry* table;
      ~Restore() { odrxSetStaticModuleTable(table); }
    } restore{previous};
    const TestThreadPoolCounts counts(4, 2);
    if (programPool && ExThreadPoolModule::usableProcessorCount() < 2)
      continue;
    FileIoEngineScope scope;
    OdStaticRxObject<CancellingHost> host;
    host.setMtMode(1);
    EXPECT_EQ(errorCodeOf([&] {
                host.readDrawingStream(corpusStream("acadsharp/sample_AC1027.dwg"), false, false);
              }),
              eUserBreak);
    EXPECT_TRUE(host.m_meter.m_cancelled);
    if (!programPool)
      EXPECT_GT(host.m_meter.m_atomsRunning, 0);
    EXPECT_EQ(odThreadsCounter().load(), 1);
  }
}

// Records the thread of every step, and whether the loading threads were running then.
class ThreadRecordingMeter : public OdDbHostAppProgressMeter {
public:
  void start(const OdString&) override {}
  void stop() override {}
  void setLimit(OdInt32) override {}
  void meterProgress() override {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_threads.push_back(std::this_thread::get_id());
    m_whileThreadsRan += odThreadsCounter().load() >= 2 ? 1 : 0;
  }

  std::mutex m_lock;
  std::vector<std::thread::id> m_threads;
  int m_whileThreadsRan = 0;
};

class ThreadRecordingHost : public RecordingHost {
public:
  OdDbHostAppProgressMeter* newProgressMeter() override { return &m_meter; }
  void releaseProgressMeter(OdDbHostAppProgressMeter*) override {}
  ThreadRecordingMeter m_meter;
};

// The host's meter is stepped on the thread that reads the drawing, also for the objects the
// loading threads read (a host draws its meter in a window of that thread), and it is stepped
// while they run.
TEST(DwgMTLoadCorpus, TheThreadedLoadStepsTheMeterOnTheReadingThreadOnly) {
  for (const bool programPool : {false, true}) {
    SCOPED_TRACE(programPool ? "the program's pool" : "a thread per atom");
    const OdRxStaticModuleEntry* previous = odrxStaticModuleTable();
    odrxSetStaticModuleTable(programPool ? kProgramPool : kTestThreadPoolModules);
    struct Restore {
      const OdRxStaticModuleEntry* table;
      ~Restore() { odrxSetStaticModuleTable(table); }
    } restore{previous};
    const TestThreadPoolCounts counts(4, 2);
    if (programPool && ExThreadPoolModule::usableProcessorCount() < 2)
      continue;
    FileIoEngineScope scope;
    OdStaticRxObject<ThreadRecordingHost> host;
    host.setMtMode(1);
    const OdDbDatabasePtr database =
        host.readDrawingStream(corpusStream("acadsharp/sample_AC1027.dwg"), false, false);
    ASSERT_EQ(database->threadingMode(), 2);
    const std::vector<std::thread::id>& threads = host.m_meter.m_threads;
    ASSERT_FALSE(threads.empty());
    const auto others = std::count_if(threads.begin(), threads.end(), [](std::thread::id id) {
      return id != std::this_thread::get_id();
    });
    EXPECT_EQ(others, 0) << "of " << threads.size() << " steps";
    EXPECT_GT(host.m_meter.m_whileThreadsRan, 0);
  }
}

// Lines whose conversion after the read throws, as data for another release that does not fit
// the object does.
class ThrowingLine : public OdObjectWithImpl<OdDbLine, OdDbLineImpl> {
public:
  static OdRxObjectPtr create() { return OdRxObjectPtr(new ThrowingLine, kOdRxObjAttach); }
  void convertAfterLoad(OdDb::SaveType, OdDb::DwgVersion, OdAuditInfo*) override {
    throw OdError(eInvalidInput);
  }
};

// Keeps every warning as text.
class TextRecordingHost : public RecordingHost {
public:
  using RecordingHost::warning;
  void warning(const char*, const OdString& text) override {
    m_texts.push_back(odTestPrintable(text));
  }
  OdDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
  std::vector<std::string> m_texts;
};

// Each line whose conversion throws is reported and kept as read by a read on the pool's threads,
// where the loading thread converts what the threads read, as by a read on one thread.
TEST(DwgMTLoadCorpus, AThreadedLoadReportsAndKeepsAConversionThatThrowsAsOneThreadDoes) {
  const ThreadPoolModuleScope modules;
  const TestThreadPoolCounts counts(2, 2);
  FileIoEngineScope scope;
  OdRxClass* lines = OdDbLine::classDescriptor();
  const OdPseudoConstructorType saved = lines->pseudoConstructor();
  lines->setPseudoConstructor(&ThrowingLine::create);
  struct Restore {
    OdRxClass* lines;
    OdPseudoConstructorType constructor;
    ~Restore() { lines->setPseudoConstructor(constructor); }
  } restore{lines, saved};

  const auto read = [](TextRecordingHost& host, OdDbDatabasePtr& database) {
    return errorCodeOf([&] {
      database = host.readDrawingStream(corpusStream("libredwg/example_2004.dwg"), false, false);
    });
  };
  OdStaticRxObject<TextRecordingHost> single;
  OdDbDatabasePtr first;
  ASSERT_EQ(read(single, first), eOk);
  OdStaticRxObject<TextRecordingHost> threaded;
  threaded.setMtMode(1);
  OdDbDatabasePtr second;
  ASSERT_EQ(read(threaded, second), eOk);
  ASSERT_EQ(second->threadingMode(), 2);

  const auto reportedLines =
      std::count_if(single.m_texts.begin(), single.m_texts.end(), [](const std::string& text) {
        return text.rfind("Object AcDbLine(", 0) == 0 &&
               text.find(") has invalid data") != std::string::npos;
      });
  EXPECT_GT(reportedLines, 10);
  EXPECT_EQ(threaded.m_texts, single.m_texts);
  EXPECT_EQ(differences(filedObjects(first), filedObjects(second)), "");
}

// A clock that stands still, so that saves stamp the same times.
void fixedClock(SYSTEMTIME* time) {
  *time = SYSTEMTIME{};
  time->wYear = 2024;
  time->wMonth = 3;
  time->wDay = 1;
  time->wHour = 12;
}

constexpr OdDb::DwgVersion kDwgReleases[] = {OdDb::kAC1009, OdDb::kAC1012, OdDb::kAC1014,
                                             OdDb::kAC1015, OdDb::kAC1018, OdDb::kAC1021,
                                             OdDb::kAC1024, OdDb::kAC1027};

// The drawing saved as a DWG file of each release, each save counted as its first.
std::vector<std::vector<OdUInt8>> savedAtEveryRelease(OdDbDatabase* database) {
  std::vector<std::vector<OdUInt8>> files;
  for (const OdDb::DwgVersion release : kDwgReleases) {
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
    impl->m_saveCount = 0;
    impl->m_saveCountSecond = 0;
    const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(65536);
    database->writeDrawing(saved.get(), OdDb::kDwg, release);
    files.push_back(streamBytes(saved.get()));
  }
  return files;
}

// Where two files first differ ("" when they do not).
std::string firstDifference(const std::vector<OdUInt8>& file, const std::vector<OdUInt8>& other) {
  const auto [at, otherAt] = std::mismatch(file.begin(), file.end(), other.begin(), other.end());
  if (at == file.end() && otherAt == other.end())
    return "";
  std::ostringstream text;
  text << "byte 0x" << std::hex << (at - file.begin()) << " of 0x" << file.size() << " and 0x"
       << other.size();
  return text.str();
}

// Drawings read on one thread and on the pool's write the same files at every DWG release with a
// clock that stands still: the file dependency list and the list of objects to recompose are the
// drawing's, not those of the order of the reads or of the fonts they happened to look up. The
// drawings (a cheap set): the acadsharp samples of 2004, 2010 and 2013, whose styles name shape
// and TrueType fonts and which hold tables, a 2007 sample and a drawing with an underlay.
TEST(DwgMTLoadCorpus, DrawingsReadOnThreadsSaveTheSameFiles) {
  struct ClockScope {
    ClockScope() : previous(odrxSetLocalClockReader(&fixedClock)) {}
    ~ClockScope() { odrxSetLocalClockReader(previous); }
    OdLocalClockReader previous;
  } clock;
  const ThreadPoolModuleScope modules;
  const TestThreadPoolCounts counts(4, 2);
  for (const char* file :
       {"acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1024.dwg", "acadsharp/sample_AC1027.dwg",
        "libredwg/example_2007.dwg", "libredwg/2004/Underlay.dwg"}) {
    SCOPED_TRACE(file);
    std::vector<std::vector<OdUInt8>> single;
    OdString guid;
    {
      FileIoEngineScope scope;
      const OdDbDatabasePtr database =
          scope.host().readDrawingStream(corpusStream(file), false, false);
      guid = OdDbDatabaseImpl::getImpl(database)->getFINGERPRINTGUID();
      single = savedAtEveryRelease(database);
    }
    FileIoEngineScope scope;
    scope.host().setMtMode(1);
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream(file), false, false);
    ASSERT_EQ(database->threadingMode(), 2);
    // A drawing without a GUID is given a new one by each read.
    OdDbDatabaseImpl::getImpl(database)->m_header.m_FINGERPRINTGUID = guid;
    const std::vector<std::vector<OdUInt8>> threaded = savedAtEveryRelease(database);
    for (std::size_t i = 0; i < threaded.size(); ++i) {
      SCOPED_TRACE(int(kDwgReleases[i]));
      EXPECT_EQ(firstDifference(threaded[i], single[i]), "");
    }
  }
}

} // namespace
