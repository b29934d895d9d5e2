// The visual managers as palettes over Qt's Fusion style, the framework's global drawing data, the
// drawing manager and the control renderer.

#include "platform/mfc/featurepack/visual/AfxVisualManager.h"

#include "platform/gdi/WinGdi.h"
#include "platform/mfc/featurepack/app/AfxWinAppEx.h"
#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/user/widgets/WinImages.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace {

using lumdex::featurepack::qColor;

// The looks: bars, menus, highlight and captions.
constexpr AfxLookColours kBlue{RGB(214, 228, 245), RGB(239, 245, 252), RGB(141, 178, 227),
                               RGB(21, 66, 139),   RGB(255, 231, 162), RGB(251, 200, 118),
                               RGB(0, 0, 0),       RGB(171, 198, 235), RGB(191, 219, 255),
                               RGB(21, 66, 139),   RGB(221, 231, 238), RGB(0, 21, 110),
                               RGB(169, 199, 240), RGB(21, 66, 139)};
// The only palette whose `text` is white, which OnApply replaces with black for button and window
// text. The values are matched to AfxLookColours by position, so a field inserted in the middle of
// the struct would silently shift every later colour in these tables.
constexpr AfxLookColours kBlack{RGB(83, 83, 83),    RGB(120, 120, 120), RGB(40, 40, 40),
                                RGB(255, 255, 255), RGB(255, 231, 162), RGB(251, 200, 118),
                                RGB(0, 0, 0),       RGB(112, 112, 112), RGB(62, 62, 62),
                                RGB(255, 255, 255), RGB(199, 199, 199), RGB(0, 0, 0),
                                RGB(50, 50, 50),    RGB(255, 255, 255)};
// Serves the Silver style and is also what the base manager returns, so the Office XP manager,
// which has no override, shows it too.
constexpr AfxLookColours kSilver{RGB(221, 224, 231), RGB(243, 244, 247), RGB(163, 169, 180),
                                 RGB(70, 70, 70),    RGB(255, 231, 162), RGB(251, 200, 118),
                                 RGB(0, 0, 0),       RGB(193, 198, 207), RGB(208, 212, 221),
                                 RGB(70, 70, 70),    RGB(232, 234, 238), RGB(70, 70, 70),
                                 RGB(192, 197, 206), RGB(60, 60, 60)};
constexpr AfxLookColours kAqua{RGB(208, 229, 231), RGB(238, 247, 248), RGB(130, 180, 187),
                               RGB(35, 75, 85),    RGB(255, 231, 162), RGB(251, 200, 118),
                               RGB(0, 0, 0),       RGB(176, 210, 214), RGB(196, 224, 227),
                               RGB(35, 75, 85),    RGB(226, 239, 240), RGB(35, 75, 85),
                               RGB(170, 208, 212), RGB(30, 65, 75)};
// Shared by the Windows, VS2005 and Windows 7 managers; changing a colour here changes all three
// looks.
constexpr AfxLookColours kLight{RGB(240, 240, 240), RGB(252, 252, 252), RGB(180, 180, 180),
                                RGB(0, 0, 0),       RGB(204, 228, 247), RGB(153, 201, 239),
                                RGB(0, 0, 0),       RGB(171, 171, 171), RGB(245, 246, 247),
                                RGB(0, 0, 0),       RGB(233, 236, 238), RGB(0, 0, 0),
                                RGB(219, 228, 242), RGB(0, 0, 0)};

// Kept outside the manager objects, so the style can be chosen before an Office 2007 manager
// exists and survives when one is replaced.
CMFCVisualManagerOffice2007::Style office2007Style =
    CMFCVisualManagerOffice2007::Office2007_LunaBlue;

// The holder is allocated once and never freed, so no destructor runs for the manager during
// static destruction at exit; DestroyInstance is the way to release it earlier. Callers get a
// reference and can replace the manager through it.
std::unique_ptr<CMFCVisualManager>& instance() {
  static auto* const made = new std::unique_ptr<CMFCVisualManager>;
  return *made;
}

void setSystem(int index, COLORREF colour) {
  lumdex::gdi::setSystemColor(index, colour);
}

} // namespace

