/*
 * Writes DWG records into memory buffers, reads them back through the matching stream class and
 * checks values, bit positions and bytes. Entities under fixed handles give references something
 * to resolve to, and a shared controller supplies the release and collects the references the
 * streams report. Records are written in full and released before a second stream opens the data
 * buffer, reads the type, sets up the part streams and then reads the values in the order they
 * were written. Other cases work on raw bits to check handle codes and the trailer that ends the
 * string part, or feed random bytes to the readers.
 */
#include "fileio/dwg/OdDwgFileStream.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Turns a thrown OdError into its code, and gives eOk when the action returns. Other exceptions
// pass through and fail the test.
OdResult errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// A drawing with entities under chosen handles and a controller of the release under test.
class DwgFileStreams : public ::testing::Test {
protected:
  DwgFileStreams() {
    oddwgInitStreamClasses();
    // 0x2F is the object being filed. The others lie one and sixteen away from it on both sides,
    // and 0x1000 needs two bytes.
    for (const OdUInt64 handle : {0x1F, 0x2E, 0x2F, 0x30, 0x3F, 0x1000})
      ids.push_back(drawing.database->addObject(drawing.newEntity().get(), drawing.modelSpaceId,
                                                OdDbHandle(handle)));
    controller->startDbLoading(drawing.database.get());
  }
  ~DwgFileStreams() override {
    // The controller is detached from loading and from the database before the stream classes go.
    controller->startDbLoading(nullptr);
    OdDbDatabaseImpl::getImpl(drawing.database)->m_pFilerController.release();
    oddwgUninitStreamClasses();
  }

  // Looks up without creating, so an unknown handle gives the null id.
  OdDbObjectId idOf(OdUInt64 handle) const {
    return drawing.database->getObjectIdByHandle(OdDbHandle(handle));
  }

