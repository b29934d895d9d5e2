#pragma once
// The drawing view: a window of a drawing document and the drawing context of its database. It
// owns the graphics device (from the "DisplayDevice" module) through a layout helper of the active
// layout, with one tab per layout at its bottom; painting updates the device, a tab switches the
// layout and rebuilds the device.

#include "app/drawing/OSnapManager.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGsModel.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/EdInputTracker.h"
#include "runtime/text/OdString.h"

#include <atomic>
#include <vector>

class CDwgDoc;
class CDwgViewer;
class OdGePoint3d;
class OdGsView;
namespace lumdex::app {
struct PageBox;
}

// The floating text box of the text mark-up: widens as text is typed; Enter places the text, Esc
// drops it.
class CMarkEdit : public CEdit {
public:
  // Width in pixels of the text drawn with the font on the edit's client device context.
  static int TextWidth(CEdit* edit, const CString& text, CFont* font);
  afx_msg void OnChar(UINT character, UINT repeat, UINT flags);

  CFont* m_pFont = nullptr;
  CDwgViewer* m_pView = nullptr;

protected:
  DECLARE_MESSAGE_MAP()
};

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
  // (Re)builds the device and its layout helper for the active layout and draws the window at
  // once; OdError on failure.
  void CreateGraphicsDevice();
  // The same without drawing.
  void BuildGraphicsDevice();
  // A model view that shows none of the drawing is fitted to the drawing's extents; true when it
  // was.
  bool FitViewShowingNothing();
  // The active layout's plot-style table, once, when the layout asks for plot styles.
  void LoadLayoutPlotStyles();
  // For a print: the table that a confirmed page set-up edited for the layout's style sheet, if
  // any, into the drawing context (in place of the one it holds); false when there is none.
  bool LoadEditedPlotStyles(OdDbDatabase* database);
  // With several views: the border (palette entry 7 of the model background, width 2) on every
  // model view, on paper only on the active viewport's view.
  void UpdateViewportBorders();
  // Drops the device and its layout helpers.
  void ReleaseGraphics();
  // Invalidates the device and its graphics cache and repaints.
  void RegenerateView();
  // The current background colour: model space recolours the device, a paper layout rebuilds it.
  void ApplyBackground();
  // Rebuilds the views on the application's display device, each keeping its camera.
  void ApplyDisplayDevice();
  // Shows another drawing in this window; nothing for the document's own path.
  void LoadOtherFile(LPCTSTR path);
  // Replays an input of a synchronised twin view here, never relayed again.
  void ReplayInput(UINT message, UINT flags, CPoint point, int delta);
  // The printer and paper of the active layout become the application's printer; FALSE after a
  // message when the layout's printer cannot be used.
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  // One page (or a preview repaint) of the active layout through the print device, straight onto
  // the printer or in bitmap tiles; an engine error leaves the page empty and is written to the
  // output pane.
  void OnPrint(CDC* dc, CPrintInfo* info) override;
  // Writes the screen's active view into the database's active viewport (model space's "*Active"
  // record, a sheet's overall viewport): what printing plots and the page set-up measures as the
  // last display is then what the screen shows.
  void StoreScreenView();
  // The same for the document's view on the screen (its active view, else its first); engine
  // errors are passed over.
  static void StoreScreenViewOf(CDocument* document);
  // The page of OnPrint, also without a window (a conversion's): engine errors pass to the
  // caller; `info` may be null.
  void PrintActiveLayout(CDC* dc, CPrintInfo* info);
  // Drops the print device and shows the screen views as the database holds them again; a
  // print job's progress leaves the main window, whose status says when the user stopped it.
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
  // The first drawing of a drawing just opened (its document's first draw pending) runs in the
  // document's opening scope and keeps the window answering: between entities, every 50 ms, this
  // thread serves its paints, timers and the command window's keys (PumpWhileDrawing); it is
  // stopped (and the document closed) by the Esc key, the typed CANCEL or a close. A print page
  // being drawn serves the window's messages alike, its status window's 取消 and Escape among
  // them, and is stopped once its context answers that the user stopped it (CDC::QueryAbort).
  bool regenAbort() const override;
  // Whether a view draws a drawing just opened for the first time now: commands wait for it.
  static bool FirstDrawRunning();
  // Whether the first drawing that serves messages now takes the view's input (a large drawing
  // after its first picture): the typed ZOOM and its options are taken then too.
  static bool FirstDrawTakesViewInput();

  // The device of the view; null without graphics.
  OdGsLayoutHelper* layoutHelper() const { return m_pLayoutHelper.get(); }
  CMFCTabCtrl& layoutTabs() { return m_wndLayoutTabs; }

  // --- Navigation: zoom and pan ---
  afx_msg void ZoomIn();
  afx_msg void ZoomOut();
  afx_msg void ZoomExtents();
  afx_msg void OnZoomWindowCommand();
  afx_msg void OnPanCommand();
  void StartZoomWindow();
  void StartPan();
  afx_msg void OnUpdateNavigation(CCmdUI* cmdUI);
  afx_msg void OnUpdateZoomWindow(CCmdUI* cmdUI);
  afx_msg void OnUpdatePan(CCmdUI* cmdUI);
  // Moves the drawing by a pixel offset (it follows the mouse).
  void PanByPixels(int dy, int dx);
  // Zooms to a rectangle of client pixels; nothing without width or height.
  void ZoomToWindow(int x1, int y1, int x2, int y2);
  // The active view's viewport in client pixels (rounded half up).
  CRect ViewRectInPixels() const;
  // Appends "执行【%s】" with the string's text to the output pane.
  void ShowCommandLine(UINT stringId);

  // --- Mouse and keys ---
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMButtonDown(UINT flags, CPoint point);
  afx_msg void OnMButtonUp(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnChar(UINT character, UINT repeat, UINT flags);
  // The world point under a client pixel.
  OdGePoint3d ClientToWorld(int x, int y) const;
  // Moves the point along the view direction onto the active viewport's UCS plane; unchanged
  // when the direction lies in the plane.
  void ProjectToUcsPlane(OdGePoint3d& point) const;
  // The viewport object (viewport or viewport table record) the active view shows.
  OdDbObjectId ActiveViewportObjectId() const;

  // --- Tools ---
  afx_msg void OnMeasureDistance();
  afx_msg void OnMeasureArea();
  afx_msg void OnPropertiesPick();
  afx_msg void OnMarkUpPen();
  afx_msg void OnMarkUpText();
  afx_msg void OnMarkUpDelete();
  afx_msg void OnMarkUpLine();
  afx_msg void OnMarkUpRectangle();
  afx_msg void OnUpdateToolCommand(CCmdUI* cmdUI);
  // Sets the mode and cursor of a tool command, ends the previous tool and echoes the prompt.
  void StartTool(UINT command);
  // Ends the running tool (a tool change); ResetTool also clears the buttons (the typed CANCEL).
  void CancelTool();
  void ResetTool();
  // The graphics view tools draw and pick in; null without graphics.
  OdGsView* GetActiveGsView() const;
  // Whether the candidate may join the area outline without making it cross itself.
  static bool IsSimplePolygonWith(const OdArray<OdGePoint3d>& points, const OdGePoint3d& candidate);
  // Unit normal of the outline's plane, or a zero vector.
  static OdGeVector3d ComputeOutlineNormal(int count, const OdGePoint3d* points);
  // The distance tool's result for two world points (z ignored), and the area tool's for the
  // outline ("%f" six decimals); empty for fewer than three points.
  static CString DistanceText(const OdGePoint3d& first, const OdGePoint3d& second);
  static CString AreaText(const OdArray<OdGePoint3d>& points);
  // To the output pane, or a message box when it is hidden.
  void ShowMeasureResult(const CString& text);
  // The tracker of the mode, shown (true) or dropped (false).
  void SetupTracker(bool show);
  // Snaps a tool point; true when it was searched and the markers changed.
  bool SnapToolPoint(OdGePoint3d& point, const OdGePoint3d* reference);
  // Puts the snap manager into the view as a drawable.
  void ShowSnapMarker(OdGsView* view);
  afx_msg void OnSnapSettings();
  afx_msg void OnUpdateSnapSettings(CCmdUI* cmdUI);
  // The render-mode commands.
  afx_msg void OnRenderMode(UINT command);
  afx_msg void OnUpdateRenderMode(CCmdUI* cmdUI);

  // --- Mark-up ---
  void CommitMarkText();
  static OdDbObjectId GetMarkTextStyle(OdDbDatabase* database, const OdString& fontFile,
                                       const OdString& faceName, double textSize,
                                       double widthFactor, double priorSize, double obliquingAngle,
                                       const OdString& styleName);

  COLORREF m_crBackground = 0;
  // 1 when the device shows a paper layout.
  int m_bPaperSpace = 0;
  // Tool mode; 1 (pan) at construction.
  int m_nMode = 1;
  int m_nSavedMode = 0;
  // Set when the device was (re)built; the next paint shows a status text and clears it.
  int m_bFirstPaint = 0;
  // Set up for a drawing just opened: its first paint fits a view that shows none of it.
  bool m_bFitOnFirstPaint = false;
  int m_bLButtonDown = 0;
  int m_bMButtonDown = 0;
  int m_bRButtonDown = 0;
  // The view orbited since the right button went down: its release opens no context menu.
  bool m_bRightDragOrbited = false;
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
  // Tool state: the tracker's base point and the pointer to it while a tracker runs.
  OdGePoint3d m_ptSnapReference;
  const OdGePoint3d* m_pSnapReference = nullptr;
  OdArray<OdGePoint3d> m_areaPoints;
  OdArray<OdGePoint3d> m_penPoints;
  BYTE m_bTrackerShown = 0;
  OdSmartPtr<OdGsModel> m_pToolModel;
  OdEdPointTrackerPtr m_pTracker;
  OdGePoint3d m_ptFirst;
  OdGePoint3d m_ptSecond;
  OdStaticRxObject<OSnapManager> m_snapManager;
  OdArray<OdDbObjectId> m_pickedEntities;
  CMarkEdit m_wndMarkEdit;
  CFont m_markFont;
  // The chosen printer is no colour device.
  bool m_bMonochromePrinter = false;
  // The two world corners of a done window pick (mode 8); false before the pick is done.
  bool PickedWindowCorners(OdGePoint3d& first, OdGePoint3d& second) const;
  // The print device of the running job; null outside a job.
  OdGsLayoutHelper* printLayoutHelper() const { return m_pPrintLayoutHelper.get(); }

protected:
  // Hands navigation input to the twin views of synchronised browsing (not while replaying).
  void RelayInput(UINT message, UINT flags, CPoint point, int delta);
  // The window's default processing of the current message, skipped while replaying.
  void DefaultInput();
  // Redraws the window at once.
  void RedrawNow();
  // The layout helper's active view; null without graphics.
  OdGsView* HelperView() const;
  // The two-click tools (distance, line and rectangle mark-up, window pick).
  void TwoClickTool(CPoint point);
  void AreaClick(CPoint point);
  void CompleteArea();
  void PropertiesPick(CPoint point);
  void PenStroke();
  void DeletePick(CPoint point);
  void StartMarkText(CPoint point);
  // World point of a click, projected onto the UCS plane in model space.
  OdGePoint3d ToolPoint(CPoint point) const;
  // CancelTool and, with `reset`, ResetTool.
  void EndTool(bool reset);
  // After a mark-up entity was added: the device invalidated and the window redrawn.
  void RefreshAfterMarkUp();

  // The layout tabs of the database, at the index of their tab order, at most kMaxLayoutTabs.
  void BuildLayoutTabs(OdDbDatabase* database);
  // While the first drawing runs: the messages of this thread that keep the window answering are
  // served (paints and timers of other windows, the command window's keys); the drawing views'
  // paints and the other messages (input, posted commands, closes) wait for its end, the
  // pointer's moves go; Esc and a close stop the open. While the pool's threads draw, the status
  // bar shows the entities drawn of those to draw, a figure that never falls.
  // Once a large drawing's first picture of its view's part is due, the input that moves the view
  // (the wheel, a middle-button pan, 放大显示 and 缩小显示) is taken instead of waiting: one that
  // changes the view stops the fill of the cache behind the picture, and the view changes between
  // the passes (ApplyViewInput), draws its new part first and fills on.
  void PumpWhileDrawing();
  bool TakeViewInput(const MSG& message);
  void ApplyViewInput();
  void ShowDrawnFigure();
  // After the first drawing: what waited is posted again, the views that waited are painted; a
  // stopped open closes the document.
  void EndFirstDrawing();
  // The tab strip along the bottom and the device over the whole client area; nothing without
  // a device or for a width or height of 0.
  void LayOutDevice(int cx, int cy);
  // The device over the client area above the tab strip, where a fit places the drawing.
  void SizeDeviceAboveTabs();
  // Palette for the colour with its entry 0 replaced by the colour when asked.
  static void PaletteFor(COLORREF colour, bool replaceFirst, OdUInt32 (&palette)[256]);
  // The PDF plot device's page for the layout's paper, with the file the user names (none for a
  // preview) as the job's output, in place of a printer; no print dialog.
  BOOL PreparePdfPrinting(CPrintInfo* info, const OdString& device, double width, double height,
                          int rotation);
  // The print device of a job, once: the bitmap device of the display module when `bitmap` is
  // set, else a window device; false (bitmap off) when it falls back to the window device.
  void CreatePrintDevice(CDC* dc, bool& bitmap);
  // A print device's layout helper with the page's palette and background: the bitmap device of
  // the display module when `bitmap` is set, else a window device (`bitmap` then false); null
  // when neither is made.
  OdGsLayoutHelperPtr NewPrintHelper(CDC* dc, bool& bitmap);
  // Lays the page out and draws it; the output rectangle in device pixels.
  void DrawPrintPage(CDC* dc, CPrintInfo* info, bool bitmap);
  // The bitmap path: 1000-pixel tiles of the output rectangle copied onto the page; only those
  // that fall on `visible` (the page's clip box) are rendered, a job's one by one, a preview's in
  // blocks of tiles. With `progress` the main window's meter counts the tiles (a preview's meter
  // goes with its page); a job or preview the user stopped (CDC::QueryAbort) stops within the
  // drawing of its tile or block, which is put on the page as far as drawn, and ends there.
  // A preview of several blocks, where the engine has a thread pool and regenerates on threads
  // (the host's "MtMode"), draws them at once, each on a print device of its own with `view`'s
  // set-up, and puts them on the page in order as they are done, with the pixels of one device;
  // this thread serves the window meanwhile.
  void DrawPrintTiles(CDC* dc, OdGsView* view, int left, int top, int right, int bottom,
                      const lumdex::app::PageBox& visible, bool progress, bool preview);
  // The helpers beyond the page's own that draw a preview's blocks, each set up as the page's view
  // `view` is; fewer than `count` when a device is not made.
  std::vector<OdGsLayoutHelper*> PrintWorkers(CDC* dc, OdGsView* view, std::size_t count);
  // Serves the window's messages once the print page's interval has passed since the last
  // serving and asks the page's context; false once the user stopped the page.
  bool ServePrintPass();

  // The first drawing of a drawing just opened: its document, whether it was stopped, what
  // waits for its end.
  CDwgDoc* m_pFirstDrawDocument = nullptr;
  std::atomic<bool> m_bFirstDrawStopped{false};
  bool m_bPumping = false;
  bool m_bPaintAfterDrawing = false;
  bool m_bQuitAfterDrawing = false;
  int m_nQuitCode = 0;
  DWORD m_dwLastPump = 0;
  mutable unsigned m_nAbortQuestions = 0;
  // The print page whose drawing asks whether the user stopped it, and whether they did.
  class PrintPassScope;
  CDC* m_pPrintPassDc = nullptr;
  std::atomic<bool> m_bPrintPassStopped{false};
  DWORD m_dwLastPrintServe = 0;
  mutable unsigned m_nPrintQuestions = 0;
  // Model space's entities, and the figure of them drawn shown last (-1: none shown).
  int m_nEntitiesToDraw = 0;
  int m_nDrawnShown = -1;
  std::vector<MSG> m_heldWhileDrawing;
  std::vector<HWND> m_paintAfterDrawing;
  // The view input taken while the first drawing runs, whether some of it changes the view, and
  // whether the fill behind the first picture runs and was stopped for it.
  bool m_bTakingViewInput = false;
  std::vector<MSG> m_viewInputWhileDrawing;
  bool m_bViewChangeWaiting = false;
  bool m_bMiddleDownTaken = false;
  bool m_bFilling = false;
  std::atomic<bool> m_bFillStopped{false};

  HDC m_hWindowDC = nullptr;
  CMFCTabCtrl m_wndLayoutTabs;
  CStatic m_wndTabPages[kMaxLayoutTabs];
  OdGsLayoutHelperPtr m_pLayoutHelper;
  OdGsLayoutHelperPtr m_pPrintLayoutHelper;
  // The print devices beyond the first that draw a preview's blocks at once, made on first use.
  std::vector<OdGsLayoutHelperPtr> m_printWorkers;
  DECLARE_MESSAGE_MAP()
};