// The manager in use.
IMPLEMENT_DYNCREATE(CMFCVisualManager, CObject)
IMPLEMENT_DYNCREATE(CMFCVisualManagerOfficeXP, CMFCVisualManager)
IMPLEMENT_DYNCREATE(CMFCVisualManagerWindows, CMFCVisualManagerOfficeXP)
IMPLEMENT_DYNCREATE(CMFCVisualManagerOffice2003, CMFCVisualManagerOfficeXP)
IMPLEMENT_DYNCREATE(CMFCVisualManagerVS2005, CMFCVisualManagerOffice2003)
IMPLEMENT_DYNCREATE(CMFCVisualManagerOffice2007, CMFCVisualManagerOffice2003)
IMPLEMENT_DYNCREATE(CMFCVisualManagerWindows7, CMFCVisualManagerWindows)

BOOL CMFCVisualManagerWindows::m_b3DTabsXPTheme = FALSE;

// Returns a borrowed pointer. SetDefaultManager and DestroyInstance delete the object behind it,
// so callers should fetch it again instead of keeping it.
CMFCVisualManager* CMFCVisualManager::GetInstance() {
  auto& current = instance();
  if (!current) {
    // The manager is stored before it is applied, so a call to GetInstance made while OnApply runs
    // finds it and does not create a second one. Applying from the constructor would not do, since
    // virtual calls there do not reach a derived class.
    current = std::make_unique<CMFCVisualManager>();
    current->OnApply();
  }
  return current.get();
}

// A null class or one not derived from CMFCVisualManager is ignored and the current look stays.
// Passing the class already in use still builds a fresh manager and applies it again.
void CMFCVisualManager::SetDefaultManager(CRuntimeClass* managerClass) {
  if (!managerClass || !managerClass->IsDerivedFrom(RUNTIME_CLASS(CMFCVisualManager)))
    return;
  CObject* made = managerClass->CreateObject();
  auto* manager = dynamic_cast<CMFCVisualManager*>(made);
  // Covers a class that cannot be created dynamically: `made` is then null, deleting it does
  // nothing, and the old manager remains in use.
  if (!manager) {
    delete made;
    return;
  }
  // Ownership passes to the holder, which deletes the former manager. Only then is the new look
  // applied, so code called from OnApply already sees the new manager.
  instance().reset(manager);
  manager->OnApply();
}

void CMFCVisualManager::DestroyInstance() {
  // Colours already sent to Qt and the system table stay as they are. The next GetInstance call
  // makes a plain manager and applies the silver palette.
  instance().reset();
}

const AfxLookColours& CMFCVisualManager::GetColours() const {
  return kSilver;
}