  template <class Stream>
  static OdSmartPtr<Stream> newStream() {
    return OdRxObjectImpl<Stream>::createObject();
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdTestFilerControllerPtr controller = OdTestFilerController::create();
  std::vector<OdDbObjectId> ids;
};

// An AC1015 record: type, size placeholder, data, references behind the data.
TEST_F(DwgFileStreams, SplitRecordRoundTrip) {
  controller->setDwgVersion(OdDb::kAC1015, 0);
  OdBinaryData data;
  OdBinaryData handles;
  const OdDwgFileSplitStreamPtr out = newStream<OdDwgFileSplitStream>();
  out->setObjectId(idOf(0x2F));
  out->openWriteSplit(&data, &handles, controller.get());
  out->writeObjectType(0x13);
  out->writeSizePlaceholder();
  out->writeInt32(12345);
  // References are written between the values but land in their own part, so they add nothing to
  // the handle start checked below.
  out->writeHardOwnershipId(idOf(0x30));
  out->writeString(OdString(u"text"));
  out->writeSoftPointerId(idOf(0x1000));
  // 0x1F lies 0x10 below the filed 0x2F; it is read back further down as an ordinary soft pointer.
  out->writeRelativeId(idOf(0x2F), idOf(0x1F));
  out->writeHardPointerId(OdDbObjectId());
  out->writeDouble(2.5);
  out->releaseBuffer();
  // 12345 does not fit a byte and takes 2 + 32 bits; 2.5 is neither 0 nor 1 and takes 2 + 64. The
  // sum is 184 bits, or 23 full bytes.
  const OdUInt32 handleStart = out->handleStart();
  // type 10 bits, RL 32, BL 34, T 2+8+32, BD 66
  EXPECT_EQ(handleStart, 10u + 32u + 34u + 42u + 66u);
  // Of the references written, only the hard ownership of 0x30 is recorded; the pointers and the
  // null id are not.
  EXPECT_EQ(controller->references().size(), 1u);

  const OdDwgFileSplitStreamPtr in = newStream<OdDwgFileSplitStream>();
  in->setSplitHandles(true);
  in->setObjectId(idOf(0x2F));
  in->openBuffer(&data, controller.get());
  EXPECT_EQ(in->filerType(), OdDb::kFileFiler);
  EXPECT_EQ(in->dwgVersion(), OdDb::kAC1015);
  EXPECT_EQ(in->readObjectType(), 0x13);
  // Consumes the size field and places the reference stream; values can be read only after this.
  in->readObjectStreams();
  EXPECT_EQ(in->handleStart(), handleStart);
  // This release keeps text among the data, so the data ends exactly where the references start.
  EXPECT_EQ(in->endBit(), handleStart);
  EXPECT_EQ(in->readInt32(), 12345);
  EXPECT_EQ(in->readHardOwnershipId(), idOf(0x30));
  EXPECT_EQ(in->readString(), u"text");
  EXPECT_EQ(in->readSoftPointerId(), idOf(0x1000));
  EXPECT_EQ(in->readSoftPointerId(), idOf(0x1F));
  EXPECT_TRUE(in->readHardPointerId().isNull());
  EXPECT_EQ(in->readDouble(), 2.5);
  EXPECT_TRUE(in->isAtEnd());
  // Padding after the last reference may leave a few bits, but never a whole byte.
  EXPECT_TRUE(in->handleStream()->isAtEnd() || in->handleStream()->bitsToEnd() < 8);
}

// Codes resolve against the filed object's handle 0x2F.
TEST_F(DwgFileStreams, ReferenceCodes) {
  controller->setDwgVersion(OdDb::kAC1015, 0);
  struct Row {
    const char* name;
    OdUInt8 code;
    OdUInt64 value;
    OdResult error;
    OdUInt64 handle;
    OdDb::ReferenceType type;
  };
  // Codes 6 and 8 ignore the value and step by one: 0x2F gives 0x30 and 0x2E. Codes 10 and 12 add
  // or subtract it: 0x2F + 0x10 is 0x3F, 0x2F - 0x10 is 0x1F. Codes 0 and 7 are refused in a
  // record.
  const Row rows[] = {
      {"soft owner", 2, 0x30, eOk, 0x30, OdDb::kSoftOwnershipRef},
      {"hard pointer", 5, 0x1000, eOk, 0x1000, OdDb::kHardPointerRef},
      {"plus one", 6, 0, eOk, 0x30, OdDb::kSoftPointerRef},
      {"minus one", 8, 0, eOk, 0x2E, OdDb::kSoftPointerRef},
      {"plus offset", 10, 0x10, eOk, 0x3F, OdDb::kSoftPointerRef},
      {"minus offset", 12, 0x10, eOk, 0x1F, OdDb::kSoftPointerRef},
      {"plain handle", 0, 0x30, eDwgFileNeedsRecovery, 0, OdDb::kSoftPointerRef},
      {"code 7", 7, 0x30, eDwgFileNeedsRecovery, 0, OdDb::kSoftPointerRef},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdBinaryData bytes;
    OdStaticRxObject<OdDwgStream> writer;
    // The raw stream writes any code as given, including those a record must not hold.
    writer.openForWrite(&bytes);
    writer.writeHandleWithCode(row.code, OdDbHandle(row.value));
    writer.releaseBuffer();

    const OdDwgFileSplitStreamPtr in = newStream<OdDwgFileSplitStream>();
    in->setObjectId(idOf(0x2F));
    in->openBuffer(&bytes, controller.get());
    OdDbObjectId id;
    // Starts as a type no row expects, so a read that leaves it unset shows up.
    OdDb::ReferenceType type = OdDb::kHardOwnershipRef;
    EXPECT_EQ(errorOf([&] { in->readTaggedPointer(id, &type); }), row.error);
    if (row.error == eOk) {
      EXPECT_EQ(id, idOf(row.handle));
      EXPECT_EQ(type, row.type);
    }
  }

  // The plain file stream takes every code as an absolute handle.
  OdBinaryData bytes;
  OdStaticRxObject<OdDwgStream> writer;
  writer.openForWrite(&bytes);
  // In a split record code 8 would mean the handle before the filed one; here 0x1F itself has to
  // come back.
  writer.writeHandleWithCode(8, OdDbHandle(0x1F));
  writer.writeHandleWithCode(3, OdDbHandle(0x4444));
  writer.releaseBuffer();
  const OdDwgFileStreamPtr in = newStream<OdDwgFileStream>();
  in->openBuffer(&bytes, controller.get());
  EXPECT_EQ(in->readHardPointerId(), idOf(0x1F));
  // A handle the database does not know gives the null id and creates nothing.
  EXPECT_TRUE(in->readHardOwnershipId().isNull());
  EXPECT_TRUE(idOf(0x4444).isNull());
  // Recorded under the type read: code 8 is a soft pointer.
  ASSERT_EQ(controller->references().size(), 2u);
  EXPECT_EQ(controller->references()[0].type, OdDb::kSoftPointerRef);
  EXPECT_EQ(controller->references()[1].type, OdDb::kHardOwnershipRef);
}

// Reading an ownership reference gives an ownerless object the filed object as owner, but leaves
// an existing owner alone.
TEST_F(DwgFileStreams, OwnershipRecordsAndAdoptsOwnerlessObjects) {
  controller->setDwgVersion(OdDb::kAC1015, 0);
  // The second argument creates an entry for a handle that has no object yet, and so no owner.
  const OdDbObjectId ownerless = drawing.database->getObjectIdByHandle(OdDbHandle(0x500), true);
  ASSERT_TRUE(ownerless.stub()->owner().isNull());
  OdBinaryData bytes;
  OdStaticRxObject<OdDwgStream> writer;
  writer.openForWrite(&bytes);
  writer.writeHandleWithCode(3, OdDbHandle(0x500));
  writer.writeHandleWithCode(2, OdDbHandle(0x30));
  writer.writeHandleWithCode(5, OdDbHandle(0x1F));
  writer.writeHandleWithCode(4, OdDbHandle(0x3F));
  writer.releaseBuffer();

  const OdDwgFileSplitStreamPtr in = newStream<OdDwgFileSplitStream>();
  in->setObjectId(idOf(0x2F));
  in->openBuffer(&bytes, controller.get());
  EXPECT_EQ(in->readHardOwnershipId(), ownerless);
  EXPECT_EQ(ownerless.stub()->owner(), idOf(0x2F));
  EXPECT_EQ(in->readSoftOwnershipId(), idOf(0x30));
  // 0x30 already belongs to model space and stays there, although the record claims it.
  EXPECT_EQ(idOf(0x30).stub()->owner(), drawing.modelSpaceId);
  in->readHardPointerId();
  in->readSoftPointerId();
  const auto& references = controller->references();
  // Four references are read and three recorded, since the split stream does not record soft
  // pointers. Soft ownership is recorded as hard ownership.
  ASSERT_EQ(references.size(), 3u);
  EXPECT_EQ(references[0].type, OdDb::kHardOwnershipRef);
  EXPECT_EQ(references[1].type, OdDb::kHardOwnershipRef);
  EXPECT_EQ(references[2].type, OdDb::kHardPointerRef);
  EXPECT_EQ(references[2].id, idOf(0x1F));
}

TEST_F(DwgFileStreams, WrittenReferenceCodes) {
  controller->setDwgVersion(OdDb::kAC1015, 0);
  // An erased target separates the two kinds of reference: ownership of it is written as null,
  // while a soft pointer keeps the handle.
  ASSERT_EQ(drawing.open(idOf(0x3F))->erase(), eOk);
  OdBinaryData data;
  OdBinaryData handles;
  const OdDwgFileSplitStreamPtr out = newStream<OdDwgFileSplitStream>();
  out->openWriteSplit(&data, &handles, controller.get());
  out->writeSizePlaceholder();
  out->writeSoftOwnershipId(idOf(0x30));
  out->writeHardOwnershipId(idOf(0x3F));
  out->writeHardOwnershipId(OdDbObjectId());
  out->writeSoftPointerId(idOf(0x3F));
  out->writeHardPointerId(idOf(0x1F));
  out->releaseBuffer();
  // RL 32, then the handle bytes.
  const std::vector<OdUInt8> tail(data.begin() + 4, data.end());
  EXPECT_EQ(tail, (std::vector<OdUInt8>{0x21, 0x30, 0x30, 0x30, 0x41, 0x3F, 0x51, 0x1F}));
  // Only the ownership of a live object is recorded on writing; the hard pointer to 0x1F is not,
  // though reading one would record it.
  ASSERT_EQ(controller->references().size(), 1u);
  EXPECT_EQ(controller->references()[0].id, idOf(0x30));
  EXPECT_EQ(controller->references()[0].type, OdDb::kHardOwnershipRef);
}

TEST_F(DwgFileStreams, R21RecordWithStrings) {
  controller->setDwgVersion(OdDb::kAC1021, 0);
  // Without any text the string part shrinks to its flag, which changes where the data ends.
  for (const bool withStrings : {true, false}) {
    SCOPED_TRACE(withStrings);
    OdBinaryData data;
    OdBinaryData handles;
    OdBinaryData strings;
    const OdDwgR21FileSplitStreamPtr out = newStream<OdDwgR21FileSplitStream>();
    out->setObjectId(idOf(0x2F));
    out->openWriteSplit(&data, &handles, &strings, controller.get());
    out->writeObjectType(0x22);
    out->writeSizePlaceholder();
    out->writeInt16(7);
    if (withStrings)
      out->writeString(OdString(u"层 0"));
    out->writeHardPointerId(idOf(0x30));
    out->writeBool(true);
    if (withStrings)
      out->writeString(OdString(u""));
    out->releaseBuffer();

    const OdDwgR21FileSplitStreamPtr in = newStream<OdDwgR21FileSplitStream>();
    in->setSplitHandles(true);
    in->setObjectId(idOf(0x2F));
    in->openBuffer(&data, controller.get());
    EXPECT_EQ(in->readObjectType(), 0x22);
    in->readObjectStreams();
    OdDwgFileSplitStream::StreamPositions positions;
    in->getStreamPositions(positions);
    // The type takes 10 bits and the size field 32, so the first value starts at bit 42.
    EXPECT_EQ(positions.data, 10 + 32);
    EXPECT_EQ(in->readInt16(), 7);
    if (withStrings) {
      EXPECT_EQ(in->readString(), u"层 0");
    }
    EXPECT_EQ(in->readHardPointerId(), idOf(0x30));
    EXPECT_TRUE(in->readBool());
    if (withStrings) {
      EXPECT_TRUE(in->readString().isEmpty());
    }
    EXPECT_TRUE(in->isAtEnd());
    EXPECT_TRUE(in->stringStream()->isAtEnd());
    // One cleared flag bit is all that stands between the data and the references.
    if (!withStrings) {
      EXPECT_EQ(in->endBit(), in->handleStart() - 1);
    }
    EXPECT_EQ(in->bitsLeft(OdDbDwgFiler::RecordPart::kStrings), 0u);
  }
}

TEST_F(DwgFileStreams, StringTrailerSizes) {
  for (const OdUInt32 count : {0u, 5u, 40000u}) {
    SCOPED_TRACE(count);
    OdBinaryData stringBits((count + 7) / 8 + 1, 8);
    // Bits are rounded up to bytes: 5 bits need one byte, 40000 need 5000.
    stringBits.resize((count + 7) / 8, 0x5A);
    OdBinaryData bytes;
    OdStaticRxObject<OdDwgStream> out;
    out.openForWrite(&bytes);
    // Three leading bits push the string bits off the byte boundary.
    out.writeBitTriple(1);
    oddbAppendStringStream(&out, stringBits, count);
    const OdUInt32 end = out.bitPosition();
    // The trailer is one flag bit, preceded by a 16-bit size if there are strings. One bit of that
    // size marks a longer form, so from 32768 on a second 16-bit part is added, giving 33 bits.
    const OdUInt32 trailer = count == 0 ? 1 : count >= 32768 ? 33 : 17;
    EXPECT_EQ(end, 3 + count + trailer);

    OdStaticRxObject<OdDwgStream> in;
    in.openForRead(&bytes);
    // A starting value no case expects proves that the size is set even when there are no strings.
    OdUInt32 size = 99;
    oddbReadStringStreamSize(&in, end, size);
    EXPECT_EQ(size, count);
    EXPECT_EQ(in.bitPosition(), 3 + count);
    if (count >= 32768) {
      // The high part comes first: 40000 is 1 * 32768 + 7232, so the first short is 1.
      in.seek(3 + count, OdDb::kSeekFromStart);
      EXPECT_EQ(in.readRawShort(), 1);
    }
  }
  // A trailer that claims more bits than lie before it.
  OdBinaryData bytes;
  OdStaticRxObject<OdDwgStream> out;
  out.openForWrite(&bytes);
  // A set flag at bit 0 promises a size in front of it, where there are no bits at all.
  out.writeBool(true);
  EXPECT_EQ(errorOf([&] {
              OdUInt32 size = 0;
              oddbReadStringStreamSize(&out, 1, size);
            }),
            eObjectImproperlyRead);
}

TEST_F(DwgFileStreams, SplitAndJoinStringBits) {
  OdBinaryData bytes;
  OdStaticRxObject<OdDwgStream> out;
  out.openForWrite(&bytes);
  // Eleven data bits leave the strings starting in the middle of a byte, so splitting has to shift
  // them.
  for (int i = 0; i < 11; ++i)
    out.writeBool(i % 2 == 0);
  OdBinaryData strings;
  strings.append(0xAB);
  strings.append(0xC0);
  oddbAppendStringStream(&out, strings, 10);
  OdBitBinaryData data;
  // 11 data bits, 10 string bits and a 17-bit trailer make 38. The position is read before the
  // buffer is released.
  data.setBitSize(out.bitPosition());
  out.releaseBuffer();
  data.append(bytes);

  // Splitting and joining change their arguments in place, so a copy is kept to compare with.
  const OdBitBinaryData original = data;
  OdBitBinaryData split;
  oddbSplitStringBits(data, split);
  EXPECT_EQ(data.bitSize(), 11u);
  EXPECT_EQ(split.bitSize(), 10u);
  ASSERT_EQ(split.length(), 2u);
  EXPECT_EQ(split[0], 0xAB);
  // Only the top two bits belong to the ten string bits; the rest of the byte is zero.
  EXPECT_EQ(split[1], 0xC0);

  // Joining has to rebuild the size and flag that splitting removed, so the result matches bit for
  // bit.
  oddbJoinStringBits(data, split);
  EXPECT_EQ(data.bitSize(), original.bitSize());
  EXPECT_EQ(std::vector<OdUInt8>(data.begin(), data.end()),
            std::vector<OdUInt8>(original.begin(), original.end()));

  // Without strings only the flag goes.
  OdBitBinaryData plain;
  plain.append(0xA0);
  // 0xA0 starts with the bits 1010; the fourth is the cleared flag, and dropping it leaves three
  // bits and the same byte.
  plain.setBitSize(4);
  OdBitBinaryData none;
  oddbSplitStringBits(plain, none);
  EXPECT_EQ(plain.bitSize(), 3u);
  EXPECT_EQ(plain[0], 0xA0);
  EXPECT_EQ(none.bitSize(), 0u);
}

TEST_F(DwgFileStreams, R24ObjectTypesAndHandleStart) {
  controller->setDwgVersion(OdDb::kAC1027, 0);
  struct Row {
    OdUInt16 type;
    std::vector<OdUInt8> bytes; // after the two code bits, realigned
    OdUInt32 bits;
  };
  // A two-bit code picks the form: 0x50 is stored as one byte, 0x1F0 as one byte counted from
  // 0x1F0, so 0x00, and 0x2F0 as two bytes, low byte first. That makes 10, 10 and 18 bits.
  const Row rows[] = {{0x50, {0x50}, 10}, {0x1F0, {0x00}, 10}, {0x2F0, {0xF0, 0x02}, 18}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    OdBinaryData data;
    OdBinaryData handles;
    OdBinaryData strings;
    const OdDwgR24FileSplitStreamPtr out = newStream<OdDwgR24FileSplitStream>();
    out->setObjectId(idOf(0x2F));
    out->openWriteSplit(&data, &handles, &strings, controller.get());
    out->writeObjectType(row.type);
    EXPECT_EQ(out->bitPosition(), row.bits);
    out->writeString(OdString(u"ab"));
    out->writeSoftPointerId(idOf(0x1000));
    out->releaseBuffer();
    const OdUInt32 handleStart = out->handleStart();
    // The type, the text (BS 2 and two units), its size and the flag.
    EXPECT_EQ(handleStart, row.bits + 10 + 32 + 16 + 1);

    OdStaticRxObject<OdDwgStream> raw;
    raw.openForRead(&data);
    // Skips the form code; what follows is then read as plain bytes.
    raw.readBitPair();
    for (const OdUInt8 byte : row.bytes)
      EXPECT_EQ(raw.readRawChar(), byte);

    const OdDwgR24FileSplitStreamPtr in = newStream<OdDwgR24FileSplitStream>();
    in->setSplitHandles(true);
    in->setObjectId(idOf(0x2F));
    in->openBuffer(&data, controller.get());
    EXPECT_EQ(in->readObjectType(), row.type);
    // There is no size field to read in this release, so the start is handed over before the
    // streams are set up.
    in->setHandleStart(handleStart);
    in->readObjectStreams();
    EXPECT_EQ(in->readString(), u"ab");
    EXPECT_EQ(in->readSoftPointerId(), idOf(0x1000));
    EXPECT_TRUE(in->isAtEnd());
  }
}

// Damaged records, read as a loader reads them, end in an OdError and nothing else.
TEST_F(DwgFileStreams, DamagedRecordsEndInAnError) {
  // A fixed seed makes each run produce the same records, so a failure can be repeated.
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short cycles, so the lowest eight are dropped.
    return state >> 8;
  };
  int errors = 0;
  for (int round = 0; round < 300; ++round) {
    OdBinaryData bytes;
    // Lengths run from 0 to 47 bytes, so empty records are tried too.
    const OdUInt32 length = next() % 48;
    for (OdUInt32 i = 0; i < length; ++i)
      bytes.append(OdUInt8(next()));
    // The three stream classes take turns, 100 rounds each.
    const int release = round % 3;
    controller->setDwgVersion(release == 0   ? OdDb::kAC1015
                              : release == 1 ? OdDb::kAC1021
                                             : OdDb::kAC1024,
                              0);
    OdDwgFileSplitStreamPtr in;
    if (release == 0)
      in = newStream<OdDwgFileSplitStream>();
    else if (release == 1)
      in = newStream<OdDwgR21FileSplitStream>();
    else
      in = newStream<OdDwgR24FileSplitStream>();
    in->setSplitHandles(true);
    in->setObjectId(idOf(0x2F));
    // Up to bit 511, which can lie past the end of even the longest record of 376 bits.
    in->setHandleStart(next() % 512);
    const OdResult result = errorOf([&] {
      in->openBuffer(&bytes, controller.get());
      in->readObjectType();
      in->readObjectStreams();
      // The first error leaves the loop through errorOf; a round counts as clean only if all 64
      // reads succeed.
      for (int step = 0; step < 64; ++step) {
        switch (next() % 9) {
        case 0:
          in->readInt32();
          break;
        case 1:
          in->readString();
          break;
        case 2:
          in->readHardOwnershipId();
          break;
        case 3:
          in->readPoint3d();
          break;
        case 4: {
          OdBinaryData chunk;
          in->readBinaryChunk(chunk);
          break;
        }
        case 5:
          in->readInt64();
          break;
        case 6:
          in->readDoubleWithDefault(1.0);
          break;
        case 7:
          // The count itself comes from random data, so it may be negative or far too large for
          // the references left.
          in->checkedCount(in->readInt32(), 8, OdDbDwgFiler::RecordPart::kReferences);
          break;
        default:
          in->readSoftPointerId();
          break;
        }
      }
    });
    if (result != eOk)
      ++errors;
  }
  // Random bytes can happen to read without an error, so the test asks for more than 250 of the
  // 300 rounds rather than all of them.
  EXPECT_GT(errors, 250);
}

