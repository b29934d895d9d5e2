/*
 * Checks how a multi-line text is placed and how its lines are sized and shifted, using hand-built
 * placement, fragment and paragraph values, with no fonts loaded and no drawing open. The first
 * three tests drive functions that work on one OdMTextRendererData: they rewrite its attachment,
 * derive its axes or carry it through a matrix. The last two feed small numbers into the indent,
 * column pitch, line extent and alignment functions and compare with results worked out by hand.
 */
#include "database/entities/text/OdMTextLayout.h"

#include "database/entities/text/OdDbMTextImpl.h"
#include "geometry/values/OdGeScale3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

OdMTextRendererData placementWith(OdUInt8 attachment) {
  OdMTextRendererData placement;
  placement.m_attachment = attachment;
  return placement;
}

// Attachments 1 to 9 fill a grid of three rows from the top, left to right. Horizontal parts run 0
// to 2 from the left, vertical parts 1 to 3 from the bottom. So 5 with horizontal part 2 stays in
// the middle row and gives 6, and 6 with vertical part 3 keeps its column and gives 3.
TEST(MTextPlacement, AttachmentRowsAndColumns) {
  struct Case {
    OdUInt8 attachment;
    bool horizontal;
    int part;
    OdUInt8 result;
  };
  const Case cases[] = {
      {5, true, 2, 6},  {7, true, 1, 8},  {0, true, 1, 2},  {3, true, 0, 1},
      {1, false, 1, 7}, {6, false, 3, 3}, {8, false, 2, 5}, {0, false, 1, 7},
  };
  for (const Case& c : cases) {
    OdMTextRendererData placement = placementWith(c.attachment);
    if (c.horizontal)
      oddbMTextSetHorizontalPart(placement, c.part);
    else
      oddbMTextSetVerticalPart(placement, c.part);
    EXPECT_EQ(placement.m_attachment, c.result) << int(c.attachment) << " " << c.part;
  }
  // A part outside its range throws and leaves the attachment as it was. The two ranges differ: 0
  // is a valid horizontal part but not a vertical one.
  OdMTextRendererData placement = placementWith(5);
  EXPECT_THROW(oddbMTextSetHorizontalPart(placement, 3), OdError);
  EXPECT_THROW(oddbMTextSetVerticalPart(placement, 0), OdError);
  EXPECT_EQ(placement.m_attachment, 5);
  // Attachments outside 1 to 9, here 0 and 12, count as the top row, which is part 3.
  for (const auto& [attachment, row] : {std::pair{1, 3}, {5, 2}, {9, 1}, {0, 3}, {12, 3}})
    EXPECT_EQ(oddbMTextVerticalPart(placementWith(OdUInt8(attachment))), row) << attachment;
}

// A viewport whose eye-to-model transform turns a quarter about z.
class TurnedViewport : public OdGiViewport {
public:
  OdGeMatrix3d getModelToEyeTransform() const override {
    return OdGeMatrix3d::rotation(-std::numbers::pi / 2, OdGeVector3d::kZAxis);
  }
  OdGeMatrix3d getEyeToModelTransform() const override {
    return OdGeMatrix3d::rotation(std::numbers::pi / 2, OdGeVector3d::kZAxis);
  }
};

TEST(MTextPlacement, AxesAndRotation) {
  OdMTextRendererData placement;
  placement.m_direction = OdGeVector3d(0, -1, 0);
  EXPECT_NEAR(oddbMTextAngleInPlane(placement.m_normal, placement.m_direction),
              3 * std::numbers::pi / 2, 1e-12);
  // An angle a hair below zero must stay there. Wrapped into 0 to 2 pi it would come out as almost
  // a full turn.
  const OdGeVector3d tiny(std::cos(-1e-12), std::sin(-1e-12), 0);
  EXPECT_NEAR(oddbMTextAngleInPlane(placement.m_normal, tiny), -1e-12, 1e-15);

  OdGeVector3d direction;
  OdGeVector3d yAxis;
  OdGeVector3d normal;
  oddbMTextAxes(placement, direction, yAxis, normal);
  // The y axis is the normal crossed with the direction: z cross (0, -1, 0) is (1, 0, 0).
  EXPECT_EQ(yAxis, OdGeVector3d(1, 0, 0));

  // A text facing a viewport takes the viewport's axes.
  OdStaticRxObject<TurnedViewport> viewport;
  // The text's own direction no longer counts. The eye-to-model quarter turn takes x to (0, 1, 0)
  // and y to (-1, 0, 0); the inverse matrix would give the same axes as the text has without a
  // viewport, so a mix-up shows.
  placement.m_pViewportForFacing = &viewport;
  oddbMTextAxes(placement, direction, yAxis, normal);
  EXPECT_TRUE(direction.isEqualTo(OdGeVector3d(0, 1, 0)));
  EXPECT_TRUE(yAxis.isEqualTo(OdGeVector3d(-1, 0, 0)));
  EXPECT_TRUE(normal.isEqualTo(OdGeVector3d::kZAxis));
}

