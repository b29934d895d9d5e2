// Hatches through older releases: the gradient round-trip chunks and their reading back (damaged
// chunks included), the colour a gradient takes for an older save, duplicate loops of old solid
// fills, and the R14 form (a block reference with the hatch in its extended data) restored.

#include "database/entities/hatches/tests/HatchTestSupport.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace hatch_test;

namespace {

// Drives the conversion a hatch goes through when it is saved to or loaded from an older release,
// without writing a file. The tests build a hatch in a scratch database through addHatch or
// addGradient, run save or load on its id, and then inspect the fields, the extension dictionary
// or the object that replaces the hatch. Save and load act on the same database object, so a round
// trip has to wipe the fields in between to prove that they come back from the stored data. The
// R14 tests instead restore into a fresh hatch from the extended data of the block reference.
const OdChar kRoundTrip[] = u"ACAD_XREC_ROUNDTRIP";

// Assembles four bytes, lowest first, in an unsigned value, so that shifting a high byte into bit
// 31 stays well defined, and converts to signed at the end. Bytes 05 00 00 C3 give 0xC3000005,
// which is negative as OdInt32; the colour check therefore casts the result back to unsigned.
OdInt32 int32At(const OdBinaryData& data, OdUInt32 offset) {
  OdUInt32 value = 0;
  for (int i = 0; i < 4; ++i)
    value |= OdUInt32(data[offset + i]) << (8 * i);
  return OdInt32(value);
}

class HatchOlderReleases : public ::testing::Test {
protected:
  // The database defaults are applied after the caller has filled the hatch and before it gets its
  // id. The tests keep the id and open the hatch again through it.
  OdDbObjectId addHatch(const OdDbHatchPtr& hatch) {
    hatch->setDatabaseDefaults(m_drawing.database.get());
    return m_drawing.database->addObject(hatch.get(), m_drawing.modelSpaceId);
  }
  // Throws when the id cannot be opened. Helpers that change the hatch rely on the default write
  // mode, while checks pass kForRead.
  OdDbHatchPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForWrite) {
    return OdDbHatch::cast(id.openObjectOrThrow(mode).get());
  }
  // A gradient over the square (0, 0) to (4, 4) from a true red to colour index 5.
  OdDbObjectId addGradient(const OdString& name) {
    const OdDbHatchPtr hatch = OdDbHatch::createObject();
    hatch->setHatchObjectType(1);
    OdDbHatchImpl* impl = implOf(hatch);
    impl->m_loops.push_back(lineLoop({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1));
    OdCmColor colors[2];
    colors[0].setRGB(255, 0, 0);
    colors[1].setColorIndex(5);
    const double values[2] = {0.0, 1.0};
    hatch->setGradientColors(2, colors, values);
    impl->m_gradientName = name;
    // The three numbers differ from each other and are exact in binary, so two fields swapped in
    // the chunks would show up on reading back.
    impl->m_angle = 0.5;
    impl->m_gradientShift = 0.25;
    impl->m_gradientTint = 0.75;
    impl->m_gradientOneColorMode = false;
    return addHatch(hatch);
  }
  // Gives null both when the hatch has no extension dictionary and when the dictionary has no
  // round-trip entry. Tests for an absent record can therefore compare one result with null.
  OdResBufPtr roundTripChain(const OdDbObjectId& id) {
    const OdDbHatchPtr hatch = open(id, OdDb::kForRead);
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(hatch->extensionDictionary().openObjectOrNull().get());
    if (dictionary.isNull())
      return OdResBufPtr();
    const OdDbXrecordPtr xrecord = OdDbXrecord::cast(dictionary->openEntryByName(kRoundTrip).get());
    return xrecord.isNull() ? OdResBufPtr() : xrecord->getResBufChain();
  }
  void save(const OdDbObjectId& id, OdDb::DwgVersion version,
            OdDbObjectPtr* replacement = nullptr) {
    // convertForSave reports through its reference arguments. A replacement comes back in
    // converted, which is passed on when the caller asked for it; the new id and the exchange flag
    // are dropped.
    const OdDbHatchPtr hatch = open(id);
    OdDbObjectPtr converted;
    OdDbObjectId convertedId;
    bool exchange = true;
    hatch->convertForSave(version, converted, convertedId, exchange);
    if (replacement)
      *replacement = converted;
  }
  // Calls the step that completes a hatch after reading, on the object as it stands in memory.
  // What it finds is whatever fields and xrecord the test left there.
  void load(const OdDbObjectId& id, OdDb::DwgVersion version) {
    const OdDbHatchPtr hatch = open(id);
    implOf(hatch)->composeForLoad(hatch.get(), OdDb::kDwg, version, nullptr);
  }

  // Declared before the database, so it is set up first and taken down after the database and its
  // hatches are gone.
  HatchScope m_scope;
  OdTestEntityDatabase m_drawing;
};

TEST_F(HatchOlderReleases, GradientChunksSplitAfterTenCharacters) {
  struct Row {
    const char16_t* name;
    std::vector<OdUInt32> lengths; // of the 1004 groups
  };
  // The names have 10 and 11 characters, one on each side of the limit. The single chunk is 112
  // bytes, a 4-byte name length and 10 + 1 characters, 127 in all. The split form keeps 112 bytes
  // in the first chunk and needs 3 * 4 + 11 + 1 = 24 in the second.
  const Row rows[] = {{u"CYLINDER10", {127}}, {u"INVLINEAR11", {112, 24}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.lengths.size()));
    const OdDbObjectId id = addGradient(row.name);
    save(id, OdDb::kAC1015);
    const OdResBufPtr chain = roundTripChain(id);
    ASSERT_FALSE(chain.isNull());
    std::vector<OdBinaryData> chunks;
    std::vector<OdString> markers;
    // Sorts the chain by group code: 102 groups are the markers and 1004 groups the binary chunks,
    // each list in chain order, so that markers and chunks can be checked by position.
    for (OdResBufPtr group = chain; !group.isNull(); group = group->next()) {
      if (group->groupCode() == 102)
        markers.push_back(group->getString());
      else if (group->groupCode() == 1004)
        chunks.push_back(group->getBinaryChunk());
    }
    ASSERT_EQ(chunks.size(), row.lengths.size());
    EXPECT_EQ(markers[0], OdString(u"Gradient1"));
    for (std::size_t i = 0; i < chunks.size(); ++i)
      EXPECT_EQ(chunks[i].length(), row.lengths[i]);
    const OdBinaryData& a = chunks[0];
    // The colour records: 24, 1, 0, then the packed colour (the second one's at 96).
    EXPECT_EQ(int32At(a, 44), 2);
    EXPECT_EQ(int32At(a, 56), 24);
    // The first record starts at 56 and has its colour 12 bytes in, at 68. The second colour at 96
    // puts the records 28 bytes apart, so they end at 112, where the name length of the single
    // chunk stands. The low byte 5 is the colour index set in addGradient.
    EXPECT_EQ(OdUInt32(int32At(a, 96)), 0xC3000005u);
    if (chunks.size() == 1) {
      EXPECT_EQ(int32At(a, 0), 127);
      EXPECT_EQ(int32At(a, 4), 2);
      EXPECT_EQ(int32At(a, 112), 11);
      // Compares 11 bytes, so the terminating zero is checked along with the ten letters; the
      // stored length of 11 counts it too.
      EXPECT_EQ(std::memcmp(a.begin() + 116, "CYLINDER10", 11), 0);
    } else {
      EXPECT_EQ(markers[1], OdString(u"Gradient4"));
      // In the split form the first value is 88 although the chunk has 112 bytes, so it is not the
      // chunk's length as the 127 above is. The second chunk does begin with its own length, 24.
      EXPECT_EQ(int32At(a, 0), 88);
      EXPECT_EQ(int32At(a, 4), 3);
      const OdBinaryData& b = chunks[1];
      EXPECT_EQ(int32At(b, 0), 24);
      EXPECT_EQ(int32At(b, 4), 4);
      EXPECT_EQ(int32At(b, 8), 12);
    }

    // Loading gives every field back and erases the xrecord with its dictionary.
    {
      // Each field is set to something other than the value expected later, including the
      // one-colour flag, which goes to true because false was saved. The inner braces let go of
      // this write-opened pointer before load opens the hatch again.
      const OdDbHatchPtr hatch = open(id);
      OdDbHatchImpl* impl = implOf(hatch);
      impl->m_hatchObjectType = 0;
      impl->m_gradientName.makeEmpty();
      impl->m_gradientColors.clear();
      impl->m_gradientValues.clear();
      impl->m_angle = impl->m_gradientShift = impl->m_gradientTint = 0.0;
      impl->m_gradientOneColorMode = true;
    }
    load(id, OdDb::kAC1015);
    const OdDbHatchPtr hatch = open(id, OdDb::kForRead);
    const OdDbHatchImpl* impl = implOf(hatch);
    EXPECT_TRUE(hatch->isGradient());
    EXPECT_EQ(impl->m_gradientName, OdString(row.name));
    EXPECT_DOUBLE_EQ(impl->m_angle, 0.5);
    EXPECT_DOUBLE_EQ(impl->m_gradientShift, 0.25);
    EXPECT_DOUBLE_EQ(impl->m_gradientTint, 0.75);
    EXPECT_FALSE(impl->m_gradientOneColorMode);
    ASSERT_EQ(impl->m_gradientColors.length(), 2u);
    EXPECT_EQ(impl->m_gradientColors[0].red(), 255);
    EXPECT_EQ(impl->m_gradientColors[1].colorIndex(), 5);
    EXPECT_DOUBLE_EQ(impl->m_gradientValues[1], 1.0);
    EXPECT_TRUE(hatch->extensionDictionary().isNull());
  }
}

TEST_F(HatchOlderReleases, DamagedChunksLeaveAPlainSolidFill) {
  // A name length of 0 and one beyond the chunk, and a split chunk A without its chunk B.
  const auto chunkOf = [](OdInt32 nameLength, bool split) {
    // The split form is just 112 bytes and has no room for a name length, so its argument is
    // ignored. The other form has 120 bytes: the length at 112 and four zero bytes after it, so a
    // length of 1000 reaches far past the end.
    OdBinaryData data;
    data.resize(split ? 112 : 120, 0);
    if (!split)
      for (int i = 0; i < 4; ++i)
        data[112 + i] = OdUInt8(OdUInt32(nameLength) >> (8 * i));
    return data;
  };
  const OdBinaryData chunks[] = {chunkOf(0, false), chunkOf(1000, false), chunkOf(0, true)};
  for (const OdBinaryData& chunk : chunks) {
    const OdDbObjectId id = addGradient(u"LINEAR");
    {
      const OdDbHatchPtr hatch = open(id);
      // The type is reset so that the hatch enters load as a non-gradient. If it became one, that
      // would have to come from the damaged record.
      implOf(hatch)->m_hatchObjectType = 0;
      OdResBufPtr chain = OdResBuf::newRbFromOdString(102, u"Gradient1");
      OdResBufPtr data = OdResBuf::newRb(1004);
      data->setBinaryChunk(chunk);
      chain->setNext(data);
      hatch->openOrCreateExtensionXrecord(kRoundTrip)->setFromResBufChain(chain);
    }
    // errorOf turns a thrown error into its code, so eOk means that the damage did not stop the
    // load. The record is still expected to be gone afterwards, just as after a good one.
    EXPECT_EQ(errorOf([&] { load(id, OdDb::kAC1015); }), eOk);
    const OdDbHatchPtr hatch = open(id, OdDb::kForRead);
    EXPECT_FALSE(hatch->isGradient());
    EXPECT_TRUE(hatch->isSolidFill());
    EXPECT_TRUE(hatch->extensionDictionary().isNull());
  }
}

TEST_F(HatchOlderReleases, SaveColoursAndGradientsWithoutColours) {
  const OdDbObjectId id = addGradient(u"LINEAR");
  {
    const OdDbHatchPtr hatch = open(id);
    // Calls the preparing step directly instead of convertForSave, to look at the hatch as it
    // stands right after it. Index 1 is the red of the standard colour table.
    implOf(hatch)->decomposeForSave(hatch.get(), OdDb::kDwg, OdDb::kAC1015);
    // The first colour, a true red, becomes its nearest index.
    EXPECT_FALSE(hatch->color().isByColor());
    EXPECT_EQ(hatch->colorIndex(), 1);
  }
  // No colours: saved as the solid fill it is, no round-trip record, no error.
  const OdDbObjectId bare = addGradient(u"LINEAR");
  {
    const OdDbHatchPtr hatch = open(bare);
    implOf(hatch)->m_gradientColors.clear();
    implOf(hatch)->m_gradientValues.clear();
    EXPECT_EQ(
        errorOf([&] { implOf(hatch)->decomposeForSave(hatch.get(), OdDb::kDwg, OdDb::kAC1015); }),
        eOk);
  }
  EXPECT_TRUE(roundTripChain(bare).isNull());
  // 2004 files keep gradients themselves.
  const OdDbObjectId current = addGradient(u"LINEAR");
  save(current, OdDb::kAC1018);
  EXPECT_TRUE(roundTripChain(current).isNull());
}

TEST_F(HatchOlderReleases, DuplicateLoopsOfOldSolidFills) {
  struct Row {
    bool solid;
    OdDb::DwgVersion version;
    bool marked;
  };
  // Marking needs both a solid fill and an old enough version: the first row has both, the second
  // is not solid, and the third has the version kAC1018b.
  const Row rows[] = {
      {true, OdDb::kAC1014, true}, {false, OdDb::kAC1014, false}, {true, OdDb::kAC1018b, false}};
  for (const Row& row : rows) {
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    OdDbHatchImpl* impl = implOf(hatch);
    impl->m_solidFill = row.solid;
    impl->m_loops.push_back(lineLoop({{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    impl->m_loops.push_back(lineLoop({{10, 0}, {12, 0}, {12, 2}}));
    // The first square again, from another corner and the other way round.
    impl->m_loops.push_back(lineLoop({{4, 4}, {4, 0}, {0, 0}, {0, 4}}));
    const OdDbObjectId id = addHatch(hatch);
    hatch.release();
    load(id, row.version);
    const OdDbHatchPtr loaded = open(id, OdDb::kForRead);
    // Of two equal loops the earlier one stays unmarked and the later one gets the flag. The
    // triangle in between matches neither and must stay unmarked in each row.
    EXPECT_EQ(loaded->loopTypeAt(0) & OdDbHatchImpl::kDuplicateLoop, 0);
    EXPECT_EQ(loaded->loopTypeAt(1) & OdDbHatchImpl::kDuplicateLoop, 0);
    EXPECT_EQ((loaded->loopTypeAt(2) & OdDbHatchImpl::kDuplicateLoop) != 0, row.marked)
        << row.solid << " " << int(row.version);
  }
}

TEST_F(HatchOlderReleases, R14FormRestoresTheHatch) {
  OdDbHatchPtr hatch = OdDbHatch::createObject();
  OdDbHatchImpl* impl = implOf(hatch);
  impl->m_patternName = u"ANSI31";
  impl->m_patternType = 1;
  impl->m_angle = 0.25;
  impl->m_patternScale = 2.0;
  impl->m_associative = false;
  impl->m_loops.push_back(lineLoop({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1));
  impl->m_loops.push_back(polylineLoop({{1, 1}, {2, 1}, {2, 2}}, {0.5, 0, 0}, 2 | 16));
  // The line deliberately differs from the 45 degree line of the standard ANSI31, so finding these
  // values in the restored hatch shows that they travelled in the extended data and were not
  // looked up by name.
  OdHatchPatternLine line;
  line.angle = 0.75;
  line.basePoint.set(0.5, 0.25);
  line.patternOffset.set(-0.1, 0.2);
  line.dashes.append(0.3);
  line.dashes.append(-0.1);
  impl->m_patternLines.append(line);
  impl->m_seedPoints.append(OdGePoint2d(0.5, 0.5));
  const OdDbObjectId id = addHatch(hatch);
  hatch.release();

  OdDbObjectPtr replacement;
  save(id, OdDb::kAC1009, &replacement);
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(replacement.get());
  ASSERT_FALSE(reference.isNull());
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrThrow().get());
  // A pattern hatch gets a block named with "*X" and has "HATCH" as the second group of its data.
  // The solid fill in the next test gets "*U" and "{" instead.
  EXPECT_EQ(block->getName().leftPart(2), OdString(u"*X"));
  const OdResBufPtr xdata = reference->getXData(u"ACAD");
  ASSERT_FALSE(xdata.isNull());
  EXPECT_EQ(xdata->next()->getString(), OdString(u"HATCH"));

  const OdDbHatchPtr restored = OdDbHatch::createObject();
  ASSERT_TRUE(implOf(restored)->restoreFromBlockReferenceXData(restored, xdata, reference));
  const OdDbHatchImpl* back = implOf(restored);
  EXPECT_EQ(back->m_patternName, OdString(u"ANSI31"));
  EXPECT_FALSE(back->m_solidFill);
  EXPECT_DOUBLE_EQ(back->m_angle, 0.25);
  EXPECT_DOUBLE_EQ(back->m_patternScale, 2.0);
  ASSERT_EQ(back->m_loops.size(), 2u);
  EXPECT_EQ(back->m_loops[0].loopType, 1);
  ASSERT_EQ(back->m_loops[0].edges.size(), 4u);
  // Edge 2 starts at the third corner given to lineLoop, so this checks the order and direction of
  // the edges as well as their number.
  EXPECT_EQ(back->m_loops[0].edges[2]->evalPoint(0.0), OdGePoint2d(4, 4));
  EXPECT_EQ(back->m_loops[1].loopType, 2 | 16);
  ASSERT_TRUE(back->m_loops[1].polyline);
  EXPECT_DOUBLE_EQ(back->m_loops[1].polyline->bulges()[0], 0.5);
  ASSERT_EQ(back->m_patternLines.length(), 1u);
  EXPECT_DOUBLE_EQ(back->m_patternLines[0].angle, 0.75);
  EXPECT_DOUBLE_EQ(back->m_patternLines[0].patternOffset.y, 0.2);
  EXPECT_EQ(back->m_patternLines[0].dashes.length(), 2u);
  ASSERT_EQ(back->m_seedPoints.length(), 1u);
  EXPECT_EQ(back->m_seedPoints[0], OdGePoint2d(0.5, 0.5));

  // A name with ",_I" is kept whole; the later hatch-style group decides the style.
  OdResBufPtr group = xdata;
  // Looks for the name that is directly followed by a 1070 group holding 0, not just for the first
  // string "ANSI31".
  while (!(group->groupCode() == 1000 && group->getString() == u"ANSI31" &&
           group->next()->groupCode() == 1070 && group->next()->getInt16() == 0))
    group = group->next();
  // group points into the chain that xdata heads, so this edit, and the cut made further down,
  // change what the next restore reads. The suffixed name must therefore be tried before the chain
  // is cut.
  group->setString(u"ANSI31,_I");
  const OdDbHatchPtr suffixed = OdDbHatch::createObject();
  ASSERT_TRUE(implOf(suffixed)->restoreFromBlockReferenceXData(suffixed, xdata, reference));
  EXPECT_EQ(implOf(suffixed)->m_patternName, OdString(u"ANSI31,_I"));
  EXPECT_EQ(implOf(suffixed)->m_hatchStyle, 0);

  // Damaged: the chain cut after the pattern name, or no "R14_HATCH_DATA" at all.
  group->setNext(nullptr);
  const OdDbHatchPtr cut = OdDbHatch::createObject();
  EXPECT_FALSE(implOf(cut)->restoreFromBlockReferenceXData(cut, xdata, reference));
  // Builds a chain by hand with the application name, "HATCH" and an opening brace and nothing
  // more. Both kinds of damage must give false as the result.
  OdResBufPtr onlyHatch = OdResBuf::newRbFromOdString(1001, u"ACAD");
  onlyHatch->setNext(OdResBuf::newRbFromOdString(1000, u"HATCH"));
  onlyHatch->next()->setNext(OdResBuf::newRbFromOdString(1002, u"{"));
  EXPECT_FALSE(implOf(cut)->restoreFromBlockReferenceXData(cut, onlyHatch, reference));
}

TEST_F(HatchOlderReleases, R14FormOfASolidFillAndTheBlockTransform) {
  OdDbHatchPtr hatch = OdDbHatch::createObject();
  hatch->setPattern(1, u"SOLID");
  implOf(hatch)->m_loops.push_back(lineLoop({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1));
  const OdDbObjectId id = addHatch(hatch);
  hatch.release();
  OdDbObjectPtr replacement;
  save(id, OdDb::kAC1009, &replacement);
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(replacement.get());
  ASSERT_FALSE(reference.isNull());
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrThrow().get());
  EXPECT_EQ(block->getName().leftPart(2), OdString(u"*U"));
  const OdResBufPtr xdata = reference->getXData(u"ACAD");
  ASSERT_FALSE(xdata.isNull());
  EXPECT_EQ(xdata->next()->getString(), OdString(u"{"));

  // A moved insert moves the restored hatch.
  reference->setPosition(OdGePoint3d(10, 0, 0));
  const OdDbHatchPtr restored = OdDbHatch::createObject();
  ASSERT_TRUE(implOf(restored)->restoreFromBlockReferenceXData(restored, xdata, reference));
  EXPECT_TRUE(implOf(restored)->m_solidFill);
  EXPECT_EQ(implOf(restored)->m_loops[0].edges[0]->evalPoint(0.0), OdGePoint2d(10, 0));
}

} // namespace
