#pragma once
// The drawing view: a window of a drawing document and the drawing context of its database. It
// owns the graphics device (from the "DisplayDevice" module) through a layout helper of the active
// layout, with one tab per layout at its bottom; painting updates the device, a tab switches the
// layout and rebuilds the device.

#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "graphics/bridge/layout/OdGsLayoutHelper.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "runtime/objects/RxObjectImpl.h"

class CDwgDoc;
class OdGePoint3d;

class CDwgViewer : public CView, public OdStaticRxObject<OdGiContextForDbDatabase> {
  DECLARE_DYNCREATE(CDwgViewer)
public:
  // Height of the layout tab strip at the bottom of the view, and the most tabs it holds.
  static constexpr int kTabBarHeight = 23;
  static constexpr int kMaxLayoutTabs = 20;

  CDwgViewer();
  ~CDwgViewer() override;
  CDwgDoc* GetDocument() const;
  // Creates the tab strip (message 362 when it fails), then sets the view up.
  void OnInitialUpdate() override;
  // All drawing is the device's.
  void OnDraw(CDC* dc) override;
  void OnActivateView(BOOL activate, CView* activateView, CView* deactivateView) override;
  // Binds the view to its document's database, builds the device and the layout tabs; an engine
  // error shows message 363 and leaves the view without graphics.
  void SetupView();
  // (Re)builds the device and its layout helper for the active layout; OdError on failure.
  void CreateGraphicsDevice();
  // The active layout's plot-style table, once, when the layout asks for plot styles.
  void LoadLayoutPlotStyles();
  // With several views: the border (palette entry 7 of the model background, width 2) on every
  // model view, on paper only on the active viewport's view.
  void UpdateViewportBorders();
  // Drops the device and its layout helpers.
  void ReleaseGraphics();
  // Invalidates the device and its graphics cache and repaints.
  void RegenerateView();
  // The current background colour: model space recolours the device, a paper layout rebuilds it.
  void ApplyBackground();
  // Shows another drawing in this window; nothing for the document's own path.
  void LoadOtherFile(LPCTSTR path);
  // Ends the running tool (the typed CANCEL); the tools come with the view's commands.
  void ResetTool();
  // Replays an input of a synchronised view; the zoom and pan tools come later.
  void ReplayInput(UINT message, UINT flags, CPoint point, int delta);
  // The printer and paper of the active layout become the application's printer; FALSE after a
  // message when the layout's printer cannot be used.
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  // One page (or a preview repaint) of the active layout through the print device, straight onto
  // the printer or in bitmap tiles; an engine error leaves the page empty and is written to the
  // output pane.
  void OnPrint(CDC* dc, CPrintInfo* info) override;
  // Drops the print device and shows the screen views as the database holds them again.
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
  // Ctrl+P: the page set-up of the active layout inside a transaction (kept on OK, aborted on
  // cancel), then printing or its preview as the dialog asked.
  afx_msg void OnPrintCommand();

  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  // The tab strip's change of the active tab: the layout of the new tab becomes current.
  afx_msg LRESULT OnLayoutTabChanged(WPARAM index, LPARAM control);
  afx_msg LRESULT OnTabMessageIgnored(WPARAM, LPARAM) { return 0; }

  // Drawing-context queries: plot styles only where the layout's flag asks for them (plotting:
  // plot with styles; screen: show plot styles); named styles in grayscale for a monochrome
  // printer.
  OdInt32 plotStyleType() const override;
  void plotStyleById(OdDbStub* plotStyleId, OdPsPlotStyleValues& data) const override;

  // The device of the view; null without graphics.
  OdGsLayoutHelper* layoutHelper() const { return m_pLayoutHelper.get(); }
  CMFCTabCtrl& layoutTabs() { return m_wndLayoutTabs; }

  COLORREF m_crBackground = 0;
  // 1 when the device shows a paper layout.
  int m_bPaperSpace = 0;
  // Tool mode; 1 (pan) at construction.
  int m_nMode = 1;
  int m_nSavedMode = 0;
  // Set when the device was (re)built; the next paint shows a status text and clears it.
  int m_bFirstPaint = 0;
  int m_bLButtonDown = 0;
  int m_bMButtonDown = 0;
  int m_bRButtonDown = 0;
  HCURSOR m_hSavedCursor = nullptr;
  HCURSOR m_hViewCursor = nullptr;
  CPoint m_ptAnchor{-1, -1};
  CPoint m_ptLast{-1, -1};
  BYTE m_bPickDone = 0;
  int m_bShowCoordinates = 1;
  int m_bRelay = 1;
  int m_nClickCount = 0;
  BYTE m_bObjectSnap = 1;
  int m_nLastTabOrder = 0;
  int m_nActiveTab = 0;
  BYTE m_bPlotWithStyles = 0;
  BYTE m_bShowPlotStyles = 0;
  // The chosen printer is no colour device.
  bool m_bMonochromePrinter = false;
  // The two world corners of a done window pick (mode 8); false while the mode records none.
  bool PickedWindowCorners(OdGePoint3d& first, OdGePoint3d& second) const;
  // The print device of the running job; null outside a job.
  OdGsLayoutHelper* printLayoutHelper() const { return m_pPrintLayoutHelper.get(); }

protected:
  // The layout tabs of the database, at the index of their tab order, at most kMaxLayoutTabs.
  void BuildLayoutTabs(OdDbDatabase* database);
  // The tab strip along the bottom and the device over the whole client area; nothing without
  // a device or for a width or height of 0.
  void LayOutDevice(int cx, int cy);
  // Palette for the colour with its entry 0 replaced by the colour when asked.
  static void PaletteFor(COLORREF colour, bool replaceFirst, OdUInt32 (&palette)[256]);
  // The print device of a job, once: the bitmap device of the display module when `bitmap` is
  // set, else a window device; false (bitmap off) when it falls back to the window device.
  void CreatePrintDevice(CDC* dc, bool& bitmap);
  // Lays the page out and draws it; the output rectangle in device pixels.
  void DrawPrintPage(CDC* dc, CPrintInfo* info, bool bitmap);
  // The bitmap path: 1000-pixel tiles of the output rectangle copied onto the page.
  void DrawPrintTiles(CDC* dc, int left, int top, int right, int bottom);

  HDC m_hWindowDC = nullptr;
  CMFCTabCtrl m_wndLayoutTabs;
  CStatic m_wndTabPages[kMaxLayoutTabs];
  OdGsLayoutHelperPtr m_pLayoutHelper;
  OdGsLayoutHelperPtr m_pPrintLayoutHelper;
  DECLARE_MESSAGE_MAP()
};