// R13 and R14 records: split off, references in place.
TEST_F(DwgFileStreams, UnsplitRecordKeepsReferencesInPlace) {
  controller->setDwgVersion(OdDb::kAC1014, 0);
  OdBinaryData data;
  const OdDwgFileSplitStreamPtr out = newStream<OdDwgFileSplitStream>();
  // Opened with a single buffer, the stream has nowhere to split references to and writes them
  // between the values.
  out->openWrite(&data, controller.get());
  out->writeObjectType(0x13);
  out->writeHardOwnershipId(idOf(0x30));
  out->writeInt16(3);
  out->writeSoftPointerId(idOf(0x1F));
  out->releaseBuffer();
  // Type 10 bits, each reference 8 for code and length plus 8 for the handle, the short 10: 52
  // bits, rounded up to 7 bytes. No size field is written.
  EXPECT_EQ(data.length(), (10u + 16 + 10 + 16 + 7) / 8);

  const OdDwgFileSplitStreamPtr in = newStream<OdDwgFileSplitStream>();
  in->openBuffer(&data, controller.get());
  EXPECT_EQ(in->readObjectType(), 0x13);
  in->readObjectStreams();
  EXPECT_EQ(in->readHardOwnershipId(), idOf(0x30));
  EXPECT_EQ(in->readInt16(), 3);
  EXPECT_EQ(in->readSoftPointerId(), idOf(0x1F));
  // With nothing split off, references are read from the data stream itself, so reads have to
  // follow the written order across values and references alike.
  EXPECT_EQ(in->handleStream(), in.get());
}

} // namespace
