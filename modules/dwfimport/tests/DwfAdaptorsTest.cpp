// The adaptors between engine and DWF reader: progress arithmetic of the monitor and the stream
// wrapper, the wrapper's reads and seeks, package-open failure kinds and the W2D stream actions.

#include "modules/dwfimport/module/DwfStreamAdaptors.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "platform/dwf/DwfPackage.h"
#include "platform/dwf/tests/DwfPackageWriter.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace TD_DWF_IMPORT;
using lumdex::dwf::test::bytesOf;
using lumdex::dwf::test::manifestXml;
using lumdex::dwf::test::PackageEntry;
using lumdex::dwf::test::writeDwfPackage;

namespace {

// Records what a progress holder does to its meter: how often it was started, its limit and the
// single steps made. The tests read the counters straight from the public fields.
class CountingMeter : public OdDbHostAppProgressMeter {
public:
  void start(const OdString&) override { ++started; }
  void stop() override {}
  void meterProgress() override { ++steps; }
  void setLimit(OdInt32 max) override { limit = max; }

  int started = 0;
  int steps = 0;
  OdInt32 limit = 0;
};

// Hands out the same meter on each request, so the steps of all holders add up in one place. A
// meter counts as returned only if it is the one lent, so returned equals 1 after one proper
// give-back.
class MeterHost : public OdTestHostAppServices {
public:
  OdDbHostAppProgressMeter* newProgressMeter() override {
    ++lent;
    return &meter;
  }
  void releaseProgressMeter(OdDbHostAppProgressMeter* given) override {
    if (given == &meter)
      ++returned;
  }

  CountingMeter meter;
  int lent = 0;
  int returned = 0;
};

class DwfAdaptors : public ::testing::Test {
protected:
  // The progress holders are built from the database alone and reach the meter through its
  // services, so the host has to be in place before a test makes its first holder.
  void SetUp() override { OdDbDatabaseImpl::getImpl(target.database)->m_pAppServices = &host; }

  // Declared before the database because members are destroyed in reverse order: the database,
  // which points to this host, goes first.
  OdStaticRxObject<MeterHost> host;
  OdTestEntityScope scope;
  OdTestEntityDatabase target;
};

// Byte i holds i modulo 256, so a test can tell from a value which position was read. With pages
// of 256 bytes, a stream of 1000 spans four pages.
OdSmartPtr<OdStreamBuf> streamOf(std::size_t size) {
  OdSmartPtr<OdStreamBuf> stream = OdMemoryStream::createWithPageSize(256);
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t(0));
  // An empty vector may have a null data pointer, so nothing is written for size 0.
  if (size)
    stream->putBytes(bytes.data(), static_cast<OdUInt32>(size));
  // Writing leaves the position at the end; without the rewind the first read would find no bytes.
  stream->rewind();
  return stream;
}

} // namespace

TEST_F(DwfAdaptors, MonitorSpreadsTheStreamOverItsStepsFromTheHoldersCount) {
  {
    // The inner scope ends the holders before the host's returned count is checked, since the
    // meter is given back in the destructor.
    DwfProgressHolder import(target.database.get());
    EXPECT_EQ(host.lent, 1);
    EXPECT_EQ(host.meter.limit, 100);
    EXPECT_EQ(host.meter.started, 1);
    import.advanceTo(10);

    // A borrowed copy goes on from the import's count; the import's own count stays.
    DwfProgressHolder request = import.borrowed();
    // The monitor spreads 50 steps over 1000 bytes and begins at the copy's count of 10, so it
    // ends at 60.
    ProgressMonitor monitor(request, 1000, 50.0);
    std::vector<OdInt32> counts;
    for (int read = 0; read < 4; ++read) {
      monitor.notify(nullptr, 250, 250);
      counts.push_back(request.count());
    }
    // Each 250 bytes are worth 12.5 steps and fractions are dropped: 22.5 gives 22, then 35, 47.5
    // gives 47, then 60.
    EXPECT_EQ(counts, (std::vector<OdInt32>{22, 35, 47, 60}));
    EXPECT_EQ(import.count(), 10);
    // Both holders drive one meter: 10 steps from the import and 50 from its copy.
    EXPECT_EQ(host.meter.steps, 60);

    // A stream of no bytes makes no steps.
    ProgressMonitor empty(request, 0, 50.0);
    empty.notify(nullptr, 10, 0);
    empty.notify(nullptr, 10, 10);
    EXPECT_EQ(request.count(), 60);
  }
  // Only the import's holder gives the meter back, once.
  EXPECT_EQ(host.returned, 1);
}

