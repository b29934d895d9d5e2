#pragma once
// The looks of the bars, panes and tabs: the visual managers (each a palette over Qt's Fusion
// style, which the system colours follow), the framework's global drawing data (fonts, text
// height, colours), the drawing manager's gradient fill and the control renderer that draws a
// bitmap with fixed corners and the rest stretched.

#include "platform/mfc/AfxWin.h"

// The colours a look gives the bars, menus and tabs.
struct AfxLookColours {
  COLORREF face;          // bars and panes
  COLORREF faceLight;     // the lighter end of a bar's gradient
  COLORREF border;        // bar and tab borders
  COLORREF text;          // text on bars
  COLORREF highlight;     // a hot button, a selected item
  COLORREF highlightDark; // a pressed button
  COLORREF highlightText;
  COLORREF window;  // the work area behind the documents
  COLORREF menuBar; // the menu bar's background
  COLORREF menuBarText;
  COLORREF menuLabel; // a menu label's background
  COLORREF menuLabelText;
  COLORREF caption; // a pane's caption and the caption bar
  COLORREF captionText;
};

class CMFCVisualManager : public CObject {
  DECLARE_DYNCREATE(CMFCVisualManager)
public:
  CMFCVisualManager() = default;
  ~CMFCVisualManager() override = default;
  // The manager in use; a plain one until the application sets another.
  static CMFCVisualManager* GetInstance();
  // Makes a manager of the class the one in use: its palette goes to Qt and the system colours,
  // and every window repaints.
  static void SetDefaultManager(CRuntimeClass* managerClass);
  static void DestroyInstance();

  virtual const AfxLookColours& GetColours() const;
  // Fills a menu label's background; the colour of its text.
  virtual COLORREF OnDrawMenuLabel(CDC* dc, CRect rect);
  virtual COLORREF GetToolbarButtonTextColor(BOOL disabled) const;
  virtual void OnFillBarBackground(CDC* dc, CRect rect);
  // The look's id among the application looks 210 to 219 that show it.
  virtual int GetLookId() const { return 210; }

protected:
  virtual void OnApply();
};

class CMFCVisualManagerOfficeXP : public CMFCVisualManager {
  DECLARE_DYNCREATE(CMFCVisualManagerOfficeXP)
public:
  int GetLookId() const override { return 211; }
};

class CMFCVisualManagerWindows : public CMFCVisualManagerOfficeXP {
  DECLARE_DYNCREATE(CMFCVisualManagerWindows)
public:
  const AfxLookColours& GetColours() const override;
  int GetLookId() const override { return 212; }
  // Accepted: the 3D tabs follow the platform's style.
  static BOOL m_b3DTabsXPTheme;
};

class CMFCVisualManagerOffice2003 : public CMFCVisualManagerOfficeXP {
  DECLARE_DYNCREATE(CMFCVisualManagerOffice2003)
public:
  const AfxLookColours& GetColours() const override;
  int GetLookId() const override { return 213; }
};

class CMFCVisualManagerVS2005 : public CMFCVisualManagerOffice2003 {
  DECLARE_DYNCREATE(CMFCVisualManagerVS2005)
public:
  const AfxLookColours& GetColours() const override;
  int GetLookId() const override { return 214; }
};

class CMFCVisualManagerOffice2007 : public CMFCVisualManagerOffice2003 {
  DECLARE_DYNCREATE(CMFCVisualManagerOffice2007)
public:
  enum Style { Office2007_LunaBlue, Office2007_ObsidianBlack, Office2007_Aqua, Office2007_Silver };
  // The style of the Office 2007 manager (applied when it is or becomes the one in use).
  static void SetStyle(Style style, LPCTSTR resourceDll = nullptr);
  static Style GetStyle();
  const AfxLookColours& GetColours() const override;
  int GetLookId() const override;
};

class CMFCVisualManagerWindows7 : public CMFCVisualManagerWindows {
  DECLARE_DYNCREATE(CMFCVisualManagerWindows7)
public:
  const AfxLookColours& GetColours() const override;
  int GetLookId() const override { return 219; }
};

