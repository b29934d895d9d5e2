/*
 * Installs looks one after another and checks that each reaches everything it should colour: the
 * manager's own table, the system colours, Qt's palettes and the pixels drawn. A look is a manager
 * class plus, for the Office 2007 manager, a style; both are process-wide, so the fixture puts
 * them back after each test. Tests of widgets grab them as pictures, while tests of drawing code
 * paint on a memory canvas and read single pixels from its bits.
 */
#include "platform/mfc/featurepack/tests/FeaturePackTestApp.h"

#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include <QApplication>
#include <QMenuBar>
#include <QStyle>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace fptest;
using lumdex::widgets::test::pump;

// Each channel must lie within the tolerance by itself; differences are not summed. With tolerance
// 3, RGB(101, 51, 0) is near RGB(100, 50, 0), but RGB(104, 50, 0) is not.
bool near(COLORREF colour, COLORREF expected, int tolerance = 8) {
  return std::abs(GetRValue(colour) - GetRValue(expected)) <= tolerance &&
         std::abs(GetGValue(colour) - GetGValue(expected)) <= tolerance &&
         std::abs(GetBValue(colour) - GetBValue(expected)) <= tolerance;
}

// Goes channel by channel because a COLORREF keeps red in its low byte while Qt's packed colours
// keep blue there. Alpha is dropped.
COLORREF colourRef(const QColor& colour) {
  return RGB(colour.red(), colour.green(), colour.blue());
}

class VisualManagers : public ::testing::Test {
protected:
  // The style is reset along with the manager: a test that leaves Aqua set would otherwise hand it
  // to the next one that installs the Office 2007 manager.
  void TearDown() override {
    CMFCVisualManagerOffice2007::SetStyle(CMFCVisualManagerOffice2007::Office2007_LunaBlue);
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
  }
};

// A memory device context of a 32-bit picture, its pixels read back.
struct Canvas {
  Canvas(int width, int height) : width(width) {
    dc.CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    // The negative height makes the picture top-down, so row 0 is the first in memory. At 32 bits
    // a pixel the rows need no padding, which lets pixel() index by width alone.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap.Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    old = dc.SelectObject(&bitmap);
  }
  // The bitmap member is destroyed before the device context, being declared after it, so it must
  // be deselected here: GDI does not delete a bitmap that is still selected.
  ~Canvas() { dc.SelectObject(old); }
  // The coordinates must lie inside the picture, as nothing checks them. In a canvas 20 wide,
  // pixel(10, 5) reads element 110.
  COLORREF pixel(int x, int y) {
    const DWORD value = static_cast<const DWORD*>(bits)[y * width + x];
    // The picture stores 0x00RRGGBB and a COLORREF is 0x00BBGGRR, so the outer channels change
    // places: 0x00FF0000 reads as RGB(255, 0, 0).
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
  }
  int width;
  void* bits = nullptr;
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
};

TEST_F(VisualManagers, EachLookSetsItsPaletteAndTheSystemColours) {
  struct Look {
    CRuntimeClass* manager;
    CMFCVisualManagerOffice2007::Style style;
    int id;
  };
  // The Office 2007 manager has four rows, one for each style, and its id moves from 215 to 218
  // with the style alone. The Windows 7 row must stay last, because the check after the loop
  // expects its id.
  const Look looks[] = {
      {RUNTIME_CLASS(CMFCVisualManager), CMFCVisualManagerOffice2007::Office2007_LunaBlue, 210},
      {RUNTIME_CLASS(CMFCVisualManagerOfficeXP), CMFCVisualManagerOffice2007::Office2007_LunaBlue,
       211},
      {RUNTIME_CLASS(CMFCVisualManagerWindows), CMFCVisualManagerOffice2007::Office2007_LunaBlue,
       212},
      {RUNTIME_CLASS(CMFCVisualManagerOffice2003), CMFCVisualManagerOffice2007::Office2007_LunaBlue,
       213},
      {RUNTIME_CLASS(CMFCVisualManagerVS2005), CMFCVisualManagerOffice2007::Office2007_LunaBlue,
       214},
      {RUNTIME_CLASS(CMFCVisualManagerOffice2007), CMFCVisualManagerOffice2007::Office2007_LunaBlue,
       215},
      {RUNTIME_CLASS(CMFCVisualManagerOffice2007),
       CMFCVisualManagerOffice2007::Office2007_ObsidianBlack, 216},
      {RUNTIME_CLASS(CMFCVisualManagerOffice2007), CMFCVisualManagerOffice2007::Office2007_Silver,
       217},
      {RUNTIME_CLASS(CMFCVisualManagerOffice2007), CMFCVisualManagerOffice2007::Office2007_Aqua,
       218},
      {RUNTIME_CLASS(CMFCVisualManagerWindows7), CMFCVisualManagerOffice2007::Office2007_LunaBlue,
       219},
  };
  for (const Look& look : looks) {
    CMFCVisualManagerOffice2007::SetStyle(look.style);
    CMFCVisualManager::SetDefaultManager(look.manager);
    CMFCVisualManager* manager = CMFCVisualManager::GetInstance();
    // Stops the test here, since the comparisons below would otherwise measure the wrong look.
    ASSERT_TRUE(manager->IsKindOf(look.manager));
    EXPECT_EQ(manager->GetLookId(), look.id);
    const AfxLookColours& colours = manager->GetColours();
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), colours.face) << look.id;
    EXPECT_EQ(afxGlobalData.clrBarFace, colours.face) << look.id;
    EXPECT_EQ(colourRef(QApplication::palette().color(QPalette::Window)), colours.face);
    // Qt keeps palettes by widget class, so the menu bar can have a window colour of its own
    // beside the application's.
    EXPECT_EQ(colourRef(QApplication::palette("QMenuBar").color(QPalette::Window)),
              colours.menuBar);
    // Looks differ in palette, not in Qt style; Fusion paints from the palette, which a native
    // style may ignore.
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
  }
  // Not a manager: nothing changes.
  CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCToolTipCtrl));
  EXPECT_EQ(CMFCVisualManager::GetInstance()->GetLookId(), 219);
}