// The palette to Qt (Fusion) and to the system colours; every window repaints.
void CMFCVisualManager::OnApply() {
  // GetColours is virtual, so this one routine serves each of the looks. The system colours are
  // written first because UpdateSysColors further down reads them back.
  const AfxLookColours& colours = GetColours();
  setSystem(COLOR_BTNFACE, colours.face);
  setSystem(COLOR_3DLIGHT, colours.faceLight);
  setSystem(COLOR_BTNHIGHLIGHT, RGB(255, 255, 255));
  setSystem(COLOR_BTNSHADOW, colours.border);
  // Only the black palette has white text, so only there does the button text become black.
  // GetToolbarButtonTextColor still returns the palette's white.
  setSystem(COLOR_BTNTEXT, colours.text == RGB(255, 255, 255) ? RGB(0, 0, 0) : colours.text);
  setSystem(COLOR_MENU, colours.menuBar);
  setSystem(COLOR_MENUTEXT, colours.menuBarText);
  setSystem(COLOR_APPWORKSPACE, colours.window);
  setSystem(COLOR_ACTIVECAPTION, colours.caption);
  setSystem(COLOR_CAPTIONTEXT, colours.captionText);
  // Styles and widget palettes need a full QApplication. With no application object, or one
  // without widgets, just the system colours and the global data are updated.
  if (qApp && QApplication::instance()->inherits("QApplication")) {
    // The style is replaced only when it is not Fusion yet, since setting a style makes Qt polish
    // the widgets again on each change of look.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
      QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Starting from the style's standard palette, not from the current one, keeps colours of the
    // previous look from lingering in roles that are not set below.
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, qColor(colours.face));
    palette.setColor(QPalette::Button, qColor(colours.face));
    palette.setColor(QPalette::Midlight, qColor(colours.faceLight));
    palette.setColor(QPalette::Dark, qColor(colours.border));
    palette.setColor(QPalette::Highlight, qColor(colours.highlightDark));
    palette.setColor(QPalette::HighlightedText, qColor(colours.highlightText));
    const COLORREF windowText = colours.text == RGB(255, 255, 255) ? RGB(0, 0, 0) : colours.text;
    palette.setColor(QPalette::WindowText, qColor(windowText));
    palette.setColor(QPalette::ButtonText, qColor(windowText));
    QApplication::setPalette(palette);
    // The menu bars take the look's own colours.
    QPalette bar = palette;
    // The palettes for single widget classes are copies of the general one, so roles not changed
    // here, such as the highlight, still match the rest of the window.
    bar.setColor(QPalette::Window, qColor(colours.menuBar));
    bar.setColor(QPalette::Button, qColor(colours.menuBar));
    bar.setColor(QPalette::WindowText, qColor(colours.menuBarText));
    bar.setColor(QPalette::ButtonText, qColor(colours.menuBarText));
    QApplication::setPalette(bar, "QMenuBar");
    // So do the status bars, the menu bar's counterpart at the bottom.
    QApplication::setPalette(bar, "QStatusBar");
    QPalette dock = palette;
    dock.setColor(QPalette::Window, qColor(colours.caption));
    dock.setColor(QPalette::WindowText, qColor(colours.captionText));
    QApplication::setPalette(dock, "QDockWidget");
    QPalette area = palette;
    area.setColor(QPalette::Window, qColor(colours.window));
    area.setColor(QPalette::Base, qColor(colours.window));
    QApplication::setPalette(area, "QSplitter");
  }
  // Must follow the setSystem calls, or the global colours and brushes would still hold the
  // previous look. The fonts are not refreshed here.
  afxGlobalData.UpdateSysColors();
  // The application may not exist yet or may not be a CWinAppEx, hence the test. The tooltips are
  // updated after the colours so that they can pick up the new ones.
  if (CWinAppEx* app = AfxGetAppEx())
    app->GetTooltipManager()->ApplyLook();
  if (qApp)
    lumdex::featurepack::repaintAll();
}

// With a null device context nothing is painted, but the text colour is still returned, so a
// caller can use this just to ask for the colour.
COLORREF CMFCVisualManager::OnDrawMenuLabel(CDC* dc, CRect rect) {
  const AfxLookColours& colours = GetColours();
  if (dc)
    dc->FillSolidRect(&rect, colours.menuLabel);
  return colours.menuLabelText;
}

// The disabled colour comes from the system table, which OnApply leaves alone for COLOR_GRAYTEXT;
// only the enabled colour follows the palette.
COLORREF CMFCVisualManager::GetToolbarButtonTextColor(BOOL disabled) const {
  return disabled ? GetSysColor(COLOR_GRAYTEXT) : GetColours().text;
}

void CMFCVisualManager::OnFillBarBackground(CDC* dc, CRect rect) {
  if (!dc)
    return;
  const AfxLookColours& colours = GetColours();
  // Runs from the lighter colour at the top to the face colour at the bottom, whichever way the
  // bar itself lies.
  CDrawingManager(*dc).FillGradient(rect, colours.faceLight, colours.face, TRUE);
}

const AfxLookColours& CMFCVisualManagerWindows::GetColours() const {
  return kLight;
}

const AfxLookColours& CMFCVisualManagerOffice2003::GetColours() const {
  return kBlue;
}

const AfxLookColours& CMFCVisualManagerVS2005::GetColours() const {
  return kLight;
}

// Looks at the holder directly instead of calling GetInstance, so setting a style never creates a
// manager. If another kind of manager is in use, the style is only remembered until an Office 2007
// one is applied.
void CMFCVisualManagerOffice2007::SetStyle(Style style, LPCTSTR) {
  office2007Style = style;
  // The manager in use shows the style at once.
  if (auto* current = dynamic_cast<CMFCVisualManagerOffice2007*>(instance().get()))
    current->OnApply();
}

CMFCVisualManagerOffice2007::Style CMFCVisualManagerOffice2007::GetStyle() {
  return office2007Style;
}