// Without mirrored text a flip leaves direction and normal alone and moves the attachment to the
// opposite side: top left 1 becomes 3 across the y axis and 7 across the x axis. With mirrored
// text the attachment stays and the axes turn instead; direction (-1, 0, 0) with normal (0, 0, -1)
// still gives a y axis pointing up.
TEST(MTextPlacement, MirrorsKeepTheTextReadableUnlessMirrtext) {
  struct Case {
    OdGeMatrix3d transform;
    bool mirrorText;
    OdGeVector3d direction;
    OdGeVector3d normal;
    OdUInt8 attachment;
  };
  const OdGeMatrix3d aboutY = OdGeMatrix3d::scaling(OdGeScale3d(-1, 1, 1));
  const OdGeMatrix3d aboutX = OdGeMatrix3d::scaling(OdGeScale3d(1, -1, 1));
  const Case cases[] = {
      {aboutY, false, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, 1), 3},
      {aboutY, true, OdGeVector3d(-1, 0, 0), OdGeVector3d(0, 0, -1), 1},
      {aboutX, false, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, 1), 7},
  };
  for (const Case& c : cases) {
    OdMTextRendererData placement = placementWith(1);
    oddbMTextTransformPlacement(placement, c.transform, c.mirrorText);
    EXPECT_TRUE(placement.m_direction.isEqualTo(c.direction));
    EXPECT_TRUE(placement.m_normal.isEqualTo(c.normal));
    EXPECT_EQ(placement.m_attachment, c.attachment);
  }

  OdMTextRendererData placement = placementWith(5);
  placement.m_referenceWidth = 10;
  placement.m_textHeight = 2.5;
  placement.m_definedHeight = 7;
  placement.m_location = OdGePoint3d(1, 1, 0);
  // A uniform scale doubles the width, text height and location, while the defined height keeps
  // its 7 and the direction stays a unit vector.
  oddbMTextTransformPlacement(placement, OdGeMatrix3d::scaling(2.0), false);
  EXPECT_EQ(placement.m_referenceWidth, 20);
  EXPECT_EQ(placement.m_textHeight, 5);
  EXPECT_EQ(placement.m_definedHeight, 7);
  EXPECT_EQ(placement.m_location, OdGePoint3d(2, 2, 0));
  EXPECT_TRUE(placement.m_direction.isEqualTo(OdGeVector3d::kXAxis));
}

TEST(MTextPlacement, CodesIndentsAndLineSpacing) {
  EXPECT_EQ(oddbMTextParagraphFormatCode(), OdString(u"\\p"));
  EXPECT_EQ(oddbMTextParagraphBreakCode(), OdString(u"\\P"));
  OdMTextParagraphProps paragraph;
  paragraph.m_leftIndent = -1;
  paragraph.m_firstIndent = -2;
  // A negative left indent is taken as 0, though the first indent of -2 still makes the paragraph
  // hanging.
  EXPECT_EQ(oddbMTextEffectiveLeftIndent(paragraph), 0.0);
  EXPECT_TRUE(oddbMTextHasHangingIndent(paragraph));

  EXPECT_DOUBLE_EQ(oddbMTextVerticalColumnPitch(2, 1.0, 0, 2.5, 0, 0).m_pitch, 5.0);
  // Style 1: the length between 0 and the extent.
  const OdMTextLineLayout atLeast = oddbMTextVerticalColumnPitch(1, 2.0, 3.0, 1.5, 1.0, 6.0);
  // This works out as 2 * (1.5 + 4.5) = 12. The call below passes 0 as its fifth argument and
  // follows another formula, 1.5 + 2 + 1 = 4.5.
  EXPECT_DOUBLE_EQ(atLeast.m_pitch, 2.0 * ((6.0 - 1.5) / 3.0 + (3.0 + 1.5)));
  EXPECT_EQ(atLeast.m_width, 1.0);
  EXPECT_EQ(atLeast.m_maxTextSize, 3.0);
  EXPECT_EQ(atLeast.m_descent, 0.0);
  EXPECT_DOUBLE_EQ(oddbMTextVerticalColumnPitch(1, 1.0, 3.0, 1.5, 0.0, 6.0).m_pitch,
                   3.0 / 2 + 6.0 / 3 + 2 * 1.5 / 3);
}