// The framework's shared drawing data: fonts from the system's menu font, its text height and
// the system colours of the look in use. `afxGlobalData` is made on its first use.
struct AFX_GLOBAL_DATA {
  CFont fontRegular;
  CFont fontBold;
  CFont fontTooltip;
  COLORREF clrBtnFace = 0;
  COLORREF clrBtnShadow = 0;
  COLORREF clrBtnHilite = 0;
  COLORREF clrBtnText = 0;
  COLORREF clrBtnDkShadow = 0;
  COLORREF clrBtnLight = 0;
  COLORREF clrWindow = 0;
  COLORREF clrWindowText = 0;
  COLORREF clrHilite = 0;
  COLORREF clrTextHilite = 0;
  COLORREF clrGrayedText = 0;
  COLORREF clrBarFace = 0;
  COLORREF clrBarText = 0;
  COLORREF clrBarShadow = 0;
  COLORREF clrBarHilite = 0;
  COLORREF clrBarDkShadow = 0;
  COLORREF clrBarLight = 0;
  COLORREF clrActiveCaption = 0;
  COLORREF clrCaptionText = 0;
  COLORREF clrHotLinkNormalText = 0;
  CBrush brBtnFace;
  CBrush brWindow;
  CBrush brBarFace;
  BOOL bIsWindows7 = TRUE;

  // The height of a line of the regular font (a little more than the font's cell).
  int GetTextHeight(BOOL horizontal = TRUE) const;
  void UpdateSysColors();
  void UpdateFonts();

private:
  int m_nTextHeight = 0;
};

namespace lumdex::featurepack {
AFX_GLOBAL_DATA& globalData();
} // namespace lumdex::featurepack

#define afxGlobalData (::lumdex::featurepack::globalData())

// Gradients and similar fills on a device context.
class CDrawingManager {
public:
  explicit CDrawingManager(CDC& dc) : m_dc(dc) {}
  // Horizontal bands from `colorStart` at the top to `colorFinish` at the bottom (bHorz), or
  // vertical bands from the left to the right; the flat percentages keep the ends one colour.
  void FillGradient(CRect rect, COLORREF colorStart, COLORREF colorFinish, BOOL bHorz = TRUE,
                    int nStartFlatPercentage = 0, int nEndFlatPercentage = 0);
  void FillGradient2(CRect rect, COLORREF colorStart, COLORREF colorFinish, int angle = 0);
  // Fills the rectangle with the colour mixed in by `percentage` (100: unchanged).
  void HighlightRect(CRect rect, int percentage = -1, COLORREF transparentColor = CLR_INVALID,
                     int tolerance = 0, COLORREF colorDest = CLR_INVALID);
  static COLORREF PixelAlpha(COLORREF source, int percentage);
  static inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

private:
  CDC& m_dc;
};

// A bitmap of a resource drawn into rectangles: its corners keep their size, its sides and middle
// stretch.
class CMFCControlRendererInfo {
public:
  CMFCControlRendererInfo() = default;
  CMFCControlRendererInfo(UINT bitmapId, const CRect& image, const CRect& corners,
                          const CRect& sides = CRect(0, 0, 0, 0),
                          const CRect& inner = CRect(0, 0, 0, 0))
      : m_uiBmpResID(bitmapId), m_rectImage(image), m_rectCorners(corners), m_rectSides(sides),
        m_rectInter(inner) {}
  UINT m_uiBmpResID = 0;
  CRect m_rectImage;
  CRect m_rectCorners; // left, top, right and bottom margins
  CRect m_rectSides;
  CRect m_rectInter;
  COLORREF m_clrTransparent = CDrawingManager::CLR_INVALID;
};

class CMFCControlRenderer : public CObject {
  DECLARE_DYNCREATE(CMFCControlRenderer)
public:
  CMFCControlRenderer() = default;
  ~CMFCControlRenderer() override;
  BOOL Create(const CMFCControlRendererInfo& params, BOOL flipVertical = FALSE);
  // Image `index` (the images lie one below the other) into the rectangle.
  void Draw(CDC* dc, CRect rect, UINT index = 0, BYTE alpha = 255);
  void CleanUp();
  BOOL IsValid() const { return m_bitmap.m_hObject != nullptr; }
  const CMFCControlRendererInfo& GetParams() const { return m_params; }

protected:
  CMFCControlRendererInfo m_params;
  CBitmap m_bitmap;
};