// Reads the shared style on each call, so an existing manager changes its palette without being
// rebuilt; the new colours reach the screen when OnApply runs.
const AfxLookColours& CMFCVisualManagerOffice2007::GetColours() const {
  switch (office2007Style) {
  case Office2007_ObsidianBlack:
    return kBlack;
  case Office2007_Silver:
    return kSilver;
  case Office2007_Aqua:
    return kAqua;
  default:
    return kBlue;
  }
}

// These numbers must agree with the commands that select the styles: the gallery maps 217 to
// Silver and 218 to Aqua, which is not the order of the enum.
int CMFCVisualManagerOffice2007::GetLookId() const {
  switch (office2007Style) {
  case Office2007_ObsidianBlack:
    return 216;
  case Office2007_Silver:
    return 217;
  case Office2007_Aqua:
    return 218;
  default:
    return 215;
  }
}

const AfxLookColours& CMFCVisualManagerWindows7::GetColours() const {
  return kLight;
}

// The global drawing data.
namespace lumdex::featurepack {

// Built on the first call and never freed, so its fonts and brushes stay usable until the process
// ends. Later calls return the same object without refreshing it.
AFX_GLOBAL_DATA& globalData() {
  static auto* const data = [] {
    auto* made = new AFX_GLOBAL_DATA;
    made->UpdateFonts();
    made->UpdateSysColors();
    return made;
  }();
  return *data;
}

} // namespace lumdex::featurepack

// Returns the height measured by the last UpdateFonts; the orientation argument makes no
// difference.
int AFX_GLOBAL_DATA::GetTextHeight(BOOL) const {
  return m_nTextHeight;
}

void AFX_GLOBAL_DATA::UpdateFonts() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW font = metrics.lfMenuFont;
  // A zero height, which is also what remains if the system query fails, is replaced by -12. A
  // negative height asks for the character height without internal leading.
  if (font.lfHeight == 0)
    font.lfHeight = -12;
  // The old fonts are released before new ones are created in the same objects, so UpdateFonts can
  // be called repeatedly without leaking handles.
  fontRegular.DeleteObject();
  fontBold.DeleteObject();
  fontTooltip.DeleteObject();
  fontRegular.CreateFontIndirect(&font);
  LOGFONTW bold = font;
  bold.lfWeight = FW_BOLD;
  fontBold.CreateFontIndirect(&bold);
  LOGFONTW tip = metrics.lfStatusFont.lfHeight ? metrics.lfStatusFont : font;
  fontTooltip.CreateFontIndirect(&tip);
  // Text metrics need a font selected into a device context, so a temporary memory one is used.
  // The old font is selected back before the context is deleted, leaving fontRegular free to be
  // deleted later.
  HDC hdc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(hdc, fontRegular.m_hObject);
  TEXTMETRICW text{};
  ::GetTextMetricsW(hdc, &text);
  ::SelectObject(hdc, old);
  ::DeleteDC(hdc);
  // Adds two pixels to the cell height: a font with a cell of 15 gives a line height of 17.
  m_nTextHeight = static_cast<int>(text.tmHeight) + 2;
}

// Copies the system table into the cached fields, with each bar colour equal to its button
// counterpart. The cache does not follow later changes by itself, so this has to be called after
// every change of the table.
void AFX_GLOBAL_DATA::UpdateSysColors() {
  clrBtnFace = clrBarFace = ::GetSysColor(COLOR_BTNFACE);
  clrBtnShadow = clrBarShadow = ::GetSysColor(COLOR_BTNSHADOW);
  clrBtnHilite = clrBarHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  clrBtnText = clrBarText = ::GetSysColor(COLOR_BTNTEXT);
  clrBtnDkShadow = clrBarDkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
  clrBtnLight = clrBarLight = ::GetSysColor(COLOR_3DLIGHT);
  clrWindow = ::GetSysColor(COLOR_WINDOW);
  clrWindowText = ::GetSysColor(COLOR_WINDOWTEXT);
  clrHilite = ::GetSysColor(COLOR_HIGHLIGHT);
  clrTextHilite = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  clrGrayedText = ::GetSysColor(COLOR_GRAYTEXT);
  clrActiveCaption = ::GetSysColor(COLOR_ACTIVECAPTION);
  clrCaptionText = ::GetSysColor(COLOR_CAPTIONTEXT);
  clrHotLinkNormalText = RGB(0, 0, 255);
  // Brushes hold the colour they were created with, so each is deleted and made again. A handle
  // taken from one of them before this call is no longer valid afterwards.
  brBtnFace.DeleteObject();
  brBtnFace.CreateSolidBrush(clrBtnFace);
  brWindow.DeleteObject();
  brWindow.CreateSolidBrush(clrWindow);
  brBarFace.DeleteObject();
  brBarFace.CreateSolidBrush(clrBarFace);
}

