/*
 * Exercises the reading and writing file streams against real files, then the Win32-style file
 * calls themselves. A fixture gives each test its own folder and opens streams by engine names,
 * while standard library streams prepare and inspect the same files independently of the code
 * under test. Failing calls run inside a helper that turns an exception into a comparable result.
 * Many checks depend on when bytes reach the disk, so the order of writes, size checks and closes
 * matters.
 */
#include "runtime/streams/OdFileBuf.h"

#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/MemoryStreamImpl.h"
#include "runtime/streams/OdStreamBuf.h"

#include "runtime/testsupport/TestSupport.h"

#include "platform/win32/file/WinFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Files live in a fresh folder, removed with everything in it at the end of each test.
class FileStream : public ::testing::Test {
protected:
  // mkdtemp replaces the X characters in place and creates the folder. On failure m_dir stays
  // empty, which SetUp turns into a test failure.
  FileStream() {
    std::string pattern = (fs::temp_directory_path() / "lumdex-streams-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
      m_dir = pattern;
  }
  ~FileStream() override {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    if (!m_dir.empty())
      fs::remove_all(m_dir, ignored);
  }
  void SetUp() override { ASSERT_FALSE(m_dir.empty()); }

  fs::path path(const char* name) const { return m_dir / name; }
  // The engine's name of a file of the folder.
  OdString name(const char* fileName) const { return odName(path(fileName).string()); }

  // Decodes UTF-8 into UTF-16. The lead byte gives the number of continuation bytes, and each of
  // those adds six bits: E5 AD 90 starts as 5, becomes 0x16D, then 0x5B50. The input must be well
  // formed, since continuation bytes are read without a check.
  static OdString odName(const std::string& utf8) {
    std::u16string wide;
    for (std::size_t i = 0; i < utf8.size();) {
      const auto byte = static_cast<unsigned char>(utf8[i]);
      const int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
      char32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
      for (int k = 1; k <= extra; ++k)
        code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      i += extra + 1;
      // Codes above 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving 0xD83D
      // and 0xDE00.
      if (code >= 0x10000) {
        wide += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        wide += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        wide += static_cast<char16_t>(code);
      }
    }
    return OdString(wide.c_str());
  }

  // The local stream closes on return, so the bytes are in the file before a test opens it.
  void writeFile(const char* fileName, const std::vector<OdUInt8>& bytes) const {
    std::ofstream out(path(fileName), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<OdUInt8> fileBytes(const char* fileName) const {
    std::ifstream in(path(fileName), std::ios::binary);
    return std::vector<OdUInt8>(std::istreambuf_iterator<char>(in), {});
  }
  std::uintmax_t sizeOnDisk(const char* fileName) const { return fs::file_size(path(fileName)); }

  // An exception from open passes to the caller, which lets the failure tests wrap this helper.
  OdSmartPtr<OdRdFileBuf> openRead(const char* fileName,
                                   OdUInt32 disposition = OdFile::kOpenExisting) const {
    auto stream = OdRdFileBuf::createObject();
    stream->open(name(fileName), OdFile::kDenyWrite, OdFile::kRead, disposition);
    return stream;
  }
  // The default disposition empties an existing file; tests that need its content pass another
  // one.
  OdSmartPtr<OdWrFileBuf> openWrite(const char* fileName, OdUInt32 access = OdFile::kWrite,
                                    OdUInt32 disposition = OdFile::kCreateAlways) const {
    auto stream = OdWrFileBuf::createObject();
    stream->open(name(fileName), OdFile::kDenyNo, access, disposition);
    return stream;
  }

  OdTestServicesScope m_services;
  fs::path m_dir;
};

// i * 7 repeats every 256 bytes, so i >> 9 adds one more for each further 512: byte 0 is 0, byte
// 512 is 1 and byte 8192 is 16. A block written or read at the wrong multiple of 512 therefore
// shows up in a comparison.
std::vector<OdUInt8> pattern(std::size_t size) {
  std::vector<OdUInt8> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<OdUInt8>((i * 7 + (i >> 9)) & 0xFF);
  return bytes;
}

template <class S>
std::vector<OdUInt8> readBytes(S& stream, std::size_t count) {
  std::vector<OdUInt8> bytes(count);
  stream.getBytes(bytes.data(), static_cast<OdUInt32>(count));
  return bytes;
}

// The defaults stand for a call that threw nothing, so eOk can be expected like any other code.
struct Thrown {
  OdResult code = eOk;
  bool fileException = false;
  OdString description;
};

// The file exception has its own handler ahead of the general one, so the flag records which type
// arrived. Exceptions of other types pass through and fail the test.
Thrown thrownBy(const std::function<void()>& call) {
  Thrown thrown;
  try {
    call();
  } catch (const OdError_FileException& error) {
    thrown = {error.code(), true, error.description()};
  } catch (const OdError& error) {
    thrown = {error.code(), false, error.description()};
  }
  return thrown;
}

TEST_F(FileStream, WrittenFileReadsBackFromItsMapping) {
  const auto bytes = pattern(40000);
  {
    auto out = openWrite("drawing.bin");
    // Single bytes, small blocks that fill the buffer and a block larger than the buffer.
    for (int i = 0; i < 100; ++i)
      out->putByte(bytes[i]);
    // 8100 of the buffer's 8192 bytes are now waiting. The next block of 9000 exceeds the buffer,
    // so those 8100 must reach the file ahead of it.
    out->putBytes(bytes.data() + 100, 8000);
    out->putBytes(bytes.data() + 8100, 9000);
    out->putBytes(bytes.data() + 17100, 22900);
    EXPECT_EQ(out->tell(), 40000u);
    EXPECT_EQ(out->length(), 40000u);
    out->close();
  }
  // Stops here on a mismatch, because the reading half below compares against the same bytes.
  ASSERT_EQ(fileBytes("drawing.bin"), bytes);

  auto in = openRead("drawing.bin");
  EXPECT_EQ(in->length(), 40000u);
  EXPECT_EQ(in->getShareMode(), static_cast<OdUInt32>(OdFile::kDenyWrite));
  EXPECT_EQ(readBytes(*in, 40000), bytes);
  EXPECT_TRUE(in->isEof());
  // Only a mapped stream refuses to move beyond the file.
  EXPECT_EQ(thrownBy([&] { in->seek(1, OdSeek::kFromEnd); }).code, eFileInternalError);

  OdMemoryStreamPtr copy = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  // Position 10 lies outside the copied range, so finding it unchanged afterwards shows that the
  // mapped copy did not move the stream.
  in->seek(10, OdSeek::kFromStart);
  in->copyDataTo(copy, 100, 20100);
  EXPECT_EQ(in->tell(), 10u);
  // The copy stands after its last written byte and must go back before it can be read.
  copy->rewind();
  EXPECT_EQ(readBytes(*copy, 20000),
            std::vector<OdUInt8>(bytes.begin() + 100, bytes.begin() + 20100));
}

// Covers a missing file, an empty name, each disposition that can clash with what is on disk, an
// unknown disposition and a folder.
TEST_F(FileStream, OpenFailuresCarryTheName) {
  const Thrown missing = thrownBy([&] { openRead("missing.dwg"); });
  EXPECT_EQ(missing.code, eCantOpenFile);
  EXPECT_TRUE(missing.fileException);
  const OdString quoted = OdString(u"\"") + name("missing.dwg") + OdString(u"\"");
  // Only the end of the description is compared, so the wording before the quoted name may change
  // freely.
  EXPECT_EQ(missing.description.rightPart(quoted.length()), quoted);

  const Thrown empty = thrownBy([&] {
    OdRdFileBuf::createObject()->open(OdString(), OdFile::kDenyNo, OdFile::kRead,
                                      OdFile::kOpenExisting);
  });
  // With no name to report, this is a plain OdError rather than a file exception.
  EXPECT_EQ(empty.code, eNoFilename);
  EXPECT_FALSE(empty.fileException);

  // The first creation succeeds and leaves the file behind; the second then fails because it
  // exists.
  EXPECT_EQ(
      thrownBy([&] { openWrite("exists.bin", OdFile::kWrite, OdFile::kCreateNew)->close(); }).code,
      eOk);
  EXPECT_EQ(thrownBy([&] { openWrite("exists.bin", OdFile::kWrite, OdFile::kCreateNew); }).code,
            eCantOpenFile);
  EXPECT_EQ(
      thrownBy([&] { openWrite("absent.bin", OdFile::kWrite, OdFile::kTruncateExisting); }).code,
      eCantOpenFile);
  // Dispositions run from 1 to 5, so 6 must be refused without creating the file.
  EXPECT_EQ(thrownBy([&] { openWrite("bad.bin", OdFile::kWrite, 6); }).code, eCantOpenFile);
  EXPECT_FALSE(fs::exists(path("bad.bin")));
  // A folder is not a file.
  EXPECT_EQ(thrownBy([&] { openRead(".", OdFile::kOpenExisting); }).code, eCantOpenFile);
}

TEST_F(FileStream, AccessNotSuitingTheClassFailsBeforeTheFileIsTouched) {
  writeFile("kept.bin", pattern(10));
  auto reader = OdRdFileBuf::createObject();
  const Thrown readWrite = thrownBy([&] {
    // kCreateAlways would empty the file if the open got that far, so the size of 10 below proves
    // that the refusal came first.
    reader->open(name("kept.bin"), OdFile::kDenyNo, OdFile::kRead | OdFile::kWrite,
                 OdFile::kCreateAlways);
  });
  EXPECT_EQ(readWrite.code, eCantOpenFile);
  EXPECT_TRUE(readWrite.fileException);
  EXPECT_EQ(sizeOnDisk("kept.bin"), 10u);
  EXPECT_EQ(thrownBy([&] {
              // The same object is used again, which also shows that a refused open leaves it
              // usable.
              reader->open(name("new.bin"), OdFile::kDenyNo, OdFile::kWrite, OdFile::kCreateNew);
            }).code,
            eCantOpenFile);
  EXPECT_FALSE(fs::exists(path("new.bin")));

  EXPECT_EQ(thrownBy([&] { openWrite("kept.bin", OdFile::kRead, OdFile::kOpenExisting); }).code,
            eCantOpenFile);
  EXPECT_EQ(sizeOnDisk("kept.bin"), 10u);
}

// A file of zero bytes cannot be mapped, so this reaches the fallback that reads through the
// handle.
TEST_F(FileStream, EmptyFileIsReadThroughTheHandle) {
  writeFile("empty.bin", {});
  auto in = openRead("empty.bin");
  EXPECT_EQ(in->length(), 0u);
  EXPECT_TRUE(in->isEof());
  EXPECT_EQ(thrownBy([&] { in->getByte(); }).code, eUnexpectedEndOfFile);
  // Not mapped: the handle may be placed beyond the end.
  EXPECT_EQ(in->seek(5, OdSeek::kFromStart), 5u);
  EXPECT_TRUE(in->isEof());
}

TEST_F(FileStream, ReadingStreamsRefuseToWrite) {
  writeFile("data.bin", pattern(10));
  writeFile("empty.bin", {});
  // One file is mapped and the other is read through its handle, so both paths of the class must
  // refuse.
  for (const char* fileName : {"data.bin", "empty.bin"}) {
    SCOPED_TRACE(fileName);
    auto in = openRead(fileName);
    const OdUInt8 byte = 1;
    EXPECT_EQ(thrownBy([&] { in->putByte(1); }).code, eFileWriteError);
    EXPECT_EQ(thrownBy([&] { in->putBytes(&byte, 1); }).code, eFileWriteError);
    EXPECT_EQ(thrownBy([&] { in->truncate(); }).code, eFileWriteError);
  }
  EXPECT_EQ(fileBytes("data.bin"), pattern(10));
}

TEST_F(FileStream, MappedReadsPastTheEndLeaveThePosition) {
  writeFile("ten.bin", pattern(10));
  auto in = openRead("ten.bin");
  in->seek(6, OdSeek::kFromStart);
  // Only 4 bytes remain after position 6, so a request for 10 fails as a whole instead of
  // delivering a part.
  EXPECT_EQ(thrownBy([&] { readBytes(*in, 10); }).code, eUnexpectedEndOfFile);
  EXPECT_EQ(in->tell(), 6u);

  // One seek from position 6 in a file of 10 bytes: the expected code, and the position
  // afterwards, which is 6 again where the move is refused or ignored.
  struct Row {
    const char* name;
    OdInt64 offset;
    OdInt32 origin;
    OdResult code;
    OdUInt64 position;
  };
  const Row rows[] = {
      {"start, to the end", 10, 0, eOk, 10},
      {"start, negative", -1, 0, eFileInternalError, 6},
      {"start, beyond", 11, 0, eFileInternalError, 6},
      {"here, back to 0", -6, 1, eOk, 0},
      {"here, before 0", -7, 1, eFileInternalError, 6},
      {"end, whole file", -10, 2, eOk, 0},
      {"end, forward", 1, 2, eFileInternalError, 6},
      {"end, most negative", INT64_MIN, 2, eFileInternalError, 6},
      {"unknown origin", 3, 7, eOk, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Accepted rows move the stream, so each row starts from 6 again.
    in->seek(6, OdSeek::kFromStart);
    EXPECT_EQ(thrownBy([&] { in->seek(row.offset, row.origin); }).code, row.code);
    EXPECT_EQ(in->tell(), row.position);
  }
}

// Filling the buffer exactly does not write it; the byte that no longer fits does. After 8192
// single bytes the file is still empty, and the next one pushes those 8192 out and waits alone.
TEST_F(FileStream, WritesAreGatheredIn8192Bytes) {
  auto out = openWrite("gathered.bin");
  for (int i = 0; i < 8192; ++i)
    out->putByte(static_cast<OdUInt8>(i));
  EXPECT_EQ(sizeOnDisk("gathered.bin"), 0u);
  // Buffered bytes count for the position and the length, not for the end test.
  EXPECT_EQ(out->tell(), 8192u);
  EXPECT_EQ(out->length(), 8192u);
  // The end test looks at the handle, which is at 0 in a file of 0 bytes.
  EXPECT_TRUE(out->isEof());
  out->putByte(0xFF);
  EXPECT_EQ(sizeOnDisk("gathered.bin"), 8192u);

  // A block larger than the buffer goes straight out, after the bytes gathered before it.
  const auto block = pattern(8193);
  out->putBytes(block.data(), 8193);
  // The single waiting byte went first, then the block: 16386 bytes in all, before any close.
  EXPECT_EQ(sizeOnDisk("gathered.bin"), 8192u + 1 + 8193);
  out->close();

  auto expected = std::vector<OdUInt8>();
  for (int i = 0; i < 8192; ++i)
    expected.push_back(static_cast<OdUInt8>(i));
  expected.push_back(0xFF);
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(fileBytes("gathered.bin"), expected);
}

// Seeking writes the 20 bytes out, so the cut at 10 acts on the real file, and three new bytes
// then bring position and length to 13. Read access is requested as well because the test reads
// back through the same stream.
TEST_F(FileStream, BufferedBytesFollowSeeksAndCuts) {
  auto out = openWrite("cut.bin", OdFile::kRead | OdFile::kWrite);
  const auto bytes = pattern(20);
  out->putBytes(bytes.data(), 20);
  EXPECT_EQ(out->seek(10, OdSeek::kFromStart), 10u);
  out->truncate();
  out->putBytes(bytes.data(), 3);
  EXPECT_EQ(out->tell(), 13u);
  EXPECT_EQ(out->length(), 13u);

  // Reading writes the buffer out first.
  out->seek(8, OdSeek::kFromStart);
  // From 8 the read crosses the cut: two bytes of the first write, then the three that replaced
  // the rest. It ends at 13, so one more byte fails.
  EXPECT_EQ(readBytes(*out, 5),
            (std::vector<OdUInt8>{bytes[8], bytes[9], bytes[0], bytes[1], bytes[2]}));
  EXPECT_EQ(thrownBy([&] { out->getByte(); }).code, eUnexpectedEndOfFile);

  OdMemoryStreamPtr copy = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  out->copyDataTo(copy, 2, 6);
  // A reversed range adds nothing, so the copy keeps the 4 bytes of the first call and the source
  // stands at 6.
  out->copyDataTo(copy, 6, 2);
  EXPECT_EQ(out->tell(), 6u);
  EXPECT_EQ(copy->length(), 4u);
  EXPECT_EQ(thrownBy([&] { out->copyDataTo(nullptr, 2, 6); }).code, eNullObjectPointer);
  out->close();
  EXPECT_EQ(sizeOnDisk("cut.bin"), 13u);
}

TEST_F(FileStream, ReopeningAndReleasingWriteTheBufferOut) {
  auto out = openWrite("first.bin");
  out->putBytes("abcde", 5);
  // Opening another file closes the current one first, and that writes the five waiting bytes to
  // the first file.
  out->open(name("second.bin"), OdFile::kDenyReadWrite, OdFile::kWrite, OdFile::kCreateAlways);
  EXPECT_EQ(sizeOnDisk("first.bin"), 5u);
  EXPECT_EQ(out->fileName(), name("second.bin"));
  EXPECT_EQ(out->getShareMode(), static_cast<OdUInt32>(OdFile::kDenyReadWrite));
  out->putBytes("xyz", 3);
  // Dropping the only reference destroys the stream, whose destructor has to write the last three
  // bytes.
  out.release();
  EXPECT_EQ(fileBytes("second.bin"), (std::vector<OdUInt8>{'x', 'y', 'z'}));

  auto closed = openWrite("third.bin");
  closed->close();
  EXPECT_TRUE(closed->fileName().isEmpty());
  EXPECT_EQ(closed->getShareMode(), 0u);
  // A closed stream must refuse the byte at once instead of buffering it for a file it no longer
  // has.
  EXPECT_EQ(thrownBy([&] { closed->putByte(1); }).code, eFileWriteError);
}

// The device /dev/full can be opened but fails writes as if the disk were full, which gives a
// repeatable write error. Systems without it skip the test.
TEST_F(FileStream, WriteFailuresAreReportedAndTheStreamStaysUsable) {
  if (!fs::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  const OdString full(u"/dev/full");
  const auto block = pattern(9000);

  // A direct write fails at once; the stream stays open and drops its buffer at close.
  auto out = OdWrFileBuf::createObject();
  out->open(full, OdFile::kDenyNo, OdFile::kWrite, OdFile::kOpenExisting);
  const Thrown direct = thrownBy([&] { out->putBytes(block.data(), 9000); });
  EXPECT_EQ(direct.code, eFileWriteError);
  EXPECT_TRUE(direct.fileException);
  // Goes only into the buffer. Since an earlier write failed, close discards it without another
  // attempt and so reports nothing.
  out->putByte(1);
  EXPECT_EQ(thrownBy([&] { out->close(); }).code, eOk);

  // A failing final write: an explicit close reports it and still releases the file.
  out->open(full, OdFile::kDenyNo, OdFile::kWrite, OdFile::kOpenExisting);
  out->putBytes(block.data(), 100);
  EXPECT_EQ(thrownBy([&] { out->close(); }).code, eFileWriteError);
  EXPECT_TRUE(out->fileName().isEmpty());

  // Destruction swallows it.
  out->open(full, OdFile::kDenyNo, OdFile::kWrite, OdFile::kOpenExisting);
  out->putBytes(block.data(), 100);
  // An exception leaving the destructor would end the process, so reaching the end of the test is
  // the check.
  out.release();
}

TEST_F(FileStream, NamesReachTheSystemAsUtf8WithEitherSeparator) {
  fs::create_directory(path("子目录"));
  auto out = openWrite("子目录/图纸.bin");
  out->putBytes("dwg", 3);
  out->close();
  EXPECT_EQ(sizeOnDisk("子目录/图纸.bin"), 3u);

  // Written for Windows: backslashes are tried as slashes when the name does not exist.
  const OdString windowsName = odName(m_dir.string() + "\\子目录\\图纸.bin");
  auto in = OdRdFileBuf::createObject();
  in->open(windowsName, OdFile::kDenyNo, OdFile::kRead, OdFile::kOpenExisting);
  EXPECT_EQ(in->length(), 3u);
  // The stream reports the name it was given, not the spelling that matched on disk.
  EXPECT_EQ(in->fileName(), windowsName);
  EXPECT_NE(GetFileAttributesW(windowsName.wideChars()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileStream, PositionsAndSizesBeyond4GiB) {
  // Cut to 32 bits this size would read as 16, so a lost high half shows up in the checks below.
  constexpr OdUInt64 kSize = (OdUInt64(1) << 32) + 16;
  { std::ofstream touch(path("large.bin")); }
  std::error_code error;
  // Extends the file with zeros, which takes little disk space where sparse files are supported; a
  // refusal skips the test.
  fs::resize_file(path("large.bin"), kSize, error);
  if (error)
    GTEST_SKIP() << "no sparse file of 4 GiB here";

  // Opens the existing file, because the helper's default disposition would empty it.
  auto out = openWrite("large.bin", OdFile::kRead | OdFile::kWrite, OdFile::kOpenExisting);
  EXPECT_EQ(out->length(), kSize);
  EXPECT_EQ(out->seek(0, OdSeek::kFromEnd), kSize);
  EXPECT_TRUE(out->isEof());
  out->putBytes("tail", 4);
  EXPECT_EQ(out->tell(), kSize + 4);
  EXPECT_EQ(out->length(), kSize + 4);
  // Steps back across the old end: kSize + 4 less 8 is kSize - 4, which is inside the file again.
  EXPECT_EQ(out->seek(-8, OdSeek::kFromCurrent), kSize - 4);
  EXPECT_FALSE(out->isEof());
  out->close();

  auto in = openRead("large.bin");
  EXPECT_EQ(in->length(), kSize + 4);
  EXPECT_EQ(in->seek(-6, OdSeek::kFromEnd), kSize - 2);
  // Reading starts two bytes before the old end, so two zeros of the extension precede the
  // appended text.
  EXPECT_EQ(readBytes(*in, 6), (std::vector<OdUInt8>{0, 0, 't', 'a', 'i', 'l'}));
  EXPECT_TRUE(in->isEof());
}

TEST_F(FileStream, SystemCallsFollowWindowsConventions) {
  writeFile("calls.bin", pattern(100));
  const OdString fileName = name("calls.bin");
  HANDLE file = CreateFileW(fileName.wideChars(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // OPEN_ALWAYS succeeds on an existing file and still sets this code. The last error is read
  // directly after the call, before another call can replace it.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  // A 32-bit move without a high word; a move before the start fails and keeps the position.
  EXPECT_EQ(SetFilePointer(file, 40, nullptr, FILE_BEGIN), 40u);
  EXPECT_EQ(SetFilePointer(file, -50, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  LONG high = 0;
  // A zero move with a high word queries the 64-bit position and confirms that the refused move to
  // -10 changed nothing.
  EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_CURRENT), 40u);
  DWORD read = 0;
  char buffer[100];
  // Reading 100 bytes from position 40 succeeds with the 60 that remain; a short read at the end
  // is not an error.
  EXPECT_TRUE(ReadFile(file, buffer, 100, &read, nullptr));
  EXPECT_EQ(read, 60u);
  DWORD written = 0;
  // The handle was opened with GENERIC_READ alone.
  EXPECT_FALSE(WriteFile(file, buffer, 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // The mapping and its view outlive the file handle.
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  // A failed mapping is reported as null, unlike a failed CreateFileW, which returns
  // INVALID_HANDLE_VALUE.
  ASSERT_NE(mapping, nullptr);
  EXPECT_TRUE(CloseHandle(file));
  // Zero offsets and a zero length map the file from its start to its end.
  const auto* view = static_cast<const OdUInt8*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_EQ(std::vector<OdUInt8>(view, view + 100), pattern(100));
  EXPECT_TRUE(UnmapViewOfFile(view));
  // The view is already gone, so a second release must fail, as must closing the file handle
  // again.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // Joining an empty name yields the folder's path with a trailing slash, which must still be
  // recognised as a directory.
  EXPECT_EQ(GetFileAttributesW(name("").wideChars()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(fileName.wideChars()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesW(name("none").wideChars()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace
