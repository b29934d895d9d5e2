// Input streams of the DWF reader: memory, monitored and file streams, and the reader's text.

#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfString.h"
#include "platform/dwf/tests/DwfPackageWriter.h"

#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using lumdex::dwf::test::bytesOf;

// One stream serves the whole test, so each step starts where the previous one stopped.
TEST(DwfStreams, BufferStreamReadsSeeksAndRefusesPositionsOutside) {
  DWFBufferInputStream stream(bytesOf("0123456789"));
  char buffer[8] = {};
  EXPECT_EQ(stream.available(), 10u);
  EXPECT_EQ(stream.read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(stream.available(), 6u);

  struct Row {
    int origin;
    std::int64_t offset;
    std::int64_t position;
  };
  // The first read leaves the position at 4. The rows then go to 7, back 2 to 5, to 9 and to 10,
  // so their order matters. Position 10, just behind the last byte, is valid.
  for (const Row& row :
       {Row{DWFInputStream::kFromStart, 7, 7}, Row{DWFInputStream::kFromCurrent, -2, 5},
        Row{DWFInputStream::kFromEnd, -1, 9}, Row{DWFInputStream::kFromEnd, 0, 10}}) {
    SCOPED_TRACE(row.origin);
    EXPECT_EQ(stream.seek(row.origin, row.offset), row.position);
  }
  // At the end a read gives nothing.
  EXPECT_EQ(stream.read(buffer, 8), 0u);
  EXPECT_EQ(stream.available(), 0u);

  // These must throw: before the start, one past the end, a sum that would overflow 64 bits from
  // position 10, and an origin of 7 that names none of the three. The `position` column is not
  // used here.
  for (const Row& row :
       {Row{DWFInputStream::kFromStart, -1, 0}, Row{DWFInputStream::kFromEnd, 1, 0},
        Row{DWFInputStream::kFromCurrent, INT64_MAX, 0}, Row{7, 0, 0}}) {
    SCOPED_TRACE(row.offset);
    try {
      stream.seek(row.origin, row.offset);
      // Reached only when seek returns without throwing; otherwise the test would pass silently.
      ADD_FAILURE() << "seek outside the stream was accepted";
    } catch (const DWFException& error) {
      EXPECT_EQ(std::u16string(error.type()), u"DWFIOException");
    }
  }
  // A failed seek leaves the position.
  EXPECT_EQ(stream.seek(DWFInputStream::kFromCurrent, 0), 10);
}

TEST(DwfStreams, MonitoredStreamReportsEveryReadAndOwnsWhatItIsGiven) {
  struct Call {
    std::size_t requested, read;
  };
  // Writes through pointers to variables of the test, so that the calls and the destruction can
  // still be checked once the monitor is gone.
  struct Recorder : DWFMonitoredInputStream::Monitor {
    std::vector<Call>* calls;
    bool* destroyed;
    Recorder(std::vector<Call>* c, bool* d) : calls(c), destroyed(d) {}
    ~Recorder() override { *destroyed = true; }
    void notify(const void*, std::size_t requested, std::size_t read) override {
      calls->push_back({requested, read});
    }
  };
  std::vector<Call> calls;
  bool monitorDestroyed = false;
  {
    // The `true` here and in attach hands over ownership, so neither object is deleted by the
    // test.
    DWFMonitoredInputStream stream(new DWFBufferInputStream(bytesOf("abcdefghij")), true);
    stream.attach(new Recorder(&calls, &monitorDestroyed), true);
    char buffer[16];
    EXPECT_EQ(stream.read(buffer, 4), 4u);
    EXPECT_EQ(stream.available(), 6u);
    // Only 6 of the 16 requested bytes are left, and the monitor must hear both numbers.
    EXPECT_EQ(stream.read(buffer, 16), 6u);
    // A read at the end still has to be reported, with 0 bytes read. The seek after it must not
    // be, which is why exactly three calls are expected.
    EXPECT_EQ(stream.read(buffer, 5), 0u);
    EXPECT_EQ(stream.seek(DWFInputStream::kFromStart, 2), 2);
  }
  EXPECT_TRUE(monitorDestroyed);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].requested, 4u);
  EXPECT_EQ(calls[0].read, 4u);
  EXPECT_EQ(calls[1].requested, 16u);
  EXPECT_EQ(calls[1].read, 6u);
  EXPECT_EQ(calls[2].read, 0u);

  // Borrowed stream and monitor outlive the monitored stream; a detached monitor hears nothing.
  DWFBufferInputStream borrowed(bytesOf("xyz"));
  calls.clear();
  monitorDestroyed = false;
  // Lives on the stack, so the stream must not delete it. The flag and the vector are declared
  // earlier and therefore outlive it.
  Recorder monitor(&calls, &monitorDestroyed);
  {
    DWFMonitoredInputStream stream(&borrowed, false);
    stream.attach(&monitor, false);
    char c;
    stream.read(&c, 1);
    stream.detach();
    stream.read(&c, 1);
  }
  // Both reads moved the borrowed stream, leaving 1 of its 3 bytes, but only the one before detach
  // was reported.
  EXPECT_FALSE(monitorDestroyed);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(borrowed.available(), 1u);
}