// The drawing manager.
void CDrawingManager::FillGradient(CRect rect, COLORREF colorStart, COLORREF colorFinish,
                                   BOOL bHorz, int nStartFlatPercentage, int nEndFlatPercentage) {
  // Puts swapped edges in order so that the length is not negative; an empty rectangle then ends
  // at the check below without drawing.
  rect.NormalizeRect();
  const int length = bHorz ? rect.Height() : rect.Width();
  if (length <= 0)
    return;
  // With a length of 10 and flat parts of 20 and 30 percent, the start keeps 2 steps, the end 3,
  // and the ramp is 5. Step 4 has position 2, so a channel going from 0 to 100 is 40 there, and
  // steps 7 to 9 have the finish colour.
  const int startFlat = length * std::clamp(nStartFlatPercentage, 0, 100) / 100;
  const int endFlat = length * std::clamp(nEndFlatPercentage, 0, 100) / 100;
  // Flat parts that together reach 100 percent or more would leave nothing for the ramp; the
  // minimum of 1 prevents a division by zero in the mix.
  const int ramp = std::max(1, length - startFlat - endFlat);
  for (int step = 0; step < length; ++step) {
    const int position = std::clamp(step - startFlat, 0, ramp);
    const auto mix = [&](int from, int to) { return from + (to - from) * position / ramp; };
    const COLORREF colour = RGB(mix(GetRValue(colorStart), GetRValue(colorFinish)),
                                mix(GetGValue(colorStart), GetGValue(colorFinish)),
                                mix(GetBValue(colorStart), GetBValue(colorFinish)));
    if (bHorz)
      m_dc.FillSolidRect(rect.left, rect.top + step, rect.Width(), 1, colour);
    else
      m_dc.FillSolidRect(rect.left + step, rect.top, 1, rect.Height(), colour);
  }
}

void CDrawingManager::FillGradient2(CRect rect, COLORREF colorStart, COLORREF colorFinish,
                                    int angle) {
  // Angles near 90 or 270 run top to bottom; others left to right.
  const int normal = ((angle % 360) + 360) % 360;
  // The angle has been brought into 0 to 359 first, so -90 counts as 270. The limits are
  // exclusive: exactly 45, 135, 225 and 315 run sideways.
  const bool vertical = (normal > 45 && normal < 135) || (normal > 225 && normal < 315);
  // Angles from 136 to 314 swap the two colours. At 180 the start colour is therefore on the
  // right, and at 270 it is at the bottom.
  const bool reverse = (normal > 135 && normal < 315);
  FillGradient(rect, reverse ? colorFinish : colorStart, reverse ? colorStart : colorFinish,
               vertical ? TRUE : FALSE);
}

COLORREF CDrawingManager::PixelAlpha(COLORREF source, int percentage) {
  // Percentages above 100 brighten, and the clamp keeps a channel from spilling into its
  // neighbour: 200 at 150 percent would be 300 and becomes 255.
  const auto scale = [&](int channel) { return std::clamp(channel * percentage / 100, 0, 255); };
  return RGB(scale(GetRValue(source)), scale(GetGValue(source)), scale(GetBValue(source)));
}

void CDrawingManager::HighlightRect(CRect rect, int percentage, COLORREF, int, COLORREF colorDest) {
  const COLORREF base = colorDest != CLR_INVALID ? colorDest : ::GetSysColor(COLOR_HIGHLIGHT);
  // The share of the target colour is what exceeds 100, so 150 mixes half and half and anything
  // from 0 to 100 gives the plain face colour. A negative value, the default, also means half.
  const int mix = percentage < 0 ? 50 : std::clamp(percentage - 100, 0, 100);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // Works per channel from the button face towards the target: a face value of 240 and a target of
  // 0 at a mix of 50 give 120.
  const auto blend = [&](int a, int b) { return a + (b - a) * mix / 100; };
  m_dc.FillSolidRect(&rect, RGB(blend(GetRValue(face), GetRValue(base)),
                                blend(GetGValue(face), GetGValue(base)),
                                blend(GetBValue(face), GetBValue(base))));
}

