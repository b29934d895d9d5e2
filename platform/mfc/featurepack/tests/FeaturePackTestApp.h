#pragma once
// The application of the Feature Pack's tests: its resources, a document type whose windows are
// Feature Pack child frames, and a main frame made fresh for each test with the bars and panes an
// application's main frame has.

#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "platform/mfc/featurepack/tests/FeaturePackResources.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Test failures show the text.
inline void PrintTo(const CString& text, std::ostream* out) {
  *out << '"' << text.toNarrow(65001) << '"';
}

namespace fptest {

inline constexpr UINT IDB_ANIMATION = 373;
inline constexpr UINT IDB_CAPTION = 230;
inline constexpr UINT IDB_PAGES = 367;
inline constexpr UINT IDB_HEADER = 361;
inline constexpr UINT IDR_CONTEXT = 347;
inline constexpr UINT ID_FULLSCREEN = 32776;
inline constexpr UINT ID_NOTICE = 32817;
inline constexpr UINT ID_ZOOM = 32798;
inline constexpr UINT ID_WINDOWS = 131;
inline constexpr UINT ID_CUSTOMIZE = 126;
inline constexpr UINT ID_FILES_PANE = 3001;
inline constexpr UINT ID_OUTPUT_PANE = 3002;
inline constexpr UINT ID_INDICATOR_COORDS = 59142;
inline constexpr UINT ID_INDICATOR_SPACE = 59143;

// What the handlers saw, in order.
extern std::vector<std::string> trail;

class CFeatureTestApp : public CWinAppEx {
public:
  CFeatureTestApp();
  // Registers the resources and the document template (once).
  void StartForTest();
  void PreLoadState() override { ++preLoads; }
  CMultiDocTemplate* m_pTemplate = nullptr;
  int preLoads = 0;
};

CFeatureTestApp& testApp();

class CFeatureDoc : public CDocument {
  DECLARE_DYNCREATE(CFeatureDoc)
};

class CFeatureView : public CView {
  DECLARE_DYNCREATE(CFeatureView)
public:
  void OnDraw(CDC* dc) override;
};

class CFeatureChild : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CFeatureChild)
};

// The main frame: a menu bar, the tool bar 128, a status bar of three panes and two docking panes
// ("文件" at the left, "输出" at the bottom); it records its commands and answers the change of
// tabs as told.
class CFeatureFrame : public CMDIFrameWndEx {
  DECLARE_DYNCREATE(CFeatureFrame)
public:
  afx_msg int OnCreate(LPCREATESTRUCTW createStruct);
  afx_msg void OnCut();
  afx_msg void OnUpdateCut(CCmdUI* cmdUI);
  afx_msg void OnCopy();
  afx_msg void OnNotice();
  afx_msg void OnFullScreen();
  afx_msg void OnZoom();
  afx_msg void OnZoomChosen();
  afx_msg LRESULT OnChangingTab(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChangedTab(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnResetToolBar(WPARAM wParam, LPARAM lParam);
  CMFCMenuBar m_wndMenuBar;
  CMFCToolBar m_wndToolBar;
  CMFCStatusBar m_wndStatusBar;
  CDockablePane m_wndFiles;
  CDockablePane m_wndOutput;
  // A non-zero answer refuses changes of the first group's tabs.
  LRESULT refuseFirstGroup = 0;
  bool cutEnabled = true;
  std::vector<std::pair<int, CWnd*>> changing;
  std::vector<int> changed;
  std::vector<UINT> resets;
  DECLARE_MESSAGE_MAP()
};

// Makes a main frame (the application's main window while it lives), loading the workspace state.
CFeatureFrame* makeFrame();
// Destroys it without ending the test program.
void destroyFrame(CFeatureFrame*& frame);
// A new document window of the test type titled `title`; its child frame.
CFeatureChild* openDocument(const char16_t* title);

} // namespace fptest
