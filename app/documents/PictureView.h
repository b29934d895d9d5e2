#pragma once
// The picture documents and views: raster pictures decoded by GDI+ from a memory copy of their
// file, and Photoshop files decoded once per load by the program's own decoder. Both views zoom,
// fit, pan, page through multi-page TIFF files and save through Save As.

#include "graphics/vectorise/raster/PsdImage.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"

struct IStream;

// The index of the GDI+ encoder of the MIME type (its CLSID into `clsid`); -1 for none.
int FindImageEncoder(const char16_t* mimeType, CLSID* clsid);

// What the picture documents share: no Save, Save As through the picture formats, no save
// prompt on close.
class CPictureDoc : public CDocument {
  DECLARE_DYNAMIC(CPictureDoc)
public:
  // The MIME type of the encoder chosen in the last Save As.
  CString encoderMimeType;

  BOOL OnSaveDocument(LPCTSTR path) override;
  BOOL CanCloseFrame(CFrameWnd* frame) override;
  BOOL DoSave(LPCTSTR path, BOOL replace = TRUE) override;
  // The save dialog of the five picture formats: TRUE on OK, with the name (given an extension of
  // the chosen row when it has no '.') and encoderMimeType set by the row chosen.
  BOOL PromptSaveAsPicture(UINT titleId, CString& name, CDocument* document);

  afx_msg void OnFileSave() {}

protected:
  DECLARE_MESSAGE_MAP()
};

class CImageDoc : public CPictureDoc {
  DECLARE_DYNCREATE(CImageDoc)
};

class CImagePSDDoc : public CPictureDoc {
  DECLARE_DYNCREATE(CImagePSDDoc)
};

// Zoom, fit, pan, pages and mirroring of the picture views; a view of each kind supplies the
// loading, drawing and saving of its pictures.
class CPictureView : public CView {
  DECLARE_DYNAMIC(CPictureView)
public:
  static constexpr int kStripHeight = 23;
  static constexpr int kMaxPages = 20;
  static constexpr double kWheelIn = 1.1111111111111112;
  // A zoom step that would draw the picture larger than this in either direction does nothing.
  static constexpr int kMaxDrawnSize = 1 << 24;

  CPictureView();
  ~CPictureView() override;
  void OnInitialUpdate() override;

  virtual BOOL LoadPicture(LPCTSTR path) = 0;
  virtual void SavePicture(LPCTSTR mimeType, LPCTSTR path) = 0;
  // Shows another file in this view and document.
  void LoadOtherFile(LPCTSTR path);

  void ZoomIn();
  void ZoomOut();
  void ZoomToFit();
  void ZoomActualSize();
  void ScaleAboutCentre(double factor);
  // Appends "执行【<operation>】，当前图像宽度：w 高度：h" to the output pane.
  void ReportViewChange(UINT stringId);
  // The replay of another view's input while synchronised browsing is on.
  void HandleMirroredInput(UINT message, UINT flags, int x, int y, int delta);

  // The fit of Algorithms' picture size W x H into the client area.
  void FitTo(double width, double height);
  CMFCTabCtrl& pageStrip() { return m_wndPageStrip; }
  int pageCount() const { return m_nPageCount; }
  int currentPage() const { return m_nCurrentPage; }
  CRect drawnRect() const {
    return CRect(m_nOffsetX, m_nOffsetY, m_nOffsetX + m_nDrawnWidth, m_nOffsetY + m_nDrawnHeight);
  }
  // Why the last load shows no picture; empty after a load that shows one.
  const CString& loadFailure() const { return m_strLoadFailure; }

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnChar(UINT character, UINT repeat, UINT flags);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnUpdatePan(CCmdUI* cmdUI);
  afx_msg void OnPan() {}
  afx_msg LRESULT OnChangeActiveTab(WPARAM tab, LPARAM);
  afx_msg LRESULT OnTabMessageIgnored(WPARAM, LPARAM) { return 0; }

protected:
  // Back to the construction state before another load.
  virtual void ResetPicture();
  // The page strip for the loaded picture (none for fewer than two pages); FALSE when it could
  // not be made.
  BOOL BuildPageStrip();
  // Shows "opening <title>", loads the picture at `path` (none for an empty one), builds the page
  // strip and refreshes the document window list.
  void OpenPicture(const CString& title, const CString& path);
  void Mirror(UINT message, UINT flags, CPoint point, int delta);
  void RedrawNow();
  // White where the drawn picture leaves the client area free.
  void FillMargins(CDC* dc, const CRect& client);
  void ShowStatus(const CString& text);
  // The load of `path` shows no picture: the reason (string `id` of the file's name) is kept for
  // the window to paint and written to the output pane.
  void ReportLoadFailure(UINT id, const CString& path);
  // The kept reason, centred on white over the client area.
  void PaintLoadFailure(CDC* dc);

  CPoint m_ptAnchor{0, 0};
  int m_nMode = 1;
  int m_nNaturalWidth = 0;
  int m_nNaturalHeight = 0;
  int m_nOffsetX = 0;
  int m_nOffsetY = 0;
  int m_nDrawnWidth = 0;
  int m_nDrawnHeight = 0;
  double m_dPictureHeight = 0;
  double m_dPictureWidth = 0;
  int m_nPageCount = 0;
  double m_dZoomStep = 0.9;
  HCURSOR m_hHandCursor = nullptr;
  BOOL m_bDragging = FALSE;
  CMFCTabCtrl m_wndPageStrip;
  int m_nCurrentPage = 0;
  CStatic m_wndPages[kMaxPages];
  BOOL m_bMirroring = TRUE;
  CString m_strLoadFailure;
  DECLARE_MESSAGE_MAP()
};

class CImageViewer : public CPictureView {
  DECLARE_DYNCREATE(CImageViewer)
public:
  ~CImageViewer() override;
  void OnDraw(CDC* dc) override;
  BOOL LoadPicture(LPCTSTR path) override;
  void SavePicture(LPCTSTR mimeType, LPCTSTR path) override;
  BOOL loaded() const { return m_bLoaded; }

protected:
  void ResetPicture() override;
  void ReleaseStream();

  BOOL m_bWhiteBackground = FALSE;
  IStream* m_pStream = nullptr;
  BOOL m_bLoaded = FALSE;
};

class CImagePSDViewer : public CPictureView {
  DECLARE_DYNCREATE(CImagePSDViewer)
public:
  ~CImagePSDViewer() override;
  void OnDraw(CDC* dc) override;
  BOOL LoadPicture(LPCTSTR path) override;
  void SavePicture(LPCTSTR mimeType, LPCTSTR path) override;
  int loadResult() const { return m_nLoadResult; }

protected:
  void ResetPicture() override;

  // The decoded picture as a DIB section; null without one.
  HBITMAP dibSection() const { return m_hDib; }
  void deleteDib();

  CPsdImage m_psd;
  HBITMAP m_hDib = nullptr;
  // What the decoder answered for the last file; 0 means the picture can be drawn.
  int m_nLoadResult = 1;
};
