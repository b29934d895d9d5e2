// TrueType text through GDI fonts on a memory device context: the font of the device vectors,
// the advances spread to the engine's width, text drawn where its baseline says, and text too
// small to read drawn as a box.

#include "display/devices/base/GsDIBSection.h"
#include "display/devices/gdi/ExGiGDIGeometry.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "platform/gdi/WinGdi.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Metrics only: capitals 0.7 high in a cell of 1, characters 0.5 wide on average.
class MetricFont : public OdFont {
public:
  OdResult initialize(OdStreamBuf*) override { return eOk; }
  OdResult drawCharacterToConveyor(OdChar, OdGePoint2d& advance, OdGiConveyorGeometry*,
                                   const OdCharProperties&) override {
    advance.set(0.5, 0.0);
    return eOk;
  }
  OdResult drawCharacter(OdChar, OdGePoint2d& advance, OdGiCommonDraw*,
                         const OdCharProperties&) override {
    advance.set(0.5, 0.0);
    return eOk;
  }
  double getAbove() const override { return 0.7; }
  double getBelow() const override { return 0.3; }
  OdUInt32 getAvailableChars(OdArray<OdUInt16>&) override { return 0; }
  bool hasCharacter(OdChar) override { return true; }
  double getAverageWidth() const override { return 0.5; }
};

class GdiTrueTypeText : public ::testing::Test {
protected:
  GdiTrueTypeText() {
    m_device.create(200, 64, 32);
    const RECT all{0, 0, 200, 64};
    HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(m_device.memoryDC(), &all, white);
    DeleteObject(white);
    m_palette = {kWhite, kRed};
    m_geometry.setPalette(m_palette.data(), OdUInt16(m_palette.size()));
    m_geometry.setOutputRect(0, 64, 200, 0);
    m_geometry.attachDC(m_device.memoryDC());
    m_geometry.setColor(kRed);
    m_style.setTypeface(u"Arial", false, false, 0, 34);
    m_style.setFont(&m_font);
  }
  ~GdiTrueTypeText() override { m_geometry.detachDC(); }

  COLORREF pixel(int x, int y) const {
    const OdUInt8* p = m_device.bits() + (63 - y) * m_device.scanLineSize() + x * 4;
    return RGB(p[2], p[1], p[0]);
  }
  // The bounding box of the pixels that are not white: left, top, right, bottom (-1 when none).
  std::vector<int> inkBox() const {
    std::vector<int> box{-1, -1, -1, -1};
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 200; ++x) {
        if (pixel(x, y) == kWhite)
          continue;
        if (box[0] < 0) {
          box = {x, y, x, y};
        } else {
          box[0] = std::min(box[0], x);
          box[1] = std::min(box[1], y);
          box[2] = std::max(box[2], x);
          box[3] = std::max(box[3], y);
        }
      }
    }
    return box;
  }

  GsDIBSection m_device;
  ExGiGDIGeometry m_geometry;
  std::vector<OdUInt32> m_palette;
  OdStaticRxObject<MetricFont> m_font;
  OdGiTextStyle m_style;
};

TEST_F(GdiTrueTypeText, SpreadingAddsTheDifferenceFromTheFirstAdvance) {
  struct Row {
    int difference;
    std::vector<INT> expected;
  };
  for (const Row& row : {Row{7, {12, 12, 11, 11, 11}}, Row{-7, {8, 8, 9, 9, 9}},
                         Row{10, {12, 12, 12, 12, 12}}, Row{0, {10, 10, 10, 10, 10}}}) {
    std::vector<INT> advances(5, 10);
    ExGiGDIGeometry::spreadSpacing(advances.data(), 5, row.difference);
    EXPECT_EQ(advances, row.expected) << row.difference;
  }
}