// The control renderer.
IMPLEMENT_DYNCREATE(CMFCControlRenderer, CObject)

CMFCControlRenderer::~CMFCControlRenderer() {
  CleanUp();
}

// Afterwards IsValid is false and Draw returns at once, until Create loads a bitmap again.
void CMFCControlRenderer::CleanUp() {
  m_bitmap.DeleteObject();
}

// Can be called again on the same object, since the former bitmap is released first. If loading
// fails, the new parameters are kept but the renderer has no bitmap to draw.
BOOL CMFCControlRenderer::Create(const CMFCControlRendererInfo& params, BOOL) {
  CleanUp();
  m_params = params;
  if (!m_bitmap.LoadBitmap(params.m_uiBmpResID))
    return FALSE;
  // An empty image rectangle stands for the whole bitmap, so its size is read from the loaded
  // bitmap. The stored copy is changed, and GetParams returns the filled-in rectangle.
  if (m_params.m_rectImage.IsRectEmpty()) {
    BITMAP description{};
    m_bitmap.GetBitmap(&description);
    m_params.m_rectImage = CRect(0, 0, description.bmWidth, std::abs(description.bmHeight));
  }
  return TRUE;
}

void CMFCControlRenderer::Draw(CDC* dc, CRect rect, UINT index, BYTE) {
  if (!dc || !IsValid() || rect.IsRectEmpty())
    return;
  CDC source;
  if (!source.CreateCompatibleDC(dc))
    return;
  CBitmap* old = source.SelectObject(&m_bitmap);
  CRect image = m_params.m_rectImage;
  // Moves down by whole images: with a height of 20 and a top of 0, index 2 reads rows 40 to 60.
  // The index is not compared with the bitmap's height, so the caller must keep it in range.
  image.OffsetRect(0, image.Height() * static_cast<int>(index));
  const CRect& corners = m_params.m_rectCorners;
  // Columns and rows of the nine parts: the corners keep their size, the rest stretches.
  const int left = std::min<int>(corners.left, rect.Width());
  // In a narrow target the left corner takes its width first and the right one gets the rest: with
  // corners of 4 and 4 in a width of 6 they become 4 and 2, and the middle column disappears. Rows
  // work the same way from the top.
  const int right = std::min<int>(corners.right, std::max(0, rect.Width() - left));
  const int top = std::min<int>(corners.top, rect.Height());
  const int bottom = std::min<int>(corners.bottom, std::max(0, rect.Height() - top));
  // Four edges bound three columns. An image 30 wide with corners of 4 has edges 0, 4, 26 and 30;
  // in a target 100 wide at 0 they map to 0, 4, 96 and 100, so 22 source pixels stretch over 92.
  const int sourceColumns[4] = {image.left, image.left + corners.left, image.right - corners.right,
                                image.right};
  const int sourceRows[4] = {image.top, image.top + corners.top, image.bottom - corners.bottom,
                             image.bottom};
  const int targetColumns[4] = {rect.left, rect.left + left, rect.right - right, rect.right};
  const int targetRows[4] = {rect.top, rect.top + top, rect.bottom - bottom, rect.bottom};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const int width = targetColumns[column + 1] - targetColumns[column];
      const int height = targetRows[row + 1] - targetRows[row];
      const int sourceWidth = sourceColumns[column + 1] - sourceColumns[column];
      const int sourceHeight = sourceRows[row + 1] - sourceRows[row];
      // Skips parts without area in the source or the target, such as the corners when all margins
      // are zero; the middle part then covers the whole rectangle.
      if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        continue;
      dc->StretchBlt(targetColumns[column], targetRows[row], width, height, &source,
                     sourceColumns[column], sourceRows[row], sourceWidth, sourceHeight, SRCCOPY);
    }
  }
  // The bitmap has to leave the memory context before that goes away: GDI cannot delete a bitmap
  // while it is selected, and CleanUp deletes this one later.
  source.SelectObject(old);
}
