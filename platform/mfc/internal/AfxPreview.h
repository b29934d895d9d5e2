#pragma once
// The print preview: a view that takes the place of the view it previews in that view's frame,
// showing Qt's preview of the pages the view prints, with a toolbar of its own.

#include "platform/mfc/AfxPrint.h"

#include <exception>
#include <memory>

class QPrinter;

namespace lumdex::mfc {
class PreviewPane;
}

class CPreviewView : public CView {
  DECLARE_DYNAMIC(CPreviewView)
public:
  ~CPreviewView() override;
  // The preview of `view`: OnPreparePrinting with m_bPreview set, OnBeginPrinting, then the
  // preview in the view's frame in place of the view, its pages rendered through OnPrepareDC and
  // OnPrint. False when it did not start (cancelled, no printer, no frame, already previewing).
  static BOOL Start(CView* view);
  // Ends the preview once: OnEndPrinting, the view back in its place, this window gone.
  void Close();
  // The pages of the last rendering.
  int PageCount() const;
  // Whether the user stopped a rendering (取消, Escape, or 关闭 while it ran): its pages stay as
  // far as they were drawn and are not rendered again.
  bool Stopped() const { return m_stopped; }

  void OnDraw(CDC*) override {}
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
  CPreviewView() = default;
  afx_msg void OnPreviewClose();
  afx_msg void OnPreviewPrint();
  afx_msg void OnPreviewNext();
  afx_msg void OnPreviewPrev();
  afx_msg void OnPreviewZoomIn();
  afx_msg void OnPreviewZoomOut();
  afx_msg void OnUpdatePreview(CCmdUI* cmdUI);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // Renders every page onto the preview's printer (Qt asks when it renders).
  void renderPages(QPrinter* printer);
  void endPrinting();

  CView* m_pPrintView = nullptr;
  CFrameWnd* m_pFrame = nullptr;
  std::unique_ptr<CPrintInfo> m_info;
  CDC m_printerDc;
  lumdex::mfc::PreviewPane* m_pane = nullptr;
  bool m_ended = false;
  bool m_stopped = false;
  std::exception_ptr m_failure;
  friend class lumdex::mfc::PreviewPane;
};
