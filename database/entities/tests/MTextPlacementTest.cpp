/*
 * Checks the functions that place a multi-line text: its attachment point, axes, transforms, line
 * spacing and alignment. The tests call these functions directly on plain record structs, with no
 * database or entity, so a record's untouched fields keep their defaults and take part in the
 * result. Most functions change the record or the reference arguments passed in, which is why
 * several tests make a fresh record for each case while others deliberately carry state from one
 * call to the next. Expected values are worked out by hand from small inputs.
 */
#include "database/entities/OdMTextPlacement.h"

#include "database/entities/OdDbTextImpl.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

OdMTextPlacementRecord placementWith(OdUInt8 attachment) {
  OdMTextPlacementRecord placement;
  placement.m_attachment = attachment;
  return placement;
}

// Attachments 1 to 9 fill a grid of three columns, row by row from the top. Horizontal parts run 0
// to 2 from the left, vertical parts 1 to 3 from the bottom. Attachment 5 with horizontal part 2
// keeps its middle row and becomes 6; attachment 8 with vertical part 2 keeps its middle column
// and becomes 5. Attachment 0 acts like 1.
TEST(MTextPlacement, AttachmentRowsAndColumns) {
  struct Case {
    OdUInt8 attachment;
    bool horizontal;
    OdInt32 part;
    OdUInt8 result;
  };
  const Case cases[] = {
      {5, true, 2, 6},  {7, true, 1, 8},  {0, true, 1, 2},  {3, true, 0, 1},
      {1, false, 1, 7}, {6, false, 3, 3}, {8, false, 2, 5}, {0, false, 1, 7},
  };
  for (const Case& c : cases) {
    OdMTextPlacementRecord placement = placementWith(c.attachment);
    if (c.horizontal)
      oddbMTextSetHorizontalPart(placement, c.part);
    else
      oddbMTextSetVerticalPart(placement, c.part);
    EXPECT_EQ(placement.m_attachment, c.result) << int(c.attachment) << " " << c.part;
  }
  OdMTextPlacementRecord placement = placementWith(5);
  // The two ranges are offset by one: 3 is valid only as a vertical part and 0 only as a
  // horizontal one. A rejected part must leave the attachment as it was.
  EXPECT_THROW(oddbMTextSetHorizontalPart(placement, 3), OdError);
  EXPECT_THROW(oddbMTextSetVerticalPart(placement, 0), OdError);
  EXPECT_EQ(placement.m_attachment, 5);
  // Values outside the grid, here 0 and 12, report the top row, 3.
  for (const auto& [attachment, row] : {std::pair{1, 3}, {5, 2}, {9, 1}, {0, 3}, {12, 3}})
    EXPECT_EQ(oddbMTextVerticalPart(placementWith(OdUInt8(attachment))), row) << attachment;
}

TEST(MTextPlacement, AxesAndRotation) {
  OdMTextPlacementRecord placement;
  placement.m_direction = OdGeVector3d(0, -1, 0);
  EXPECT_NEAR(OdDbMTextImpl::angleInTextPlane(placement, placement.m_direction),
              3 * std::numbers::pi / 2, 1e-12);
  // An angle a hair below zero stays a tiny negative number instead of turning into nearly a full
  // turn, unlike the clear -90 degrees above, which comes back as 270.
  const OdGeVector3d tiny(std::cos(-1e-12), std::sin(-1e-12), 0);
  EXPECT_NEAR(OdDbMTextImpl::angleInTextPlane(placement, tiny), -1e-12, 1e-15);

  OdGeVector3d direction;
  OdGeVector3d yAxis;
  OdGeVector3d normal;
  oddbMTextAxes(placement, direction, yAxis, normal);
  // The y axis is normal cross direction: Z cross (0, -1, 0) gives (1, 0, 0).
  EXPECT_EQ(yAxis, OdGeVector3d(1, 0, 0));

  class Frame : public OdMTextFrameProvider {
  public:
    OdGeMatrix3d frameMatrix() const override {
      return OdGeMatrix3d::rotation(std::numbers::pi / 2, OdGeVector3d::kZAxis);
    }
  } frame;
  // With a provider set, the axes are those of its frame and the stored direction is ignored.
  // Turning the stored (0, -1, 0) by 90 degrees would give (1, 0, 0), not the expected (0, 1, 0).
  placement.m_pFrameProvider = &frame;
  oddbMTextAxes(placement, direction, yAxis, normal);
  EXPECT_TRUE(direction.isEqualTo(OdGeVector3d(0, 1, 0)));
  EXPECT_TRUE(yAxis.isEqualTo(OdGeVector3d(-1, 0, 0)));
  EXPECT_TRUE(normal.isEqualTo(OdGeVector3d::kZAxis));
}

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
  // Without mirrored text the direction and normal stay put, and the attachment moves to the
  // opposite side instead: 1 becomes 3 when x flips and 7 when y flips. With mirrored text the
  // attachment stays and both direction and normal turn round, which keeps the text's up axis at
  // +Y.
  const Case cases[] = {
      {aboutY, false, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, 1), 3},
      {aboutY, true, OdGeVector3d(-1, 0, 0), OdGeVector3d(0, 0, -1), 1},
      {aboutX, false, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, 1), 7},
  };
  for (const Case& c : cases) {
    OdMTextPlacementRecord placement = placementWith(1);
    OdDbMTextImpl::transformPlacement(placement, c.transform, c.mirrorText);
    EXPECT_TRUE(placement.m_direction.isEqualTo(c.direction));
    EXPECT_TRUE(placement.m_normal.isEqualTo(c.normal));
    EXPECT_EQ(placement.m_attachment, c.attachment);
  }

  OdMTextPlacementRecord placement = placementWith(5);
  placement.m_width = 10;
  placement.m_textHeight = 2.5;
  placement.m_definedHeight = 7;
  placement.m_location = OdGePoint3d(1, 1, 0);
  // Scaling by 2 doubles width, text height and location, but not the defined height, and the
  // direction stays a unit vector.
  OdDbMTextImpl::transformPlacement(placement, OdGeMatrix3d::scaling(2.0), false);
  EXPECT_EQ(placement.m_width, 20);
  EXPECT_EQ(placement.m_textHeight, 5);
  EXPECT_EQ(placement.m_definedHeight, 7);
  EXPECT_EQ(placement.m_location, OdGePoint3d(2, 2, 0));
  EXPECT_TRUE(placement.m_direction.isEqualTo(OdGeVector3d::kXAxis));
}