TEST_F(VisualManagers, AChangeOfStyleRepaintsTheMenuBar) {
  testApp().StartForTest();
  testApp().CleanState();
  CFeatureFrame* frame = makeFrame();
  ASSERT_NE(frame, nullptr);
  CMFCVisualManagerOffice2007::SetStyle(CMFCVisualManagerOffice2007::Office2007_LunaBlue);
  CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007));
  QMenuBar* bar = lumdex::widgets::menuBarOf(frame->m_hWnd);
  ASSERT_NE(bar, nullptr);
  // Lets pending layout and paint events run, so the first probe sees the finished bar.
  pump(5);
  // The empty end of the bar.
  const auto probe = [&] {
    // Probes four pixels from the right edge at half height, clear of the menu titles on the left.
    // It grabs anew at each call, so the same probe serves before and after the change.
    const QImage shot = bar->grab().toImage();
    return colourRef(shot.pixelColor(shot.width() - 4, shot.height() / 2));
  };
  const COLORREF blue = probe();
  CMFCVisualManagerOffice2007::SetStyle(CMFCVisualManagerOffice2007::Office2007_ObsidianBlack);
  pump(5);
  const COLORREF black = probe();
  EXPECT_NE(blue, black);
  // The wide tolerance of 24 leaves room for shading over the flat menu bar colour.
  EXPECT_TRUE(near(black, CMFCVisualManager::GetInstance()->GetColours().menuBar, 24))
      << std::hex << black;
  EXPECT_EQ(CMFCVisualManager::GetInstance()->GetLookId(), 216);
  destroyFrame(frame);
}

TEST_F(VisualManagers, TipsTakeTheLooksColours) {
  CMFCVisualManagerOffice2007::SetStyle(CMFCVisualManagerOffice2007::Office2007_Aqua);
  CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007));
  ASSERT_TRUE(testApp().InitTooltipManager());
  CMFCToolTipInfo params;
  params.m_bVislManagerTheme = TRUE;
  testApp().GetTooltipManager()->SetTooltipParams(AFX_TOOLTIP_TYPE_ALL,
                                                  RUNTIME_CLASS(CMFCToolTipCtrl), &params);
  EXPECT_EQ(testApp().GetTooltipManager()->GetTipClass(), RUNTIME_CLASS(CMFCToolTipCtrl));
  EXPECT_EQ(colourRef(QToolTip::palette().color(QPalette::ToolTipBase)),
            CMFCVisualManager::GetInstance()->GetColours().faceLight);
  // A change of look follows.
  CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows7));
  // The tip parameters are not set again, so the new colour can only come from the change of
  // manager.
  EXPECT_EQ(colourRef(QToolTip::palette().color(QPalette::ToolTipBase)),
            CMFCVisualManager::GetInstance()->GetColours().faceLight);
  CDockingManager::SetDockingMode(DT_SMART);
  EXPECT_EQ(CDockingManager::GetDockingMode(), DT_SMART);
}

