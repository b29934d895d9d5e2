// Embedded metafiles on a memory device context through the GDI geometry: an enhanced metafile
// fills its box on the window colour, a Windows metafile takes the box's size times 100 as its
// extents, and what cannot be played draws nothing and leaves the clip stack as it was.

#include "display/devices/base/GsDIBSection.h"
#include "display/devices/gdi/ExGiGDIGeometry.h"
#include "display/devices/gdi/tests/GdiMetafileFixtures.h"
#include "platform/gdi/WinGdi.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr COLORREF kGround = RGB(10, 20, 30);

class GdiMetafileRecords : public ::testing::Test {
protected:
  GdiMetafileRecords() {
    m_device.create(64, 64, 32);
    const RECT all{0, 0, 64, 64};
    HBRUSH ground = CreateSolidBrush(kGround);
    FillRect(m_device.memoryDC(), &all, ground);
    DeleteObject(ground);
    m_geometry.setOutputRect(0, 64, 64, 0);
    m_geometry.attachDC(m_device.memoryDC());
  }
  ~GdiMetafileRecords() override { m_geometry.detachDC(); }

  COLORREF pixel(int x, int y) const {
    const OdUInt8* p = m_device.bits() + (63 - y) * m_device.scanLineSize() + x * 4;
    return RGB(p[2], p[1], p[0]);
  }
  // The box 10..50 × 10..50, its origin at the bottom left.
  void draw(const OdGiMetafile* metafile) {
    m_geometry.metafileProc(OdGePoint3d(10, 50, 0), OdGeVector3d(40, 0, 0), OdGeVector3d(0, -40, 0),
                            metafile);
  }
  bool untouched() const {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (pixel(x, y) != kGround)
          return false;
    return true;
  }

  GsDIBSection m_device;
  ExGiGDIGeometry m_geometry;
};

TEST_F(GdiMetafileRecords, AnEnhancedMetafileFillsItsBoxOnTheWindowColour) {
  // Bytes in place, and bytes only copied out.
  for (const bool inPlace : {true, false}) {
    const OdSmartPtr<OdTestMetafile> metafile = odTestMetafile(odTestBlueLeftHalfEmf());
    metafile->m_inPlace = inPlace;
    draw(metafile.get());
    EXPECT_EQ(pixel(20, 30), kMetafileBlue) << inPlace;
    EXPECT_EQ(pixel(11, 11), kMetafileBlue) << inPlace;
    EXPECT_EQ(pixel(40, 30), GetSysColor(COLOR_WINDOW)) << inPlace;
    EXPECT_EQ(pixel(49, 49), GetSysColor(COLOR_WINDOW)) << inPlace;
    for (const auto& [x, y] : {std::pair{9, 30}, {51, 30}, {30, 9}, {30, 51}, {5, 5}})
      EXPECT_EQ(pixel(x, y), kGround) << inPlace << " " << x << ", " << y;
    EXPECT_EQ(m_geometry.clipDepth(), 0u);
  }
}

TEST_F(GdiMetafileRecords, AWindowsMetafileTakesTheBoxTimesAHundredAsItsExtents) {
  // The metafile sets no window: its rectangle 0..76 fills the top left quarter only when the
  // picture's extents are 4000 (0.01 mm, 151 logical units at 96 dots per inch).
  const OdSmartPtr<OdTestMetafile> metafile = odTestMetafile(odTestRedQuarterWmf());
  draw(metafile.get());
  EXPECT_EQ(pixel(15, 15), kMetafileRed);
  EXPECT_EQ(pixel(27, 27), kMetafileRed);
  EXPECT_EQ(pixel(40, 40), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(pixel(40, 15), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(pixel(55, 55), kGround);
}

TEST_F(GdiMetafileRecords, WhatCannotBePlayedDrawsNothingAndKeepsTheClipStack) {
  const std::vector<OdUInt8> emf = odTestBlueLeftHalfEmf();
  std::vector<OdUInt8> cut(emf.begin(), emf.begin() + emf.size() / 2);
  const struct {
    const char* name;
    std::vector<OdUInt8> bytes;
    bool dragging;
  } cases[] = {
      {"no bytes", {}, false},
      {"not a metafile", std::vector<OdUInt8>(200, 0x41), false},
      {"records beyond the block", cut, false},
      {"dragging", emf, true},
  };
  // An outer clip of the whole device stays the only level.
  m_geometry.pushClipRect(POINT{0, 0}, POINT{64, 64});
  for (const auto& c : cases) {
    m_geometry.setDrawDragging(c.dragging);
    draw(odTestMetafile(c.bytes).get());
    EXPECT_TRUE(untouched()) << c.name;
    EXPECT_EQ(m_geometry.clipDepth(), 1u) << c.name;
  }
  m_geometry.setDrawDragging(false);
  m_geometry.metafileProc(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 0), OdGeVector3d(0, 0, 0),
                          nullptr);
  EXPECT_TRUE(untouched());

  // A box beyond the device's 32-bit coordinates raises 308 before it touches anything.
  try {
    m_geometry.metafileProc(OdGePoint3d(10, 50, 0), OdGeVector3d(1e12, 0, 0),
                            OdGeVector3d(0, -40, 0), odTestMetafile(emf).get());
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eAnArithmeticOverflow);
  }
  EXPECT_TRUE(untouched());
  EXPECT_EQ(m_geometry.clipDepth(), 1u);
  m_geometry.popClip();
}

} // namespace