TEST(DwfStreams, FileStreamReadsTheFileAndMissingFilesAreIoFailures) {
  const fs::path folder = fs::temp_directory_path() / "lumdex-dwf-streams";
  // Does not fail when the folder is left over from an interrupted run.
  fs::create_directories(folder);
  // The name outside ASCII checks that the path survives the conversion from UTF-8 to DWFString
  // and back to a file name.
  const fs::path path = folder / "数据.bin";
  lumdex::dwf::test::writeFileBytes(path.string(), bytesOf("package bytes"));

  DWFFileInputStream file(DWFString::fromUtf8(path.string()));
  EXPECT_EQ(file.available(), 13u);
  // Five bytes before the end of 13 is position 8, where the word "bytes" starts; the read of 8
  // below therefore gets 5.
  EXPECT_EQ(file.seek(DWFInputStream::kFromEnd, -5), 8);
  char buffer[8] = {};
  EXPECT_EQ(file.read(buffer, 8), 5u);
  EXPECT_EQ(std::string(buffer, 5), "bytes");
  EXPECT_EQ(file.available(), 0u);

  // The folder exists but is not a file, so checking for existence alone would not be enough to
  // refuse it.
  for (const fs::path& missing : {folder / "missing.dwf", folder}) {
    try {
      DWFFileInputStream none(DWFString::fromUtf8(missing.string()));
      ADD_FAILURE() << "opened " << missing;
    } catch (const DWFException& error) {
      EXPECT_EQ(std::u16string(error.type()), u"DWFIOException");
      EXPECT_NE(std::string(error.what()).find("Cannot open"), std::string::npos);
      EXPECT_GT(error.line(), 0u);
    }
  }
  fs::remove_all(folder);
}

// Of the malformed bytes below, FF never occurs in UTF-8 and C3 announces a second byte that does
// not come; each must give one U+FFFD. That literal is split in two because the escape \xFF would
// otherwise take the following b as another hex digit.
TEST(DwfStreams, StringsConvertBetweenUtf8AndUtf16) {
  // The last character takes four bytes in UTF-8 and a surrogate pair in UTF-16, so the round trip
  // covers code points above U+FFFF as well.
  const DWFString text = DWFString::fromUtf8("Layout 布局 \xF0\x9F\x98\x80");
  EXPECT_EQ(text.str(), u"Layout 布局 \U0001F600");
  EXPECT_EQ(text.toUtf8(), "Layout 布局 \xF0\x9F\x98\x80");
  // Bytes that are no UTF-8 become replacement characters; the rest is kept.
  EXPECT_EQ(DWFString::fromUtf8("a\xFF"
                                "b\xC3")
                .str(),
            u"a\uFFFDb\uFFFD");
  EXPECT_TRUE(DWFString() == u"");
  EXPECT_TRUE(DWFString(u"x") < DWFString(u"y"));
}

} // namespace
