#pragma once
// The PDF document and view: the view hosts the PDF control, created half a second after the
// window opens, and zooms it in steps of 20 per cent.

#include "app/documents/PictureView.h"
#include "platform/mfc/AfxDisp.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"

class CPDFDoc : public CDocument {
  DECLARE_DYNCREATE(CPDFDoc)
public:
  BOOL CanCloseFrame(CFrameWnd* frame) override;

  afx_msg void OnFileSave() {}
  afx_msg void OnFileSaveAs() {}
  afx_msg void OnUpdateFileSaveAs(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }

protected:
  DECLARE_MESSAGE_MAP()
};

class CPDFViewer : public CView {
  DECLARE_DYNCREATE(CPDFViewer)
public:
  static constexpr UINT_PTR kCreateTimer = 1;
  static constexpr UINT kCreateDelay = 500;
  // The ProgIDs of the control, tried in this order.
  static const char16_t* const kProgIds[3];

  void OnInitialUpdate() override;
  void OnDraw(CDC*) override {}

  // The timer's body: creates the control once, or offers the reader's download page.
  void CreatePdfControl();
  void LoadOtherFile(LPCTSTR path);
  void SetControlZoom(float percent);
  float zoom() const { return m_fZoom; }
  BOOL hasControl() const { return m_wndControl.m_hWnd != nullptr; }

  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnZoomFit();
  afx_msg void OnZoomActual();
  afx_msg void OnUpdateZoomActual(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();

protected:
  // The calls on the control, each skipped while none is attached.
  void ShowFile();

  float m_fZoom = 100.0f;
  CString m_strPath;
  COleDispatchDriver m_control;
  CWnd m_wndControl;
  UINT_PTR m_nTimer = 0;
  DECLARE_MESSAGE_MAP()
};
