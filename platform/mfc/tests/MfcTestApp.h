#pragma once
// The application object of the framework's tests, its document, views and frames, and what
// their handlers recorded.

#include "platform/mfc/AfxFile.h"
#include "platform/mfc/AfxWin.h"

#include <ostream>
#include <string>
#include <vector>

// Test failures show the text.
inline void PrintTo(const CString& text, std::ostream* out) {
  *out << '"' << text.toNarrow(65001) << '"';
}

namespace mfctest {

inline constexpr UINT IDR_TESTTYPE = 129;
inline constexpr UINT ID_TEST_APP = 32900;       // handled by the application
inline constexpr UINT ID_TEST_DOC = 32901;       // by the document
inline constexpr UINT ID_TEST_VIEW = 32902;      // by the view and the document
inline constexpr UINT ID_TEST_FRAME = 32903;     // by the main frame
inline constexpr UINT ID_TEST_CHILD = 32904;     // by the child frame
inline constexpr UINT ID_TEST_RANGE = 32910;     // 32910 to 32919, by the application
inline constexpr UINT ID_TEST_DISABLED = 32920;  // handled, but its update disables it
inline constexpr UINT ID_TEST_UNHANDLED = 32921; // no handler anywhere

// Who handled what, in order.
extern std::vector<std::string> trail;

// A base without a message map, as the engine's service bases are.
struct ServicesBase {
  virtual ~ServicesBase() = default;
  int servicesMarker = 7;
};
struct HostBase {
  virtual ~HostBase() = default;
  int hostMarker = 11;
};

class CTestApp : public CWinApp, public ServicesBase, public HostBase {
public:
  CTestApp();
  // Registers the test's resources and templates and makes the main frame.
  BOOL StartForTest();
  afx_msg void OnTestApp();
  afx_msg void OnTestRange(UINT id);
  afx_msg void OnTestDisabled();
  afx_msg void OnUpdateTestDisabled(CCmdUI* cmdUI);
  CMultiDocTemplate* m_pTemplate = nullptr;
  int seenServicesMarker = 0;
  int seenHostMarker = 0;
  UINT lastRangeId = 0;
  // While set, the update of ID_TEST_DISABLED enables it.
  bool disabledEnabled = false;
  DECLARE_MESSAGE_MAP()
};

CTestApp& testApp();

class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)
public:
  void Serialize(CArchive& archive) override;
  afx_msg void OnTestDoc();
  afx_msg void OnTestView();
  CString m_firstLine;
  DECLARE_MESSAGE_MAP()
};

class CTestView : public CView {
  DECLARE_DYNCREATE(CTestView)
public:
  void OnDraw(CDC* dc) override;
  afx_msg void OnTestView();
  afx_msg BOOL OnTestViewEx(UINT id);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnPrivate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM lParam);
  afx_msg void OnThrowing();
  static bool handleViewCommand;
  UINT lastTimer = 0;
  CSize lastSize;
  DECLARE_MESSAGE_MAP()
};

class CTestChildFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CTestChildFrame)
public:
  afx_msg void OnTestChild();
  DECLARE_MESSAGE_MAP()
};

class CTestMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CTestMainFrame)
public:
  afx_msg void OnTestFrame();
  DECLARE_MESSAGE_MAP()
};

} // namespace mfctest