TEST_F(GdiTrueTypeText, TheFontFollowsTheDeviceVectors) {
  // Text at 30 degrees (clockwise on the y-down device), upright: escapement -300.
  const double angle = 30.0 * 3.14159265358979323846 / 180.0;
  const OdGeVector3d u(20 * std::cos(angle), 20 * std::sin(angle), 0);
  const OdGeVector3d v(20 * std::sin(angle), -20 * std::cos(angle), 0);
  LOGFONTW font;
  ASSERT_TRUE(ExGiGDIGeometry::makeLogFont(u, v, m_style, false, font));
  EXPECT_EQ(font.lfEscapement, -300);
  // 20 pixels of capital height in a cell 1 / 0.7 of it.
  EXPECT_EQ(font.lfHeight, 29);
  EXPECT_EQ(font.lfWeight, 0);
  EXPECT_EQ(font.lfOutPrecision, 5);
  EXPECT_EQ(font.lfQuality, 2);
  EXPECT_EQ(OdString(font.lfFaceName), OdString(u"Arial"));
  ASSERT_TRUE(ExGiGDIGeometry::makeLogFont(u, v, m_style, true, font));
  EXPECT_EQ(font.lfEscapement, 0);
  // Below 5 pixels there is no font.
  EXPECT_FALSE(ExGiGDIGeometry::makeLogFont(u * 0.15, v * 0.15, m_style, false, font));
  m_style.setBold(true);
  ASSERT_TRUE(ExGiGDIGeometry::makeLogFont(u, v, m_style, false, font));
  EXPECT_EQ(font.lfWeight, 700);
}

TEST_F(GdiTrueTypeText, TextLandsOnItsBaselineAndTinyTextIsABox) {
  const OdString text(u"Hello");
  // Capitals 20 pixels high, baseline at y 40 from x 10, laid out 60 pixels wide.
  m_geometry.drawTrueTypeText(OdGePoint3d(10, 40, 0), OdGeVector3d(20, 0, 0),
                              OdGeVector3d(0, -20, 0), text.wideChars(), text.length(), false,
                              &m_style, OdGeVector3d(60, 0, 0));
  const std::vector<int> box = inkBox();
  ASSERT_GE(box[0], 0) << "nothing drawn";
  EXPECT_NEAR(box[0], 10, 3);
  EXPECT_NEAR(box[3], 40, 2);
  EXPECT_NEAR(box[1], 40 - 20, 3);
  EXPECT_LE(box[2], 10 + 60 + 2);

  // 3 pixels high: one filled box of the text's width, in the selected pen and brush.
  const RECT all{0, 0, 200, 64};
  HBRUSH white = CreateSolidBrush(kWhite);
  FillRect(m_device.memoryDC(), &all, white);
  DeleteObject(white);
  m_geometry.selectPenAndBrush(false);
  m_geometry.drawTrueTypeText(OdGePoint3d(10, 40, 0), OdGeVector3d(3, 0, 0), OdGeVector3d(0, -3, 0),
                              text.wideChars(), text.length(), false, &m_style,
                              OdGeVector3d(10, 0, 0));
  const std::vector<int> tiny = inkBox();
  ASSERT_GE(tiny[0], 0);
  EXPECT_NEAR(tiny[2] - tiny[0], 5 * 0.5 * 3 / 0.7, 2.0);
  EXPECT_LE(tiny[3] - tiny[1], 4);
  EXPECT_EQ(pixel((tiny[0] + tiny[2]) / 2, (tiny[1] + tiny[3]) / 2), kRed);
}

// Oblique text goes through the world transform, which is put back afterwards.
TEST_F(GdiTrueTypeText, ObliqueTextIsShearedAndTheTransformReset) {
  const OdString text(u"Hello");
  m_geometry.drawTrueTypeText(OdGePoint3d(10, 40, 0), OdGeVector3d(20, 0, 0),
                              OdGeVector3d(8, -20, 0), text.wideChars(), text.length(), false,
                              &m_style, OdGeVector3d(60, 0, 0));
  const std::vector<int> oblique = inkBox();
  ASSERT_GE(oblique[0], 0);
  EXPECT_NEAR(oblique[3], 40, 3);
  // Leaning right: the top of the ink starts further right than its bottom.
  int topLeft = 200;
  int bottomLeft = 200;
  for (int x = 0; x < 200; ++x) {
    if (pixel(x, oblique[1] + 1) != kWhite)
      topLeft = std::min(topLeft, x);
    if (pixel(x, oblique[3] - 1) != kWhite)
      bottomLeft = std::min(bottomLeft, x);
  }
  EXPECT_GT(topLeft, bottomLeft);
  XFORM transform{};
  GetWorldTransform(m_device.memoryDC(), &transform);
  EXPECT_EQ(transform.eM11, 1.0f);
  EXPECT_EQ(transform.eM21, 0.0f);
  EXPECT_EQ(transform.eDx, 0.0f);
}

} // namespace
