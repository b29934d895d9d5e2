/*
 * Checks how a linetype pattern keeps its length, its validity bit and its dashes. Assigning a
 * length stores the value and recomputes one flag bit from it, while dash entries are plain values
 * that copy field by field. Copied patterns share one dash array until one of them is written to,
 * so the tests compare array addresses before and after a write.
 */
#include "graphics/vectorise/OdGiLinetype.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A stub compared by its address only; no stub lives there.
OdDbStub* fakeStub(std::uintptr_t address) {
  return reinterpret_cast<OdDbStub*>(address);
}

// Every field gets a value other than its default, so a copy that skips one is noticed. The flags
// are 0x2 | 0x1 = 0x3, the number expected after copying.
OdGiLinetypeDashEntry textDash() {
  OdGiLinetypeDashEntry dash;
  dash.m_length = -0.25;
  dash.m_shapeScale = 0.1;
  dash.m_shapeRotation = 0.5;
  dash.m_flags = OdGiLinetypeDashEntry::kText | OdGiLinetypeDashEntry::kAbsoluteRotation;
  dash.m_shapeNumber = 7;
  dash.m_shapeOffset = OdGeVector2d(-0.1, 0.05);
  dash.m_text = u"GAS";
  dash.m_styleId = fakeStub(0x1000);
  return dash;
}

TEST(LinetypePattern, PatternLengthSetsBit4AboveTolerance) {
  struct Row {
    double length;
    bool bit4;
  };
  // The magnitude is compared, and strictly: 1e-10 leaves the bit off while 2e-10 and -2e-10 set
  // it.
  const Row rows[] = {
      {0.0, false}, {1e-10, false}, {-1e-10, false}, {2e-10, true},
      {-0.5, true}, {1.75, true},   {-2e-10, true},  {5e-11, false},
  };
  for (const Row& row : rows) {
    // Starting from all bits clear and all bits set shows that the bit is actively cleared as well
    // as set, and that its neighbours survive.
    for (const OdUInt32 before : {0u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(std::to_string(row.length) + " from flags " + std::to_string(before));
      OdGiLinetype pattern;
      pattern.m_flags = before;
      pattern.assignPatternLength(row.length);
      // The length is stored exactly as given, even when it is too small to count as valid.
      EXPECT_EQ(pattern.m_patternLength, row.length);
      EXPECT_EQ((pattern.m_flags & OdGiLinetype::kPatternLengthValid) != 0, row.bit4);
      // Only bit 0x4 follows the length.
      EXPECT_EQ(pattern.m_flags & ~OdUInt32(0x4), before & ~OdUInt32(0x4));
    }
  }
}

TEST(LinetypePattern, SecondPatternLengthDecidesBit4) {
  OdGiLinetype pattern;
  pattern.assignPatternLength(3.0);
  // The bit is not sticky: a later zero length takes back what 3.0 had set.
  pattern.assignPatternLength(0.0);
  EXPECT_EQ(pattern.m_flags & 0x4, 0u);
  pattern.assignPatternLength(-1.0);
  EXPECT_EQ(pattern.m_flags & 0x4, 0x4u);
  EXPECT_EQ(pattern.m_patternLength, -1.0);
}

// These numbers are pinned because they identify each field in DXF data; a changed constant would
// no longer match existing drawings.
TEST(LinetypePattern, DashFieldsFileUnderTheirGroupCodes) {
  EXPECT_EQ(OdGiLinetypeDashEntry::kDxfLength, 49);
  EXPECT_EQ(OdGiLinetypeDashEntry::kDxfShapeScale, 46);
  EXPECT_EQ(OdGiLinetypeDashEntry::kDxfShapeRotation, 50);
  EXPECT_EQ(OdGiLinetypeDashEntry::kDxfFlags, 74);
  EXPECT_EQ(OdGiLinetypeDashEntry::kDxfShapeNumber, 75);
  EXPECT_EQ(OdGiLinetypeDashEntry::kDxfShapeOffsetX, 44);
  EXPECT_EQ(OdGiLinetypeDashEntry::kDxfShapeOffsetY, 45);
  EXPECT_EQ(OdGiLinetypeDashEntry::kDxfText, 9);
  EXPECT_EQ(OdGiLinetypeDashEntry::kDxfStyleId, 340);
  EXPECT_EQ(OdGiLinetypeDashEntry::kAbsoluteRotation, 0x1);
  EXPECT_EQ(OdGiLinetypeDashEntry::kText, 0x2);
  EXPECT_EQ(OdGiLinetypeDashEntry::kShape, 0x4);
}

TEST(LinetypePattern, DefaultDashIsZeroWithEmptyTextAndNullStyle) {
  const OdGiLinetypeDashEntry dash;
  EXPECT_EQ(dash.m_length, 0.0);
  EXPECT_EQ(dash.m_shapeScale, 0.0);
  EXPECT_EQ(dash.m_shapeRotation, 0.0);
  EXPECT_EQ(dash.m_flags, 0);
  EXPECT_EQ(dash.m_shapeNumber, 0);
  EXPECT_EQ(dash.m_shapeOffset.x, 0.0);
  EXPECT_EQ(dash.m_shapeOffset.y, 0.0);
  EXPECT_TRUE(dash.m_text.isEmpty());
  EXPECT_EQ(dash.m_styleId, nullptr);
  EXPECT_FALSE(dash.isEmbeddedShape());
  EXPECT_FALSE(dash.isEmbeddedText());
}

TEST(LinetypePattern, CopyAssignmentCopiesEveryField) {
  const OdGiLinetypeDashEntry source = textDash();
  OdGiLinetypeDashEntry target;
  OdGiLinetypeDashEntry& result = (target = source);
  EXPECT_EQ(&result, &target);
  EXPECT_EQ(target.m_length, -0.25);
  EXPECT_EQ(target.m_shapeScale, 0.1);
  EXPECT_EQ(target.m_shapeRotation, 0.5);
  EXPECT_EQ(target.m_flags, 0x3);
  EXPECT_EQ(target.m_shapeNumber, 7);
  EXPECT_EQ(target.m_shapeOffset.x, -0.1);
  EXPECT_EQ(target.m_shapeOffset.y, 0.05);
  EXPECT_EQ(target.m_text, OdString(u"GAS"));
  EXPECT_EQ(target.m_styleId, fakeStub(0x1000));
  EXPECT_TRUE(target.isEmbeddedText());

  // A default entry assigned over a text dash leaves no text and no style behind.
  target = OdGiLinetypeDashEntry();
  EXPECT_TRUE(target.m_text.isEmpty());
  EXPECT_EQ(target.m_styleId, nullptr);
  EXPECT_EQ(target.m_flags, 0);
}

TEST(LinetypePattern, CopiedPatternsShareDashesUntilChanged) {
  OdGiLinetype pattern;
  pattern.m_dashes.append(textDash());
  OdGiLinetypeDashEntry gap;
  gap.m_length = -0.5;
  pattern.m_dashes.append(gap);
  // 0.75 is the sum of the dash magnitudes, 0.25 + 0.5; the test assigns it itself.
  pattern.assignPatternLength(0.75);

  OdGiLinetype copy = pattern;
  // Reading through const references keeps non-const access, which may split the shared array, out
  // of the address comparison.
  const OdGiLinetype& readCopy = copy;
  const OdGiLinetype& readPattern = pattern;
  EXPECT_EQ(readCopy.m_dashes.asArrayPtr(), readPattern.m_dashes.asArrayPtr());
  // This write gives the copy its own array. The second dash must come along with it, which the
  // -0.5 check below confirms.
  copy.m_dashes[0].m_text = u"WATER";
  EXPECT_NE(readCopy.m_dashes.asArrayPtr(), readPattern.m_dashes.asArrayPtr());
  EXPECT_EQ(pattern.m_dashes[0].m_text, OdString(u"GAS"));
  EXPECT_EQ(copy.m_dashes[0].m_text, OdString(u"WATER"));
  EXPECT_EQ(copy.m_dashes[1].m_length, -0.5);
  EXPECT_EQ(copy.m_patternLength, 0.75);
  EXPECT_EQ(copy.m_flags, pattern.m_flags);

  // Dropping dashes releases their texts; the sanitizer build checks the frees.
  copy.m_dashes.removeAt(0);
  // One dash is left after the removal, so growing to three appends two default entries. The
  // source pattern still has its two.
  copy.m_dashes.resize(3);
  EXPECT_TRUE(copy.m_dashes[2].m_text.isEmpty());
  EXPECT_EQ(pattern.m_dashes.length(), 2u);
}

} // namespace