TEST_F(VisualManagers, GlobalDataFontsAndTheMenuLabel) {
  EXPECT_NE(afxGlobalData.fontRegular.m_hObject, nullptr);
  EXPECT_NE(afxGlobalData.fontBold.m_hObject, nullptr);
  LOGFONTW bold{};
  afxGlobalData.fontBold.GetLogFont(&bold);
  // A font heavier than FW_BOLD passes too, and the text height is held to a range, because both
  // depend on the fonts installed.
  EXPECT_GE(bold.lfWeight, FW_BOLD);
  EXPECT_GE(afxGlobalData.GetTextHeight(), 12);
  EXPECT_LE(afxGlobalData.GetTextHeight(), 40);
  CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2003));
  Canvas canvas(20, 10);
  // One call does two things: it fills the label's background and returns the colour for its text.
  // Both are checked, the fill at the centre, away from any border.
  const COLORREF text =
      CMFCVisualManager::GetInstance()->OnDrawMenuLabel(&canvas.dc, CRect(0, 0, 20, 10));
  const AfxLookColours& colours = CMFCVisualManager::GetInstance()->GetColours();
  EXPECT_EQ(text, colours.menuLabelText);
  EXPECT_EQ(canvas.pixel(10, 5), colours.menuLabel);
}

TEST_F(VisualManagers, GradientsRunBetweenTheirColoursWithFlatEnds) {
  Canvas canvas(40, 100);
  CDrawingManager drawing(canvas.dc);
  drawing.FillGradient(CRect(0, 0, 40, 100), RGB(0, 0, 0), RGB(200, 100, 0), TRUE);
  EXPECT_EQ(canvas.pixel(5, 0), RGB(0, 0, 0));
  EXPECT_TRUE(near(canvas.pixel(5, 99), RGB(200, 100, 0), 3));
  // Halfway down, 200 * 50 / 99 is about 101, within 3 of 100.
  EXPECT_TRUE(near(canvas.pixel(5, 50), RGB(100, 50, 0), 3));
  EXPECT_EQ(canvas.pixel(0, 50), canvas.pixel(39, 50)) << "rows are one colour";
  // Left to right, the first and last fifths flat.
  drawing.FillGradient(CRect(0, 0, 40, 100), RGB(0, 0, 0), RGB(0, 0, 200), FALSE, 20, 20);
  // Twenty percent of 40 columns is 8, so columns 0 to 7 are flat black and the flat blue starts
  // at column 32. Column 20 is halfway through the 24 between, near 100; one column there is a
  // step of about 8, hence the tolerance of 10.
  EXPECT_EQ(canvas.pixel(7, 10), RGB(0, 0, 0));
  EXPECT_TRUE(near(canvas.pixel(33, 10), RGB(0, 0, 200), 3));
  EXPECT_TRUE(near(canvas.pixel(20, 10), RGB(0, 0, 100), 10));
  // An empty rectangle draws nothing.
  drawing.FillGradient(CRect(5, 5, 5, 50), RGB(255, 255, 255), RGB(255, 255, 255));
  // The fill before left this pixel black, so any white here would come from the empty rectangle.
  EXPECT_EQ(canvas.pixel(5, 10), RGB(0, 0, 0));
}

TEST_F(VisualManagers, TheRendererKeepsItsCornersAndStretchesTheRest) {
  testApp().StartForTest();
  CMFCControlRenderer renderer;
  // The header picture: 83 columns of blue, one of green, the rest red; a left corner of 83.
  ASSERT_TRUE(
      renderer.Create(CMFCControlRendererInfo(IDB_HEADER, CRect(0, 0, 0, 0), CRect(83, 0, 0, 0))));
  // The empty image rectangle passed to Create stands for the whole picture, 350 x 60.
  EXPECT_EQ(renderer.GetParams().m_rectImage, CRect(0, 0, 350, 60));
  // One width below the picture's 350 and one above: the 267 columns right of the corner shrink
  // into 117, then stretch over 617.
  for (int width : {200, 700}) {
    Canvas canvas(width, 30);
    renderer.Draw(&canvas.dc, CRect(0, 0, width, 30));
    // Column 82 is the last of the corner. Blue here, and none at column 84, shows that the corner
    // keeps its 83 columns at both widths.
    EXPECT_EQ(canvas.pixel(82, 15), RGB(0, 0, 255)) << width;
    EXPECT_NE(canvas.pixel(84, 15), RGB(0, 0, 255)) << width;
    EXPECT_EQ(canvas.pixel(width - 1, 15), RGB(255, 0, 0)) << width;
    EXPECT_EQ(canvas.pixel(10, 29), RGB(0, 0, 255));
  }
  CMFCControlRenderer missing;
  EXPECT_FALSE(missing.Create(CMFCControlRendererInfo(9999, CRect(), CRect())));
  EXPECT_FALSE(missing.IsValid());
  Canvas canvas(10, 10);
  missing.Draw(&canvas.dc, CRect(0, 0, 10, 10));
  // A renderer without a picture draws nothing, so the canvas keeps the zeros it was created with.
  EXPECT_EQ(canvas.pixel(5, 5), RGB(0, 0, 0));
}

} // namespace