TEST_F(DwfAdaptors, WrapperReadsSeeksAndAdvancesToTheShareRead) {
  const OdSmartPtr<OdStreamBuf> stream = streamOf(1000);
  DwfProgressHolder progress(target.database.get());
  DWFInputStreamWrapper wrapper(stream.get(), &progress);
  EXPECT_EQ(wrapper.available(), 1000u);

  std::vector<std::uint8_t> buffer(2000);
  // One read of all 1000 bytes is the whole share, so the count goes straight to 100.
  EXPECT_EQ(wrapper.read(buffer.data(), 1000), 1000u);
  EXPECT_EQ(progress.count(), 100);
  EXPECT_EQ(buffer[999], std::uint8_t(999 % 256));
  EXPECT_EQ(wrapper.available(), 0u);
  // At the end a read returns 0 and the count stays at 100.
  EXPECT_EQ(wrapper.read(buffer.data(), 10), 0u);
  EXPECT_EQ(progress.count(), 100);

  struct Seek {
    int origin;
    std::int64_t offset;
    std::int64_t result;
    OdUInt64 position;
  };
  // The rows run in order and each starts where the one before stopped: 100, then 100 + 50 = 150,
  // then 1000 - 10 = 990. An unknown origin returns 0 and leaves the position at 990.
  const Seek seeks[] = {
      {DWFInputStream::kFromStart, 100, 100, 100},
      {DWFInputStream::kFromCurrent, 50, 150, 150},
      {DWFInputStream::kFromEnd, -10, 990, 990},
      {3, 5, 0, 990},
      {-1, 5, 0, 990},
  };
  for (const Seek& seek : seeks) {
    EXPECT_EQ(wrapper.seek(seek.origin, seek.offset), seek.result) << seek.origin;
    // The stream is asked directly, because the 0 returned for an unknown origin does not tell
    // where it stands.
    EXPECT_EQ(stream->tell(), seek.position) << seek.origin;
  }
  // A request beyond the end is shortened.
  EXPECT_EQ(wrapper.read(buffer.data(), 2000), 10u);
  // The ten bytes left start at 990, and 990 modulo 256 is 222.
  EXPECT_EQ(buffer[0], std::uint8_t(990 % 256));

  // Halves of the share round away from zero; an empty stream moves nothing.
  const OdSmartPtr<OdStreamBuf> small = streamOf(8);
  DwfProgressHolder second(target.database.get());
  DWFInputStreamWrapper halves(small.get(), &second);
  // One byte of eight is 12.5 of 100 steps, which becomes 13 here, while the monitor above cuts
  // 22.5 to 22.
  halves.read(buffer.data(), 1);
  EXPECT_EQ(second.count(), 13);
  const OdSmartPtr<OdStreamBuf> nothing = streamOf(0);
  DWFInputStreamWrapper empty(nothing.get(), &second);
  // A length of 0 leaves no share to compute; the count stays at the 13 reached by the previous
  // wrapper on the same holder.
  EXPECT_EQ(empty.read(buffer.data(), 4), 0u);
  EXPECT_EQ(second.count(), 13);
}

TEST_F(DwfAdaptors, PackageOpenFailuresGiveTheirKind) {
  const std::vector<PackageEntry> entries = {
      {"manifest.xml", bytesOf(manifestXml(""))},
  };
  const std::vector<std::uint8_t> plain = writeDwfPackage(entries);
  // The same entries as the plain package, so the two differ only in the password.
  const std::vector<std::uint8_t> locked = writeDwfPackage(entries, "right");
  struct Case {
    const char* what;
    const std::vector<std::uint8_t>* bytes;
    const char16_t* password;
    bool opens;
    int failure;
  };
  const Case cases[] = {
      {"plain", &plain, u"", true, 0},
      {"locked, right password", &locked, u"right", true, 0},
      {"locked, no password", &locked, u"", false, kPackageInvalidPassword},
      {"locked, wrong password", &locked, u"wrong", false, kPackageInvalidPassword},
  };
  for (const Case& test : cases) {
    DWFBufferInputStream stream(test.bytes->data(), test.bytes->size());
    // Starts at 0 for each case, so a successful open is also shown to leave no failure kind
    // behind.
    int failure = 0;
    const auto reader = openDwfPackageReader(stream, test.password, failure);
    EXPECT_EQ(reader != nullptr, test.opens) << test.what;
    EXPECT_EQ(failure, test.failure) << test.what;
  }

  // A package cut inside its first entry's local header fails with a kind, never an exception.
  const std::vector<std::uint8_t> cut(plain.begin(), plain.begin() + 40);
  DWFBufferInputStream stream(cut.data(), cut.size());
  int failure = 0;
  // Only a null reader and some nonzero kind are required here, not a particular kind.
  EXPECT_EQ(openDwfPackageReader(stream, u"", failure), nullptr);
  EXPECT_NE(failure, 0);
}

