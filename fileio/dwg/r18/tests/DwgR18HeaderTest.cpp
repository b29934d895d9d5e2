/*
 * Checks the header block of the paged container from its parts up to real drawings. The checksums
 * are held against known values and a plain byte-wise sum, then the CRC stream against the same
 * check value. A header record with known fields is written, unmasked by hand, read back and
 * damaged byte by byte to see which error each change gives. The last test runs the same reader
 * over the corpus. Failures are compared as result codes, since the reader reports them by
 * throwing.
 */
#include "fileio/dwg/r18/OdDwgChecksum32.h"
#include "fileio/dwg/r18/OdDwgR18Classes.h"
#include "fileio/dwg/r18/OdDwgR18FileController.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/r18/OdStreamWithCrc32.h"

#include "fileio/dwg/r18/tests/DwgCorpusFiles.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"

#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/MemoryStreamImpl.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns a thrown OdError into its code, and eOk means the call returned. An exception of another
// type passes through and fails the test.
template <class Call>
OdResult codeThrownBy(Call call) {
  try {
    call();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

TEST(DwgR18Header, ChecksumsGiveTheStandardCheckValues) {
  const char digits[] = "123456789";
  EXPECT_EQ(oddbCrc32(digits, 9), 0xCBF43926u);
  // With no bytes the start value is only inverted back, so the CRC-32 of nothing is 0.
  EXPECT_EQ(oddbCrc32(digits, 0), 0u);
  const char word[] = "Wikipedia";
  EXPECT_EQ(oddbAdler32(1, word, 9), 0x11E60398u);
  // Continuing from a value is the same as one pass.
  EXPECT_EQ(oddbAdler32(oddbAdler32(1, word, 4), word + 4, 5), 0x11E60398u);
  // Long input crosses the block where the sums are reduced.
  std::vector<OdUInt8> ones(100000, 0xFF);
  // The reference reduces both sums after every byte, which is slow but cannot overflow. The
  // library sums a whole block before it reduces, so 100000 bytes of 0xFF are the hardest case for
  // its 32-bit sums.
  OdUInt32 first = 1, second = 0;
  for (OdUInt8 byte : ones) {
    first = (first + byte) % 65521;
    second = (second + first) % 65521;
  }
  EXPECT_EQ(oddbAdler32(1, ones.data(), ones.size()), (second << 16) | first);
  // Every length around the 32-byte steps and the reduction block, from reduced and unreduced
  // starts, gives the byte-wise sums.
  std::vector<OdUInt8> data(5552 + 70);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = OdUInt8(i * 37 + 11);
  for (const OdUInt32 start : {1u, 0x12345678u, 0xFFFFFFFFu}) {
    for (const std::size_t length : {0, 1, 31, 32, 33, 95, 5551, 5552, 5553, 5552 + 70}) {
      // The halves are taken unreduced. For length 0 the start must come back as it is: 0xFFFFFFFF
      // stays, although both halves are above 65520. From the first byte on, the sums are reduced.
      OdUInt64 a = start & 0xFFFF;
      OdUInt64 b = start >> 16;
      if (length) {
        for (std::size_t i = 0; i < length; ++i) {
          a = (a + data[i]) % 65521;
          b = (b + a) % 65521;
        }
      }
      EXPECT_EQ(oddbAdler32(start, data.data(), length), OdUInt32((b << 16) | a))
          << start << " " << length;
    }
  }
}

TEST(DwgR18Header, CrcStreamFoldsWhatPassesThrough) {
  char digits[] = "123456789";
  OdMemoryStreamPtr memory = OdMemoryStreamImpl<OdMemoryStream>::createObject();
  OdStreamBufPtr writer = oddbCreateStreamWithCrc32(memory);
  // One byte and then a run of eight go through different methods but must continue the same
  // register.
  writer->putByte('1');
  writer->putBytes(digits + 1, 8);
  OdUInt32 crcRegister = 0;
  ASSERT_TRUE(oddbStreamCrc32Register(writer, crcRegister));
  EXPECT_EQ(~crcRegister, 0xCBF43926u);
  EXPECT_EQ(memory->length(), 9u);

  // The stream lives on the stack and the reader is declared after it, so the reader is destroyed
  // first.
  OdStaticRxObject<OdFlatMemStream> flat(digits, 9);
  OdStreamWithCrc32Ptr reader = OdStreamWithCrc32::createObject(&flat);
  char read[9];
  reader->getBytes(read, 8);
  reader->getByte();
  EXPECT_EQ(~reader->crcRegister(), 0xCBF43926u);
  // The plain memory stream is no wrapper, even though one writes to it.
  EXPECT_FALSE(oddbStreamCrc32Register(memory, crcRegister));
}

TEST(DwgR18Header, ContainerClassesRegisterUnderTheirNames) {
  const OdTestEntityScope scope;
  // The stream classes come first because OdStreamWithCrc, registered there, is the parent of
  // OdStreamWithCrc32; the teardown below runs in the reverse order.
  oddwgInitStreamClasses();
  oddwgInitR18Classes();
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  EXPECT_EQ(classes->getByKey(OdString(u"OdStreamWithCrc32")).get(),
            OdStreamWithCrc32::classDescriptor());
  EXPECT_EQ(OdStreamWithCrc32::classDescriptor()->parentClass(),
            OdStreamWithCrc::classDescriptor());
  EXPECT_EQ(classes->getByKey(OdString(u"OdDwgR18PagedStream")).get(),
            OdDwgR18PagedStream::classDescriptor());
  EXPECT_EQ(OdDwgR18PagedStream::classDescriptor()->parentClass(), OdStreamBuf::classDescriptor());
  // Registering twice is an error, and so is unregistering a class that is already gone, as
  // checked after the teardown.
  EXPECT_EQ(codeThrownBy([] { OdStreamWithCrc32::rxInit(); }), eExtendedError);
  oddwgUninitR18Classes();
  EXPECT_EQ(codeThrownBy([] { OdDwgR18PagedStream::rxUninit(); }), eNotInitializedYet);
  oddwgUninitStreamClasses();
}

TEST(DwgR18Header, MaskIsTheGeneratorSequence) {
  // A default-constructed header already carries the mask, so writer and reader agree on it
  // without any setup.
  const OdDwgR18FileHeader header;
  const OdUInt8 start[] = {0x29, 0x23, 0xBE, 0x84, 0xE1, 0x6C, 0xD6, 0xAE};
  EXPECT_EQ(std::memcmp(header.headerMask, start, sizeof start), 0);
  EXPECT_EQ(header.reserved24, 1u);
  EXPECT_EQ(header.maxPageId, 0u);
}

// A controller whose header record has a distinct value in every field.
void fillRecord(OdDwgR18FileHeader& header) {
  header.reserved18 = 0x18;
  header.reserved1C = 0x1C;
  header.reserved20 = 0x20;
  header.reserved24 = 0x24;
  header.lastPageId = 41;
  // The 64-bit fields get values above 32 bits, so a field cut to its low half on the way would
  // show.
  header.lastPageEnd = 0x123456789ull;
  header.reserved34 = 0x3434343434ull;
  header.reserved3C = 0x3C;
  header.reserved40 = 0x40;
  header.reserved50 = 0x50;
  header.pageMapAddress = 0x1000000F00ull;
  header.sectionMapId = 40;
  header.maxPageId = 42;
  header.reserved64 = 0x64;
}

TEST(DwgR18Header, WrittenBlockReadsBackEveryField) {
  OdDwgR18FileController writer;
  fillRecord(writer.header());
  OdUInt8 block[OdDwgR18FileHeader::kBlockSize];
  writer.writeFileHeaderBlock(block);

  // Unmasked, the block holds the identification and the standard CRC of itself.
  OdUInt8 plain[OdDwgR18FileHeader::kBlockSize];
  // Masking is an XOR, so applying the same mask again gives the plain bytes.
  for (OdUInt32 i = 0; i < sizeof plain; ++i)
    plain[i] = block[i] ^ writer.header().headerMask[i];
  // Twelve bytes are compared: the eleven characters and the terminating zero.
  EXPECT_EQ(std::memcmp(plain, "AcFssFcAJMB", 12), 0);
  OdUInt32 storedCrc;
  std::memcpy(&storedCrc, plain + 0x68, 4);
  // The CRC covers the whole block with its own four bytes as zero, so they are cleared before it
  // is computed again.
  std::memset(plain + 0x68, 0, 4);
  EXPECT_EQ(storedCrc, oddbCrc32(plain, sizeof plain));
  // 0x1000000F00 less 0x100 is 0x1000000E00; its lowest byte, stored first, is 0x00 and the next
  // is 0x0E.
  EXPECT_EQ(plain[0x54], 0x00); // page map address stored minus 0x100
  EXPECT_EQ(plain[0x55], 0x0E);

  OdDwgR18FileController reader;
  reader.readFileHeaderBlock(block);
  // The expected values come from a fresh record, not from the writer's, so a change the writer
  // made to its own header could not hide.
  OdDwgR18FileHeader expected;
  fillRecord(expected);
  const OdDwgR18FileHeader& read = reader.header();
  EXPECT_EQ(read.reserved18, expected.reserved18);
  EXPECT_EQ(read.reserved1C, expected.reserved1C);
  EXPECT_EQ(read.reserved20, expected.reserved20);
  EXPECT_EQ(read.reserved24, expected.reserved24);
  EXPECT_EQ(read.lastPageId, expected.lastPageId);
  EXPECT_EQ(read.lastPageEnd, expected.lastPageEnd);
  EXPECT_EQ(read.reserved34, expected.reserved34);
  EXPECT_EQ(read.reserved3C, expected.reserved3C);
  EXPECT_EQ(read.reserved40, expected.reserved40);
  EXPECT_EQ(read.reserved50, expected.reserved50);
  EXPECT_EQ(read.pageMapAddress, expected.pageMapAddress);
  EXPECT_EQ(read.sectionMapId, expected.sectionMapId);
  EXPECT_EQ(read.maxPageId, expected.maxPageId);
  EXPECT_EQ(read.reserved64, expected.reserved64);
}

TEST(DwgR18Header, DamagedBlocksFailWithTheirCodes) {
  OdDwgR18FileController writer;
  fillRecord(writer.header());
  OdUInt8 good[OdDwgR18FileHeader::kBlockSize];
  writer.writeFileHeaderBlock(good);
  struct Row {
    const char* name;
    int changedOffset; // -1: every byte zero after unmasking
    OdResult code;
  };
  // A change in the identification also breaks the CRC, yet must give the recovery code: the
  // identification is judged first. The other offsets mark the edges of what the CRC guards, from
  // 0x0C, just after the twelve identification bytes, to 0x67 and the CRC field itself.
  const Row rows[] = {
      {"all zero", -1, eDwgFileNeedsRecovery},
      {"identification", 3, eDwgFileNeedsRecovery},
      {"first byte after the identification", 0x0C, eCRCDoesNotMatch},
      {"a 64-bit field", 0x30, eCRCDoesNotMatch},
      {"last byte before the CRC", 0x67, eCRCDoesNotMatch},
      {"the CRC", 0x68, eCRCDoesNotMatch},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdUInt8 block[OdDwgR18FileHeader::kBlockSize];
    if (row.changedOffset < 0) {
      // The mask XORed with itself is zero, so this block unmasks to all zeros.
      std::memcpy(block, writer.header().headerMask, sizeof block);
    } else {
      std::memcpy(block, good, sizeof block);
      // Under an XOR mask, a bit flipped in the masked block is the same bit flipped in the plain
      // one, so the offsets in the rows are plain field offsets.
      block[row.changedOffset] ^= 0x10;
    }
    OdDwgR18FileController reader;
    EXPECT_EQ(codeThrownBy([&] { reader.readFileHeaderBlock(block); }), row.code);
  }
}

TEST(DwgR18Header, CorpusBlocksDecode) {
  for (const std::string& path : odTestPagedContainerFiles()) {
    SCOPED_TRACE(path);
    std::vector<OdUInt8> bytes = odTestReadCorpusFile(path);
    // The block ends at 0x80 + 0x6C = 0xEC, so this also keeps the read below inside the file's
    // bytes.
    ASSERT_GT(bytes.size(), 0x100u);
    OdDwgR18FileController reader;
    EXPECT_EQ(codeThrownBy([&] { reader.readFileHeaderBlock(bytes.data() + 0x80); }), eOk);
    EXPECT_LE(reader.header().lastPageId, reader.header().maxPageId);
    EXPECT_LT(reader.header().pageMapAddress, bytes.size());
  }
  // A changed byte inside the block of a real file is a CRC error.
  std::vector<OdUInt8> line = odTestReadCorpusFile("libredwg/2004/Line.dwg");
  // Offset 0x20 in the block lies past the identification, so the CRC check is the one that must
  // catch it.
  line[0x80 + 0x20] ^= 1;
  OdDwgR18FileController reader;
  EXPECT_EQ(codeThrownBy([&] { reader.readFileHeaderBlock(line.data() + 0x80); }),
            eCRCDoesNotMatch);
}

} // namespace