TEST(MTextPlacement, LineExtentsAndAlignmentShift) {
  static const OdChar kText[] = u"ab";
  OdMTextLineLayout line;
  TextProps plain;
  plain.m_style.setTextSize(2);
  plain.m_textStart = kText;
  plain.m_textLength = 2;
  plain.m_boxMin = OdGePoint3d(0, -0.5, 0);
  plain.m_boxMax = OdGePoint3d(2.5, 1, 0);
  plain.m_extent = 3;
  plain.m_columnBreak = true;
  // Fragments are added in reading order, because the ink's right edge builds on the width so far:
  // 3 from this one plus the fraction's ink of 0.75 makes 3.75.
  oddbMTextAddFragmentToLine(line, plain);
  TextProps stacked;
  stacked.m_style.setTextSize(1);
  stacked.m_stacked = true;
  stacked.m_stackHeight = 4;
  stacked.m_extent = 1;
  stacked.m_boxMax = OdGePoint3d(0.5, 5, 0);
  stacked.m_inkLength = 0.75;
  oddbMTextAddFragmentToLine(line, stacked);
  EXPECT_EQ(line.m_maxTextSize, 2);
  EXPECT_EQ(line.m_maxStackHeight, 4);
  EXPECT_EQ(line.m_lastTextSize, 2); // the fraction has no text
  EXPECT_EQ(line.m_descent, -0.5);
  EXPECT_EQ(line.m_trailing, 0.5);
  EXPECT_EQ(line.m_ascentOwnerSize, 1);
  EXPECT_EQ(line.m_ascent, 5);
  EXPECT_EQ(line.m_inkRight, 3.75);
  EXPECT_EQ(line.m_width, 4);
  // The last fragment added decides the break flag, so the first one's column break is gone.
  EXPECT_FALSE(line.m_columnBreak);

  OdMTextParagraphProps paragraph;
  paragraph.m_rightIndent = 4;
  paragraph.m_leftIndent = 1;
  paragraph.m_hasAlignment = true;
  double x = 0;
  bool centre = false;
  bool right = false;
  paragraph.m_alignment = 2;
  // Centred: half of 10 less half the difference of the indents, 5 - (4 - 1) / 2 = 3.5. Each
  // alignment also resets the flag that an earlier one had set.
  oddbMTextAlignmentShift(paragraph, x, centre, right, 10);
  EXPECT_EQ(x, 5 - 1.5);
  EXPECT_TRUE(centre);
  paragraph.m_alignment = 3;
  x = 0;
  oddbMTextAlignmentShift(paragraph, x, centre, right, 10);
  EXPECT_EQ(x, 5 - 4);
  EXPECT_TRUE(right);
  EXPECT_FALSE(centre);
  paragraph.m_alignment = 1;
  x = 0;
  oddbMTextAlignmentShift(paragraph, x, centre, right, 10);
  EXPECT_EQ(x, -10);
  EXPECT_FALSE(right);
  // With no alignment set the value 3 is ignored. The x of -10 from the call before is kept as the
  // start, so a stray shift would show.
  paragraph.m_hasAlignment = false;
  paragraph.m_alignment = 3;
  oddbMTextAlignmentShift(paragraph, x, centre, right, 10);
  EXPECT_EQ(x, -10);
}

} // namespace
