/*
 * Exercises the stream base class and its two implementations, one that keeps its bytes in pages
 * and one that works inside a buffer the caller owns. The fixture registers the stream classes
 * before a test and unregisters them after it. Paged streams are checked by random operations
 * mirrored on a byte vector and by small cases at page boundaries. The default copy runs between a
 * source and a sink that store no bytes. Error cases go through one helper that turns a thrown
 * error into its code, and several then check that the position did not move.
 */
#include "runtime/streams/OdStreamBuf.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/MemoryStreamImpl.h"
#include "runtime/streams/OdFlatMemStream.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// The run time as the start-up leaves it for the stream classes.
class Stream : public ::testing::Test {
protected:
  // The base class goes first because the two other classes have it as their parent.
  Stream() {
    OdStreamBuf::rxInit();
    OdMemoryStream::rxInit();
    OdFlatMemStream::rxInit();
  }
  // Reverse order of registration, so the parent class goes last.
  ~Stream() override {
    OdFlatMemStream::rxUninit();
    OdMemoryStream::rxUninit();
    OdStreamBuf::rxUninit();
  }

  // As a member it is constructed before the constructor body and destroyed after the destructor
  // body, so the run time is up during both registration and its undoing.
  OdTestRuntimeScope m_runtime;
};

// Gives eOk when the call returns normally, so an expected error code also fails the comparison if
// nothing was thrown. Exceptions other than OdError pass through to the test framework.
template <class Call>
OdResult codeThrownBy(Call call) {
  try {
    call();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// The i >> 8 term keeps the pattern from repeating every 256 bytes: with seed 1, byte 0 is 17 and
// byte 256 is 18. Without it, data taken from the wrong 256-byte page would compare equal.
std::vector<OdUInt8> pattern(std::size_t size, unsigned seed = 1) {
  std::vector<OdUInt8> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<OdUInt8>((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
  return bytes;
}

// Reads `count` bytes from the position.
template <class S>
std::vector<OdUInt8> readBytes(S& stream, std::size_t count) {
  std::vector<OdUInt8> bytes(count);
  stream.getBytes(bytes.data(), static_cast<OdUInt32>(count));
  return bytes;
}

// Random writes, reads, seeks and truncations against a plain byte vector. Small pages make the
// page walk cross many pages.
template <class S>
void checkAgainstModel(S& stream, unsigned seed) {
  // A fixed seed repeats the same generator output on every run, so a failing step can be reached
  // again.
  std::mt19937 random(seed);
  std::vector<OdUInt8> model;
  std::size_t position = 0;
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    // The bound is inclusive: pick(6) gives 0 to 6, where 6 falls to the default case, and pick(0)
    // gives 0.
    const auto pick = [&](std::size_t bound) {
      return std::uniform_int_distribution<std::size_t>(0, bound)(random);
    };
    switch (pick(6)) {
    case 0: { // putBytes
      // The size may be 0, so empty writes are covered too. With 7-byte pages, a 40-byte write
      // touches at least six pages.
      const auto bytes = pattern(pick(40), step);
      stream.putBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
      // A write that starts inside the data overwrites up to the old end and extends beyond it.
      if (position + bytes.size() > model.size())
        model.resize(position + bytes.size());
      std::copy(bytes.begin(), bytes.end(), model.begin() + position);
      position += bytes.size();
      break;
    }
    case 1: { // putByte
      const auto value = static_cast<OdUInt8>(step);
      stream.putByte(value);
      if (position == model.size())
        model.push_back(value);
      else
        model[position] = value;
      ++position;
      break;
    }
    case 2: { // getBytes
      // Asks for at most what remains, since a longer read throws.
      const std::size_t count = pick(model.size() - position);
      ASSERT_EQ(readBytes(stream, count),
                std::vector<OdUInt8>(model.begin() + position, model.begin() + position + count));
      position += count;
      break;
    }
    case 3: // getByte
      // At the end the step does nothing; a read there would throw.
      if (position < model.size()) {
        ASSERT_EQ(stream.getByte(), model[position]);
        ++position;
      }
      break;
    case 4: { // seek from a random origin
      // The end itself is a valid target, hence the inclusive bound.
      const std::size_t target = pick(model.size());
      const OdInt32 origin = static_cast<OdInt32>(pick(2));
      // The offset passed is target minus base and may be negative. With size 100, position 40 and
      // target 10, it is 10 from the start, -30 from the position and -90 from the end.
      const std::int64_t base = origin == 0 ? 0 : origin == 1 ? position : model.size();
      ASSERT_EQ(stream.seek(static_cast<OdInt64>(target) - base, origin), target);
      position = target;
      break;
    }
    case 5: // truncate, now and then
      // One chance in eleven, so that the data has time to grow between cuts.
      if (pick(10) == 0) {
        stream.truncate();
        // Truncation cuts at the position, which becomes the end and does not move.
        model.resize(position);
      }
      break;
    default: // a seek to the end or the start
      position = pick(1) ? model.size() : 0;
      // With an empty model both choices give position 0, and the seek then goes from the start.
      ASSERT_EQ(stream.seek(0, position == 0 ? 0 : 2), position);
      break;
    }
    ASSERT_EQ(stream.tell(), position);
    ASSERT_EQ(stream.length(), model.size());
  }
  // The full read also covers bytes that no random step happened to read back.
  stream.rewind();
  ASSERT_EQ(readBytes(stream, model.size()), model);
  EXPECT_TRUE(stream.isEof());
}

TEST_F(Stream, NewMemoryStreamIsEmptyWithDefaultPages) {
  OdMemoryStreamPtr stream = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  EXPECT_EQ(stream->getReferenceCount(), 1);
  EXPECT_EQ(stream->length(), 0u);
  EXPECT_TRUE(stream->isEof());
  // Position 0 is valid even with no data, because a seek may land on the end.
  EXPECT_EQ(stream->seek(0, OdSeek::kFromStart), 0u);
  EXPECT_EQ(stream->pageSize(), 1024u);
  // Reserving nothing adds no page, so the result is the room in the pages already held. Later
  // tests use the same call to measure it.
  EXPECT_EQ(stream->reserve(0), 0u);
  EXPECT_EQ(stream->getShareMode(), 0u);
  EXPECT_EQ(codeThrownBy([&] { stream->getByte(); }), eUnexpectedEndOfFile);
}

TEST_F(Stream, MemoryStreamNameHoldsItsAddress) {
  OdMemoryStreamPtr first = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  OdMemoryStreamPtr second = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  char expected[64];
  // The address is padded to 16 upper-case digits. The name is then 14 + 16 + 4 = 34 characters
  // long, which the embedded stream below must match as well.
  std::snprintf(expected, sizeof expected, "MemoryStream0x%016llX.TMP",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(first.get())));
  EXPECT_EQ(first->fileName(),
            OdString(std::u16string(expected, expected + std::strlen(expected)).c_str()));
  // Both streams are alive here, so their addresses, and with them the names, must differ.
  EXPECT_NE(first->fileName(), second->fileName());

  OdMemoryStreamImpl<OdMemoryStreamDummyBase> embedded;
  EXPECT_EQ(embedded.fileName().length(), 34);
}

TEST_F(Stream, WritingExactlyOnePageLeavesNoCurrentPage) {
  OdMemoryStreamPtr stream = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  const auto bytes = pattern(1024);
  // The data fills the default page exactly, so the position is at 1024 while the pages end there
  // too.
  stream->putBytes(bytes.data(), 1024);
  EXPECT_EQ(stream->tell(), 1024u);
  EXPECT_EQ(stream->reserve(0), 1024u);
  // No page starts at the position: truncation has nothing to cut.
  stream->truncate();
  EXPECT_EQ(stream->reserve(0), 1024u);
  EXPECT_EQ(stream->length(), 1024u);

  // The next byte opens the page that starts at 1024.
  stream->putByte(0xAB);
  EXPECT_EQ(stream->reserve(0), 2048u);
  EXPECT_EQ(stream->seek(1023, OdSeek::kFromStart), 1023u);
  // These two reads cross from the last byte of the first page to the first byte of the second.
  EXPECT_EQ(stream->getByte(), bytes[1023]);
  EXPECT_EQ(stream->getByte(), 0xAB);
  EXPECT_TRUE(stream->isEof());
}

TEST_F(Stream, FailedSeeksAndReadsChangeNothing) {
  OdMemoryStreamPtr stream = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  const auto bytes = pattern(3000);
  stream->putBytes(bytes.data(), 3000);
  // A position in the middle leaves room for a wrong move in either direction to show.
  stream->seek(1500, OdSeek::kFromStart);

  struct Row {
    const char* name;
    OdInt64 offset;
    OdInt32 origin;
    OdResult code;
  };
  // The offsets miss by exactly one: -1501 from position 1500 would be -1, and 1 from the end
  // would be 3001. The origin is refused even where the offset alone would be acceptable.
  const Row rows[] = {
      {"negative from the start", -1, 0, eUnexpectedEndOfFile},
      {"beyond the end", 1, 2, eUnexpectedEndOfFile},
      {"before the start from here", -1501, 1, eUnexpectedEndOfFile},
      {"unknown origin", 0, 3, eInvalidInput},
      {"negative origin", 10, -1, eInvalidInput},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(codeThrownBy([&] { stream->seek(row.offset, row.origin); }), row.code);
    EXPECT_EQ(stream->tell(), 1500u);
  }

  // One byte more than remains.
  std::vector<OdUInt8> buffer(1501);
  EXPECT_EQ(codeThrownBy([&] { stream->getBytes(buffer.data(), 1501); }), eUnexpectedEndOfFile);
  EXPECT_EQ(stream->tell(), 1500u);
  // Reading exactly the remaining 1500 bytes succeeds, so the refused read consumed nothing.
  EXPECT_EQ(readBytes(*stream, 1500), std::vector<OdUInt8>(bytes.begin() + 1500, bytes.end()));
}

TEST_F(Stream, TruncateAtPageBoundaryKeepsOnlyTheEmptyPageThere) {
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(256);
  EXPECT_EQ(stream->pageSize(), 256u);
  const auto bytes = pattern(1000);
  stream->putBytes(bytes.data(), 1000);
  // 1000 bytes need four pages of 256.
  EXPECT_EQ(stream->reserve(0), 1024u);

  stream->seek(512, OdSeek::kFromStart);
  stream->truncate();
  EXPECT_EQ(stream->length(), 512u);
  // The pages at 0 and 256 hold the data kept, and the page starting at 512 stays although it is
  // empty: 3 * 256 = 768. Only the page at 768 goes.
  EXPECT_EQ(stream->reserve(0), 768u);
  EXPECT_TRUE(stream->isEof());

  // The byte lands in the kept page, right after the 512 old ones.
  stream->putByte(7);
  stream->rewind();
  auto expected = std::vector<OdUInt8>(bytes.begin(), bytes.begin() + 512);
  expected.push_back(7);
  EXPECT_EQ(readBytes(*stream, 513), expected);
}

TEST_F(Stream, PageSizeIsFixedOnceThereArePages) {
  OdMemoryStreamPtr stream = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  EXPECT_EQ(codeThrownBy([&] { stream->setPageSize(0); }), eInvalidInput);
  stream->setPageSize(100);
  // Reservation rounds up to whole pages: 250 bytes take three pages of 100.
  EXPECT_EQ(stream->reserve(250), 300u);
  // A reserved page is enough to fix the size, even though nothing has been written.
  EXPECT_EQ(codeThrownBy([&] { stream->setPageSize(2048); }), eInvalidInput);
  EXPECT_EQ(stream->pageSize(), 100u);
}

TEST_F(Stream, ReservedPagesAreFilledInOrder) {
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(64);
  // 1000 bytes round up to 16 pages of 64. The length stays 0 because reserved room is not data.
  EXPECT_EQ(stream->reserve(1000), 1024u);
  EXPECT_EQ(stream->length(), 0u);
  const auto bytes = pattern(300);
  // Exactly two pages, so the end of the data falls on a page boundary.
  stream->putBytes(bytes.data(), 128);
  // Back to the end, with reserved pages after it: the position is at the start of a reserved
  // page, which becomes current.
  stream->rewind();
  EXPECT_EQ(stream->seek(0, OdSeek::kFromEnd), 128u);
  // Brings the total to 300 bytes, which fit in five pages. The unchanged 1024 below shows that
  // reserved pages were used and none were added.
  stream->putBytes(bytes.data() + 128, 172);
  EXPECT_EQ(stream->reserve(0), 1024u);
  stream->rewind();
  EXPECT_EQ(readBytes(*stream, 300), bytes);
}

TEST_F(Stream, MemoryStreamsMatchAByteModel) {
  // Seven divides none of the usual block sizes, so writes start and end at varying places within
  // a page.
  OdMemoryStreamPtr counted = OdMemoryStream::createWithPageSize(7);
  checkAgainstModel(*counted, 1);

  OdMemoryStreamImpl<OdStaticRxObject<OdStreamBuf>> embedded;
  embedded.setPageSize(16);
  checkAgainstModel(embedded, 2);

  OdMemoryStreamImpl<OdMemoryStreamDummyBase> plain;
  // With one byte per page every position is a page boundary.
  plain.setPageSize(1);
  checkAgainstModel(plain, 3);

  // Keeps the default page of 1024 bytes, so a write of at most 40 bytes crosses no more than one
  // boundary.
  OdStaticRxObject<OdMemoryStreamImpl<OdMemoryStream>> staticStream;
  checkAgainstModel(staticStream, 4);
}

TEST_F(Stream, ClassesAreRegisteredUnderTheirNames) {
  EXPECT_EQ(OdStreamBuf::classDescriptor()->name(), OdString(u"OdStreamBuf"));
  EXPECT_EQ(OdStreamBuf::classDescriptor()->parentClass(), OdRxObject::classDescriptor());
  EXPECT_EQ(OdMemoryStream::classDescriptor()->name(), OdString(u"OdMemoryStream"));
  EXPECT_EQ(OdMemoryStream::classDescriptor()->parentClass(), OdStreamBuf::classDescriptor());
  EXPECT_EQ(OdFlatMemStream::classDescriptor()->name(), OdString(u"OdFlatMemStream"));
  EXPECT_EQ(OdFlatMemStream::classDescriptor()->parentClass(), OdStreamBuf::classDescriptor());

  OdStreamBufPtr memory = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  // The pointer is to the base class, yet the object reports its own class, and the cast down
  // succeeds.
  EXPECT_EQ(memory->getRxClass(), OdMemoryStream::classDescriptor());
  EXPECT_FALSE(OdMemoryStream::cast(memory).isNull());
  // This one is built on OdStreamBuf directly. It works as a memory stream, but it reports the
  // base class and cannot be cast to OdMemoryStream.
  OdMemoryStreamImpl<OdStaticRxObject<OdStreamBuf>> embedded;
  EXPECT_EQ(embedded.getRxClass(), OdStreamBuf::classDescriptor());
  EXPECT_TRUE(OdMemoryStream::cast(&embedded).isNull());
}

// Implements only what the default operations of OdStreamBuf build on, and counts the reads.
class TestSource : public OdStreamBuf {
public:
  explicit TestSource(OdUInt64 size) : m_size(size) {}
  OdUInt64 length() override { return m_size; }
  // A negative offset wraps in the unsigned addition and still lands right: from position 10,
  // adding -3 gives 7. Origins other than 1 and 2 count from the start.
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override {
    const OdUInt64 base = origin == 1 ? m_position : origin == 2 ? m_size : 0;
    m_position = base + static_cast<OdUInt64>(offset);
    return m_position;
  }
  // The byte at a position is the position modulo 256, so a reader can tell where its data came
  // from.
  void getBytes(void* buffer, OdUInt32 count) override {
    if (m_fill) {
      for (OdUInt32 i = 0; i < count; ++i)
        static_cast<OdUInt8*>(buffer)[i] = static_cast<OdUInt8>(m_position + i);
    }
    m_position += count;
    m_largestRead = std::max(m_largestRead, count);
  }

  OdUInt64 m_size;
  OdUInt64 m_position = 0;
  // Lets a test check that a long copy is split into pieces.
  OdUInt32 m_largestRead = 0;
  // Turned off for huge copies, where filling the buffer would only cost time.
  bool m_fill = true;
};

// Counts what it receives without keeping it.
class TestSink : public OdStreamBuf {
public:
  // The other writing operations keep the base behaviour and throw, so a copy into this sink has
  // to go through putBytes.
  void putBytes(const void*, OdUInt32 count) override { m_received += count; }
  OdUInt64 m_received = 0;
};

TEST_F(Stream, DefaultCopyCopiesTheRangeInPieces) {
  OdStaticRxObject<TestSource> source(10000);
  OdMemoryStreamPtr destination = OdMemoryStreamImpl<OdMemoryStream>::createObject();

  // Start and end 0: from the position to the end.
  source.seek(1000, 0);
  // The source holds 10000 bytes and stands at 1000, so 9000 are copied.
  source.copyDataTo(destination, 0, 0);
  EXPECT_EQ(destination->length(), 9000u);
  EXPECT_EQ(source.m_position, 10000u);
  // At 4096 bytes a piece, the 9000 bytes take at least three reads.
  EXPECT_LE(source.m_largestRead, 4096u);
  destination->rewind();
  // 1000 modulo 256 is 232, the value the source gives at position 1000, so the copy did not start
  // from 0.
  EXPECT_EQ(destination->getByte(), static_cast<OdUInt8>(1000));

  // An explicit range starts with a seek; an end at or before the start copies nothing.
  destination->rewind();
  // Truncating at position 0 empties the destination, so the lengths below count from nothing.
  destination->truncate();
  // The end is exclusive: bytes 5, 6 and 7 are copied, and the source is left at 8.
  source.copyDataTo(destination, 5, 8);
  EXPECT_EQ(destination->length(), 3u);
  EXPECT_EQ(source.m_position, 8u);
  source.copyDataTo(destination, 50, 20);
  // Equal bounds mean an empty range here; only the pair 0, 0 stands for the rest of the stream.
  source.copyDataTo(destination, 20, 20);
  EXPECT_EQ(destination->length(), 3u);

  EXPECT_EQ(codeThrownBy([&] { source.copyDataTo(nullptr, 0, 0); }), eInvalidInput);
}

TEST_F(Stream, DefaultCopyTakesRangesBeyond4GiB) {
  // One more than the largest 32-bit count; cut to 32 bits it becomes 0.
  constexpr OdUInt64 k4GiB = OdUInt64(1) << 32;
  OdStaticRxObject<TestSource> source(k4GiB + 100);
  source.m_fill = false;
  OdStaticRxObject<TestSink> sink;
  // The range from 1 to k4GiB + 1 is exactly k4GiB long, so a length kept in 32 bits would copy
  // nothing. The source goes on for 99 bytes more, which shows that the copy stops at the end of
  // the range.
  source.copyDataTo(&sink, 1, k4GiB + 1);
  EXPECT_EQ(sink.m_received, k4GiB);
  EXPECT_EQ(source.m_position, k4GiB + 1);
}

TEST_F(Stream, BaseOperationsAreNotApplicable) {
  OdStaticRxObject<OdStreamBuf> bare;
  struct Row {
    const char* name;
    // Gives the lambdas, each of its own type, one common type to sit in the table.
    std::function<void()> call;
  };
  OdUInt8 byte = 0;
  const Row rows[] = {
      {"fileName", [&] { bare.fileName(); }},
      {"length", [&] { bare.length(); }},
      {"isEof", [&] { bare.isEof(); }},
      {"tell", [&] { bare.tell(); }},
      {"truncate", [&] { bare.truncate(); }},
      {"rewind", [&] { bare.rewind(); }},
      {"seek", [&] { bare.seek(0, 0); }},
      {"getByte", [&] { bare.getByte(); }},
      {"getBytes", [&] { bare.getBytes(&byte, 1); }},
      {"putByte", [&] { bare.putByte(1); }},
      {"putBytes", [&] { bare.putBytes(&byte, 1); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(codeThrownBy(row.call), eNotApplicable);
  }
  // The share mode has a real default, unlike the operations in the table.
  EXPECT_EQ(bare.getShareMode(), 0u);
  EXPECT_EQ(codeThrownBy([&] { bare.copyFromObject(&bare); }), eNotApplicable);
  // Comparison returns 2 instead of throwing, even for an object compared with itself.
  EXPECT_EQ(bare.compareWith(&bare), 2);
}

TEST_F(Stream, FlatStreamReadsAndWritesTheCallersBuffer) {
  OdUInt8 buffer[16];
  for (int i = 0; i < 16; ++i)
    buffer[i] = static_cast<OdUInt8>(i);
  // The stream has 8 bytes before the position and 4 from it on, so it covers bytes 0 to 11. Bytes
  // 12 to 15 of the array lie outside it and show any write past the end.
  OdFlatMemStreamPtr stream = OdFlatMemStream::createNew(buffer, 4, 8);
  EXPECT_EQ(stream->getReferenceCount(), 1);
  EXPECT_EQ(stream->tell(), 8u);
  EXPECT_EQ(stream->length(), 12u);
  EXPECT_EQ(readBytes(*stream, 4), (std::vector<OdUInt8>{8, 9, 10, 11}));
  EXPECT_TRUE(stream->isEof());
  EXPECT_EQ(codeThrownBy([&] { stream->getByte(); }), eUnexpectedEndOfFile);

  // Writes stay inside the buffer; one byte too many writes nothing.
  stream->seek(9, OdSeek::kFromStart);
  const OdUInt8 four[] = {0xA0, 0xA1, 0xA2, 0xA3};
  // From position 9 only three bytes remain, so four are refused as a whole, and byte 9 keeps its
  // value.
  EXPECT_EQ(codeThrownBy([&] { stream->putBytes(four, 4); }), eUnexpectedEndOfFile);
  EXPECT_EQ(buffer[9], 9);
  stream->putBytes(four, 3);
  EXPECT_EQ(buffer[11], 0xA2);
  EXPECT_EQ(codeThrownBy([&] { stream->putByte(1); }), eUnexpectedEndOfFile);
  // The byte just past the stream still holds its index.
  EXPECT_EQ(buffer[12], 12);
}

TEST_F(Stream, FlatStreamRefusesWhatItCannotDo) {
  OdUInt8 buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  OdStaticRxObject<OdFlatMemStream> stream(buffer, sizeof buffer);
  // A position other than 0 makes a reset to the start visible in the check after each row.
  stream.seek(2, OdSeek::kFromStart);
  struct Row {
    const char* name;
    std::function<void()> call;
    OdResult code;
  };
  // The stream is 8 bytes long and stands at 2: going back 3 gives -1, one past the end gives 9,
  // and a copy up to 9 exceeds the length by one.
  const Row rows[] = {
      {"seek back past 0", [&] { stream.seek(-3, OdSeek::kFromCurrent); }, eUnexpectedEndOfFile},
      {"seek past the end", [&] { stream.seek(1, OdSeek::kFromEnd); }, eUnexpectedEndOfFile},
      {"seek origin 3", [&] { stream.seek(0, 3); }, eInvalidInput},
      {"truncate", [&] { stream.truncate(); }, eNotApplicable},
      {"fileName", [&] { stream.fileName(); }, eNotApplicable},
      {"copy beyond the end", [&] { stream.copyDataTo(&stream, 1, 9); }, eUnexpectedEndOfFile},
      {"open", [&] { stream.open(OdString(u"a.bin"), 0x40, 0x80000000u, 3); }, eNotOpenedForWrite},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(codeThrownBy(row.call), row.code);
    // The rows share one stream, so each relies on the refused calls before it having left the
    // position at 2.
    EXPECT_EQ(stream.tell(), 2u);
  }
}

TEST_F(Stream, FlatStreamCopiesWithoutMoving) {
  OdUInt8 buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  OdStaticRxObject<OdFlatMemStream> stream(buffer, sizeof buffer);
  stream.seek(5, OdSeek::kFromStart);
  OdMemoryStreamPtr destination = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  // Without a range the copy runs from the position to the end: bytes 6, 7 and 8.
  stream.copyDataTo(destination);
  stream.copyDataTo(destination, 1, 3);
  // An end before the start adds nothing, so the destination holds 3 + 2 = 5 bytes.
  stream.copyDataTo(destination, 3, 1);
  // The default copy of the base class moves its source; this one leaves the position where it
  // was.
  EXPECT_EQ(stream.tell(), 5u);
  destination->rewind();
  EXPECT_EQ(readBytes(*destination, 5), (std::vector<OdUInt8>{6, 7, 8, 2, 3}));
  EXPECT_TRUE(destination->isEof());
}

} // namespace

namespace {

// Gives these tests a suite name of their own while keeping the class registration of the base
// fixture.
class FlatMemStream : public Stream {};

TEST_F(FlatMemStream, EmptyStreamIsAtItsEnd) {
  // No buffer is attached, so position and length are both 0 and even a single byte is refused.
  OdStaticRxObject<OdFlatMemStream> stream;
  EXPECT_TRUE(stream.isEof());
  EXPECT_EQ(stream.length(), 0u);
  EXPECT_EQ(stream.seek(0, OdSeek::kFromEnd), 0u);
  EXPECT_EQ(codeThrownBy([&] { stream.getByte(); }), eUnexpectedEndOfFile);
  OdUInt8 byte = 0;
  EXPECT_EQ(codeThrownBy([&] { stream.getBytes(&byte, 1); }), eUnexpectedEndOfFile);
  EXPECT_EQ(codeThrownBy([&] { stream.putByte(1); }), eUnexpectedEndOfFile);
  EXPECT_EQ(stream.getShareMode(), 0u);
  EXPECT_EQ(codeThrownBy([&] { stream.flush(); }), eNotApplicable);
}

TEST_F(FlatMemStream, ReadsAndWritesExactlyToTheEnd) {
  OdUInt8 buffer[6] = {1, 2, 3, 4, 5, 6};
  OdStaticRxObject<OdFlatMemStream> stream;
  // Four bytes from the position on and two before it make the length of 6.
  stream.init(buffer, 4, 2);
  EXPECT_EQ(stream.tell(), 2u);
  EXPECT_EQ(stream.length(), 6u);
  EXPECT_EQ(readBytes(stream, 4), (std::vector<OdUInt8>{3, 4, 5, 6}));
  EXPECT_TRUE(stream.isEof());

  const OdUInt8 five[] = {9, 9, 9, 9, 9};
  // Four back from the end is position 2, which leaves room for exactly four bytes.
  stream.seek(-4, OdSeek::kFromEnd);
  EXPECT_EQ(codeThrownBy([&] { stream.putBytes(five, 5); }), eUnexpectedEndOfFile);
  // The refused write of five did not store the four bytes that would have fitted.
  EXPECT_EQ(buffer[2], 3);
  // A write that ends exactly at the end is accepted, and leaves the stream there.
  stream.putBytes(five, 4);
  EXPECT_TRUE(stream.isEof());
  EXPECT_EQ(buffer[5], 9);

  // A seek back from 0 wraps to the largest offset: past the end, the position stays.
  stream.rewind();
  EXPECT_EQ(codeThrownBy([&] { stream.seek(-1, OdSeek::kFromCurrent); }), eUnexpectedEndOfFile);
  EXPECT_EQ(stream.tell(), 0u);
}

} // namespace