TEST(MTextPlacement, CodesIndentsAndLineSpacing) {
  EXPECT_EQ(oddbMTextParagraphFormatCode(), OdString(u"\\p"));
  EXPECT_EQ(oddbMTextParagraphBreakCode(), OdString(u"\\P"));
  OdMTextLineLayoutRecord layout;
  layout.m_leftIndent = -1;
  layout.m_firstLineIndent = -2;
  EXPECT_EQ(oddbMTextEffectiveLeftIndent(layout), 0.0);
  EXPECT_TRUE(oddbMTextHasHangingIndent(layout));

  EXPECT_DOUBLE_EQ(oddbMTextLineSpacing(2, 1.0, 0, 2.5, 0, 0).m_spacing, 5.0);
  // Style 1: e between 0 and c.
  const OdMTextLineRecord atLeast = oddbMTextLineSpacing(1, 2.0, 3.0, 1.5, 1.0, 6.0);
  // Works out to 2 * (1.5 + 4.5) = 12.
  EXPECT_DOUBLE_EQ(atLeast.m_spacing, 2.0 * ((6.0 - 1.5) / 3.0 + (3.0 + 1.5)));
  EXPECT_EQ(atLeast.m_spacingBelow, 1.0);
  EXPECT_EQ(atLeast.m_spacingAbove, 3.0);
  EXPECT_EQ(atLeast.m_largestHeight, 0.0);
  // A fifth argument of 0 selects another formula: 1.5 + 2 + 1 = 4.5, where the one above would
  // give 6 for factor 1.
  EXPECT_DOUBLE_EQ(oddbMTextLineSpacing(1, 1.0, 3.0, 1.5, 0.0, 6.0).m_spacing,
                   3.0 / 2 + 6.0 / 3 + 2 * 1.5 / 3);
}

TEST(MTextPlacement, LineExtentsAndAlignmentShift) {
  OdMTextLineRecord line;
  OdMTextFragmentRecord plain;
  plain.m_height = 2;
  plain.m_point = OdGePoint3d(0, -0.5, 0);
  plain.m_advance = 3;
  plain.m_width = 2.5;
  plain.m_secondHeight = 1;
  plain.m_byte = 7;
  oddbMTextAddFragmentToLine(line, plain);
  OdMTextFragmentRecord measured;
  measured.m_height = 1;
  measured.m_measured = true;
  measured.m_measure = 4;
  measured.m_advance = 1;
  measured.m_width = 0.5;
  measured.m_measuredWidth = 0.75;
  measured.m_secondHeight = 5;
  // Keeps the line's last height at the 2 set by the first fragment.
  measured.m_setsLastHeight = false;
  oddbMTextAddFragmentToLine(line, measured);
  EXPECT_EQ(line.m_largestHeight, 2);
  EXPECT_EQ(line.m_largestMeasure, 4);
  EXPECT_EQ(line.m_lastHeight, 2);
  EXPECT_EQ(line.m_lowestY, -0.5);
  EXPECT_EQ(line.m_difference, 0.5);
  // The height and value are taken as a pair from the fragment with the larger second height, 5
  // against 1, although that fragment is the lower one.
  EXPECT_EQ(line.m_tallestHeight, 1);
  EXPECT_EQ(line.m_tallestValue, 5);
  // The end is the running width before the last fragment plus its measured width, 3 + 0.75, while
  // the running width grows by the advance, 3 + 1.
  EXPECT_EQ(line.m_end, 3.75);
  EXPECT_EQ(line.m_runningWidth, 4);
  EXPECT_EQ(line.m_byte, 0);

  OdMTextLineLayoutRecord layout;
  layout.m_contentWidth = 4;
  layout.m_leftIndent = 1;
  layout.m_alignmentActive = true;
  OdGePoint3d pen;
  bool centre = false;
  bool right = false;
  layout.m_alignment = 2;
  oddbMTextAlignmentShift(layout, pen, centre, right, 10);
  EXPECT_EQ(pen.x, 5 - 1.5);
  EXPECT_TRUE(centre);
  layout.m_alignment = 3;
  pen.x = 0;
  oddbMTextAlignmentShift(layout, pen, centre, right, 10);
  EXPECT_EQ(pen.x, 5 - 4);
  EXPECT_TRUE(right);
  // The centre flag is still true from the previous call, so this shows that right alignment
  // clears it.
  EXPECT_FALSE(centre);
  layout.m_alignment = 1;
  pen.x = 0;
  oddbMTextAlignmentShift(layout, pen, centre, right, 10);
  EXPECT_EQ(pen.x, -10);
  EXPECT_FALSE(right);
  layout.m_alignmentActive = false;
  layout.m_alignment = 3;
  oddbMTextAlignmentShift(layout, pen, centre, right, 10);
  // An inactive alignment leaves the pen where the previous call put it, whatever the alignment
  // value.
  EXPECT_EQ(pen.x, -10);
}

} // namespace
