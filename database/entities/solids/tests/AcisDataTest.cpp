// ACIS data in DWG blocks and DXF groups, and the bodies that keep it without a modeler.

#include "database/entities/solids/OdDbAcisStream.h"
#include "database/entities/solids/tests/ModelerTestSupport.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace modeler_test;

OdResult codeOf(const auto& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

Bytes transformed(Bytes bytes) {
  transformSatText(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

Bytes readBytes(OdDbDwgFiler* filer, OdUInt32 count) {
  Bytes bytes(count);
  filer->readBytes(bytes.data(), count);
  return bytes;
}

class AcisDwgBlock : public ::testing::Test {
protected:
  OdTestEntityScope scope;
};

// R2000 files: B 0, B 1, BS 1, chunks of transformed SAT ("400 " as 6B 6F 6F 20), BL 0; the
// reader gives the text back. 2004 files: B 0, B 0, BS 2 and the SAB bytes without a length,
// which the reader takes up to the end marker.
TEST_F(AcisDwgBlock, FileFormsByRelease) {
  const Bytes sat = bytesOf(satText(400));
  OdBinaryData bits;
  OdSmartPtr<BitFiler> filer = written(OdDb::kFileFiler, OdDb::kAC1015, bits, [&](BitFiler* f) {
    EXPECT_TRUE(writeAcisDataBlock(f, rawBody(sat).get(), true));
  });
  EXPECT_FALSE(filer->readBool());
  EXPECT_TRUE(filer->readBool());
  EXPECT_EQ(filer->readInt16(), 1);
  ASSERT_EQ(filer->readInt32(), OdInt32(sat.size()));
  const Bytes chunk = readBytes(filer.get(), OdUInt32(sat.size()));
  EXPECT_EQ(Bytes(chunk.begin(), chunk.begin() + 4), (Bytes{0x6B, 0x6F, 0x6F, 0x20}));
  EXPECT_EQ(chunk, transformed(sat));
  EXPECT_EQ(filer->readInt32(), 0);
  filer->seek(0, OdDb::kSeekFromStart);
  OdModelerGeometryPtr body;
  readAcisDataBlock(filer.get(), body, true);
  ASSERT_FALSE(body.isNull());
  EXPECT_EQ(heldFormat(body.get()), kAcisSat | 400);
  EXPECT_EQ(outOf(body.get(), 0), sat);

  const Bytes sab = sabBytes(20800);
  filer = written(OdDb::kFileFiler, OdDb::kAC1018, bits, [&](BitFiler* f) {
    EXPECT_TRUE(writeAcisDataBlock(f, rawBody(sab).get(), true));
    f->writeInt16(777); // what follows the block in the record
  });
  EXPECT_FALSE(filer->readBool());
  EXPECT_FALSE(filer->readBool());
  EXPECT_EQ(filer->readInt16(), 2);
  EXPECT_EQ(readBytes(filer.get(), OdUInt32(sab.size())), sab);
  filer->seek(0, OdDb::kSeekFromStart);
  body = OdModelerGeometryOnDemand::createForOwner(nullptr);
  readAcisDataBlock(filer.get(), body, true);
  EXPECT_EQ(heldFormat(body.get()), kAcisSab | 20800);
  EXPECT_EQ(outOf(body.get(), 0), sab);
  EXPECT_EQ(filer->readInt16(), 777);
}

// Copy filers: SAB with its length, SAT untransformed; undo filers: SAB with its length, read
// into a copy of its own. A SAT of 4097 bytes goes in chunks of 4096 and 1.
TEST_F(AcisDwgBlock, OtherFilersAndChunks) {
  const Bytes sab = sabBytes(21800);
  for (const OdDb::FilerType type : {OdDb::kCopyFiler, OdDb::kUndoFiler}) {
    SCOPED_TRACE(int(type));
    OdBinaryData bits;
    const OdSmartPtr<BitFiler> filer = written(type, OdDb::kAC1027, bits, [&](BitFiler* f) {
      writeAcisDataBlock(f, rawBody(sab).get(), true);
    });
    EXPECT_FALSE(filer->readBool());
    EXPECT_FALSE(filer->readBool());
    EXPECT_EQ(filer->readInt16(), 2);
    EXPECT_EQ(filer->readInt32(), OdInt32(sab.size()));
    filer->seek(0, OdDb::kSeekFromStart);
    OdModelerGeometryPtr body;
    readAcisDataBlock(filer.get(), body, true);
    ASSERT_FALSE(body.isNull());
    EXPECT_EQ(outOf(body.get(), 0), sab);
    EXPECT_TRUE(filer->isAtEnd());
  }

  std::string text = satText(700);
  text += std::string(4097 - text.size(), 'x');
  const Bytes sat = bytesOf(text);
  OdBinaryData bits;
  const OdSmartPtr<BitFiler> copy =
      written(OdDb::kCopyFiler, OdDb::kAC1015, bits,
              [&](BitFiler* f) { writeAcisDataBlock(f, rawBody(sat).get(), true); });
  copy->readBool();
  copy->readBool();
  EXPECT_EQ(copy->readInt16(), 1);
  EXPECT_EQ(copy->readInt32(), 4096);
  EXPECT_EQ(readBytes(copy.get(), 4096), Bytes(sat.begin(), sat.begin() + 4096));
  EXPECT_EQ(copy->readInt32(), 1);
  EXPECT_EQ(readBytes(copy.get(), 1), Bytes{'x'});
  EXPECT_EQ(copy->readInt32(), 0);
}

// A body that cannot write SAB (raw SAT, no modeler) goes to a 2004 file as SAT; one that
// writes nothing in either form, and no body, as an empty block, which empties the slot.
TEST_F(AcisDwgBlock, FallbacksAndRefusals) {
  const Bytes sat = bytesOf(satText(700));
  OdBinaryData bits;
  OdSmartPtr<BitFiler> filer = written(OdDb::kFileFiler, OdDb::kAC1018b, bits, [&](BitFiler* f) {
    EXPECT_TRUE(writeAcisDataBlock(f, rawBody(sat).get(), true));
    EXPECT_FALSE(writeAcisDataBlock(f, rawBody(Bytes(10, 'a')).get(), true));
    EXPECT_FALSE(writeAcisDataBlock(f, nullptr, true));
  });
  EXPECT_FALSE(filer->readBool());
  EXPECT_TRUE(filer->readBool());
  EXPECT_EQ(filer->readInt16(), 1);
  filer->seek(0, OdDb::kSeekFromStart);
  OdModelerGeometryPtr body;
  readAcisDataBlock(filer.get(), body, true);
  EXPECT_EQ(outOf(body.get(), 0), sat);
  readAcisDataBlock(filer.get(), body, true);
  EXPECT_TRUE(body.isNull());
  EXPECT_TRUE(filer->readBool());

  struct Case {
    const char* what;
    OdInt16 form;
    OdInt32 count;
    OdResult code;
  };
  const Case cases[] = {
      {"form 3", 3, 0, eInvalidInput},
      {"a chunk beyond the data", 1, 100000, eObjectImproperlyRead},
      {"a negative chunk", 1, -2, eObjectImproperlyRead},
      {"a SAB length beyond the data", 2, 100000, eObjectImproperlyRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    filer = written(OdDb::kCopyFiler, OdDb::kAC1018, bits, [&](BitFiler* f) {
      f->writeBool(false);
      f->writeBool(false);
      f->writeInt16(c.form);
      f->writeInt32(c.count);
    });
    OdModelerGeometryPtr refused;
    EXPECT_EQ(codeOf([&] { readAcisDataBlock(filer.get(), refused, true); }), c.code);
  }
}

// The version written for the release, capped above 21199 by what the body holds (at least 400).
TEST_F(AcisDwgBlock, VersionCappedByTheBody) {
  struct Case {
    OdDb::DwgVersion release;
    int held;
    OdInt32 written;
  };
  const Case cases[] = {
      {OdDb::kAC1024, 21800, 21500}, {OdDb::kAC1024, 700, 700},     {OdDb::kAC1024, 300, 400},
      {OdDb::kAC1015, 700, 400},     {OdDb::kAC1027, 20800, 20800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, c.release, nullptr);
    const OdModelerGeometryPtr body = rawBody(bytesOf(satText(c.held)));
    EXPECT_EQ(acisVersionForBody(filer.get(), body.get()), c.written);
  }
}

// ---------------------------------------------------------------------------------------------
// DXF groups

class AcisDxfGroups : public ::testing::Test {
protected:
  OdTestEntityScope scope;
};

// The groups of SAT lines and their texts as the filer holds them.
std::vector<std::pair<int, std::string>> satGroups(const OdTestDxfFilerPtr& filer) {
  std::vector<std::pair<int, std::string>> groups;
  for (const OdTestFilerValue& item : filer->items())
    if (item.groupCode == 1 || item.groupCode == 3)
      groups.emplace_back(item.groupCode, std::string(OdAnsiString(item.text, 0).chars()));
  return groups;
}

// Lines of up to 255 characters are one group 1; longer ones groups 3 of 255, then group 1 with
// the rest; reading joins them again. Copies keep the text as it is.
TEST_F(AcisDxfGroups, LinesSplitAndJoin) {
  const std::string longLine(600, 'q');
  const std::string exact(255, 'r');
  const Bytes sat = bytesOf(satText(700) + longLine + "\n" + exact + "\n");
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
    SCOPED_TRACE(int(type));
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(type, OdDb::kAC1015, nullptr);
    writeDxfSat(filer.get(), rawBody(sat).get());
    const auto groups = satGroups(filer);
    EXPECT_EQ(filer->groupCodes().front(), 70);
    std::vector<int> codes;
    for (const auto& group : groups)
      codes.push_back(group.first);
    EXPECT_EQ(codes, (std::vector<int>{1, 1, 1, 1, 1, 3, 3, 1, 1}));
    EXPECT_EQ(groups[5].second.size(), 255u);
    EXPECT_EQ(groups[7].second.size(), 90u);
    EXPECT_EQ(groups[8].second.size(), 255u);
    const char first = type == OdDb::kFileFiler ? char(159 - '7') : '7';
    EXPECT_EQ(groups[0].second[0], first);
    // Spaces stay spaces.
    EXPECT_EQ(groups[0].second[3], ' ');

    filer->rewind();
    const OdStreamBufPtr text = OdMemoryStream::createWithPageSize(1024);
    filer->nextItem(); // 70 is skipped by the reader too; start before it
    filer->pushBackItem();
    readDxfSat(filer.get(), text.get());
    EXPECT_EQ(contentOf(text.get()), sat);
  }
}

// A group 3 of 254 characters ends its line; 70, 2 and 290 are skipped; another group ends the
// reading and is left for the caller.
TEST_F(AcisDxfGroups, ReadingStopsAtOtherGroups) {
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kCopyFiler, OdDb::kAC1015, nullptr);
  filer->writeString(3, OdString(std::string(254, 'a').c_str()));
  filer->writeInt16(70, 1);
  filer->writeString(2, OdString(u"x"));
  filer->writeBool(290, true);
  filer->writeString(1, OdString(u"b"));
  filer->writeInt32(90, 7);
  filer->rewind();
  const OdStreamBufPtr text = OdMemoryStream::createWithPageSize(1024);
  readDxfSat(filer.get(), text.get());
  EXPECT_EQ(contentOf(text.get()), bytesOf(std::string(254, 'a') + "\nb\n"));
  EXPECT_EQ(filer->nextItem(), 90);
}

// A body that writes no SAT gives the text of an empty body, which reads as a SAT 400 body.
TEST_F(AcisDxfGroups, EmptyBodyText) {
  EXPECT_EQ(std::string(kEmptyBodySat).size(), 180u);
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, nullptr);
  writeDxfSat(filer.get(), rawBody(sabBytes(700)).get());
  filer->rewind();
  const OdModelerGeometryPtr body = readDxfSatBody(filer.get());
  ASSERT_FALSE(body.isNull());
  EXPECT_EQ(heldFormat(body.get()), kAcisSat | 400);
  EXPECT_EQ(outOf(body.get(), 0), bytesOf(std::string(kEmptyBodySat) + "\n"));
}

// ---------------------------------------------------------------------------------------------
// Raw keeper

class ModelerRawKeeper : public ::testing::Test {
protected:
  OdTestEntityScope scope;
};

TEST_F(ModelerRawKeeper, FormatWordsOfWhatWasRead) {
  const OdModelerGeometryPtr body = OdModelerGeometryOnDemand::createForOwner(nullptr);
  EXPECT_EQ(heldFormat(body.get()), 0xFFFFFFFFu);
  struct Case {
    const char* what;
    Bytes data;
    AcisFormatWord format;
    std::size_t held;
  };
  const Bytes sab700 = sabBytes(700);
  const Bytes sab21800 = sabBytes(21800);
  const Case cases[] = {
      {"14 bytes", Bytes(14, '7'), 0, 0},
      {"SAT 700", bytesOf("700 6 1 0\nbody\n"), kAcisSat | 700, 15},
      {"SAT without a number", bytesOf("ACIS text data without a number"), kAcisSat | 0xFFFFFF, 31},
      {"SAB 700", sab700, kAcisSab | 700, sab700.size()},
      {"SAB 21800", sab21800, kAcisSab | 21800, sab21800.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes input = c.data;
    const bool sab = (c.format & kAcisFormMask) == kAcisSab;
    if (sab)
      input.insert(input.end(), {'t', 'a', 'i', 'l'});
    const OdStreamBufPtr stream = streamOf(input);
    AcisFormatWord reported = 1;
    EXPECT_EQ(body->in(stream.get(), &reported, true), eOk);
    EXPECT_EQ(reported, c.format);
    const Bytes held = outOf(body.get(), 0);
    if (sab) {
      // Bytes after the end marker stay in the input.
      EXPECT_EQ(held, c.data);
      EXPECT_EQ(stream->tell(), c.data.size());
    } else {
      EXPECT_EQ(held.size(), c.format == 0 ? 0 : input.size());
    }
  }
}

// A SAB stream without its marker (or with "ASM" where "ACIS" belongs) is refused with 83;
// the held bytes are written only in the held form or any form.
TEST_F(ModelerRawKeeper, UnterminatedDataAndWantedForms) {
  Bytes cut = sabBytes(700);
  cut.resize(cut.size() - 2);
  Bytes wrongMarker = sabBytes(21800);
  wrongMarker[15] = 0xBC; // version 700 with the "ASM" marker
  wrongMarker[16] = 0x02;
  wrongMarker[17] = 0;
  for (const Bytes& data : {cut, wrongMarker}) {
    const OdModelerGeometryPtr body = OdModelerGeometryOnDemand::createForOwner(nullptr);
    EXPECT_EQ(codeOf([&] { body->in(streamOf(data).get(), nullptr, true); }),
              eObjectImproperlyRead);
  }
  const Bytes sat = bytesOf(satText(700));
  const OdModelerGeometryPtr body = rawBody(sat);
  EXPECT_EQ(outOf(body.get(), kAcisSat), sat);
  EXPECT_EQ(outOf(body.get(), kAcisSat | 21800), bytesOf(satText(700)));
  EXPECT_TRUE(outOf(body.get(), kAcisSab).empty());
  EXPECT_TRUE(outOf(body.get(), kAcisSab | 700).empty());
}

} // namespace
