#pragma once
// The drawing view (least form). Its graphics device and layout helper come with the GDI display
// device and the layout helpers; until then it paints its background only.

#include "platform/mfc/featurepack/AfxFeaturePack.h"

class CDwgDoc;

class CDwgViewer : public CView {
  DECLARE_DYNCREATE(CDwgViewer)
public:
  CDwgViewer();
  ~CDwgViewer() override;
  CDwgDoc* GetDocument() const;
  void OnInitialUpdate() override;
  void OnDraw(CDC* dc) override;
  // Binds the view to its document's database.
  void SetupView();
  // The model-space background (the "Format" setting).
  void ApplyBackground();
  // Ends the running tool (the typed CANCEL); the tools come with the view's commands.
  void ResetTool();
  // Replays an input of a synchronised view; the zoom and pan tools come later.
  void ReplayInput(UINT message, UINT flags, CPoint point, int delta);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  // The printer and paper of the active layout become the application's printer; FALSE after a
  // message when the layout's printer cannot be used.
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  // Ctrl+P: the page set-up of the active layout inside a transaction (kept on OK, aborted on
  // cancel), then printing or its preview as the dialog asked.
  afx_msg void OnPrintCommand();

  COLORREF m_crBackground = 0;
  int m_nMode = 0;
  // The chosen printer is no colour device.
  bool m_bMonochromePrinter = false;

protected:
  DECLARE_MESSAGE_MAP()
};