TEST_F(DwfAdaptors, StreamActionsReadAndSeekTheFilesStream) {
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6};
  DWFBufferInputStream stream(bytes.data(), bytes.size());
  WT_File file;
  // The actions get nothing but the file, and find their stream through this user data.
  file.set_stream_user_data(&stream);

  std::uint8_t buffer[8] = {};
  std::int32_t read = -1;
  std::int32_t moved = -1;
  EXPECT_EQ(dwfStreamReadAction(file, 2, read, buffer), WT_Result::Success);
  EXPECT_EQ(read, 2);
  // The seek is relative: after two bytes read it moves from 2 to 4, so the next byte is 5.
  EXPECT_EQ(dwfStreamSeekAction(file, 2, moved), WT_Result::Success);
  EXPECT_EQ(moved, 2);
  // Eight bytes are asked for and two are left; the short read is still a success, with the true
  // number in read.
  EXPECT_EQ(dwfStreamReadAction(file, 8, read, buffer), WT_Result::Success);
  EXPECT_EQ(read, 2);
  EXPECT_EQ(buffer[0], 5);
  // The end of the stream is reported as Success with 0 bytes, not as an error.
  EXPECT_EQ(dwfStreamReadAction(file, 8, read, buffer), WT_Result::Success);
  EXPECT_EQ(read, 0);

  WT_File unattached;
  // A file with no stream attached behaves like one at its end.
  EXPECT_EQ(dwfStreamReadAction(unattached, 8, read, buffer), WT_Result::Success);
  EXPECT_EQ(read, 0);
}

TEST_F(DwfAdaptors, AccessFindsThePartsOfAPage) {
  // Lists the page, an image beside it, an image at the root and an image that has no entry in the
  // package below.
  const std::string sections = manifestXml(
      "<dwf:Section type=\"com.autodesk.dwf.ePlot\" name=\"A\" title=\"Page\"><dwf:Toc>"
      "<dwf:Resource role=\"2d streaming graphics\" mime=\"application/vnd.ms-package.xps-"
      "fixedpage+xml\" href=\"Pages/1.fpage\"/>"
      "<dwf:Resource role=\"raster reference\" mime=\"image/png\" href=\"Pages/x.png\"/>"
      "<dwf:Resource role=\"raster reference\" mime=\"image/png\" href=\"y.png\"/>"
      "<dwf:Resource role=\"raster reference\" mime=\"image/png\" href=\"Pages/gone.png\"/>"
      "</dwf:Toc></dwf:Section>");
  // Each image has its own text, so the bytes read show which part a name led to.
  const std::vector<std::uint8_t> package = writeDwfPackage({{"manifest.xml", bytesOf(sections)},
                                                             {"Pages/1.fpage", bytesOf("page")},
                                                             {"Pages/x.png", bytesOf("ex")},
                                                             {"y.png", bytesOf("why")}});
  DWFBufferInputStream input(package.data(), package.size());
  DWFPackageReader reader(input);
  DWFSection* section = reader.getManifest().getSections()->get();
  ASSERT_NE(section, nullptr);
  // Relative names are resolved from this page's folder, Pages.
  Access access(section, section->findResourceByHREF(u"Pages/1.fpage"));

  struct Row {
    const char16_t* name;
    WT_Opc_Result result;
    const char* bytes;
  };
  // From Pages, "../y.png" leads to /y.png and "sub/../x.png" to /Pages/x.png, while "../../y.png"
  // climbs above the root and is not found.
  const Row rows[] = {
      // Beside the first resource.
      {u"./x.png", WT_Opc_Result::Success, "ex"},
      // By its reference.
      {u"y.png", WT_Opc_Result::Success, "why"},
      {u"./y.png", WT_Opc_Result::Success, "why"},
      // Part names, absolute or relative to the page's.
      {u"/Pages/x.png", WT_Opc_Result::Success, "ex"},
      {u"/y.png", WT_Opc_Result::Success, "why"},
      {u"../y.png", WT_Opc_Result::Success, "why"},
      {u"sub/../x.png", WT_Opc_Result::Success, "ex"},
      {u"../../y.png", WT_Opc_Result::Part_Not_Found, ""},
      {u"/x", WT_Opc_Result::Part_Not_Found, ""},
      {u"a/b", WT_Opc_Result::Part_Not_Found, ""},
      {u"http://example.com/y.png", WT_Opc_Result::Part_Name_Not_Relative, ""},
      {u"nothing.png", WT_Opc_Result::Part_Not_Found, ""},
      // Listed, but the package has no such entry.
      {u"./gone.png", WT_Opc_Result::Stream_Open_Failed, ""},
  };
  for (const Row& row : rows) {
    std::unique_ptr<DWFInputStream> stream;
    EXPECT_EQ(access.getPartInputStream(row.name, &stream), row.result)
        << OdString(row.name).ansiChars();
    std::string read;
    // A failed lookup leaves the pointer null and the text empty, which matches the empty bytes of
    // the failing rows.
    if (stream) {
      char buffer[16];
      read.assign(buffer, stream->read(buffer, sizeof buffer));
    }
    EXPECT_EQ(read, row.bytes) << OdString(row.name).ansiChars();
  }
  // The part exists, so the result comes from the missing target alone.
  EXPECT_EQ(access.getPartInputStream(u"y.png", nullptr), WT_Opc_Result::No_Stream_Target);
  EXPECT_EQ(access.getPartOutputStream(u"image/png", u"z.png"), WT_Opc_Result::Success);
}
