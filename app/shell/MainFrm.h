#pragma once
// The main frame: the program's one top-level window with the classic menu bar, tool bar and
// status bar (or the ribbon), the three docking panes and the tabbed MDI area.

#include "app/browser/FolderTree.h"
#include "app/drawing/PropertiesViewBar.h"
#include "app/shell/OutputWnd.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"

#include <string>
#include <vector>

class CSplashDlg;
class CMFCRibbonLayerComboBox;
class COptionsPage;

// The notice bar: a caption bar in message-bar mode.
class CAdvBar : public CMFCCaptionBar {};

class CMainFrame : public CMDIFrameWndEx {
  DECLARE_DYNCREATE(CMainFrame)
public:
  CMainFrame();
  ~CMainFrame() override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

  // Operations of the other parts.
  BOOL SetStatusText(LPCTSTR text);
  BOOL SetStatusDetail(LPCTSTR text);
  BOOL SetStatusTextFromWorker(LPCTSTR text);
  void ShowProgress(BOOL on);
  void SetProgress(int position);
  void OutputMessage(LPCTSTR text);
  void SetCommandPrompt(LPCTSTR text);
  void ActivateRibbonCategory(int index);
  void RefreshDocumentWindowList();
  void BroadcastViewInput(CWnd* source, UINT message, UINT flags, int x, int y, int delta,
                          int extra);
  void CancelViewTools();
  BOOL PumpPendingMessages();
  CView* GetLastGroupActiveView();
  CMDIChildWndEx* FindBrowserWindow();
  static int ClassifyFileType(const CString& path);
  // The folder pane shown and activated, the notice bar shown (the first File New).
  void ShowLocalResources();
  bool ribbonMode() const { return m_nToolMode == 0; }
  int tabGroupCount() const;
  // Test hook: the screen rectangles of the menu bar, pane captions, status text, command prompt,
  // notice bar, document tabs, the active drawing view's client area, the tool bar's buttons
  // ("button.<command>"), the browser's address box, its whole tiles ("tile.<file name>") or, in
  // the details view, its header and rows ("row.<file name>"), and the folder tree's items
  // ("tree.<folder>"), a line each ("<name>\t<left>\t<top>\t<right>\t<bottom>"); the file is
  // rewritten when that changes.
  void WriteUiMap(const char* path);
  // The splash goes (the frame becomes the active window); timer 100 still reads the bulletins.
  void CloseSplash();
  bool SplashShown() const { return m_pSplash != nullptr; }

  // Announcements: bulletins rotating in the notice bar, the update file and the desktop alerts.
  BOOL LoadLocalBulletin();
  // The worker thread's body: fetches the update file for `frame` and starts its timer 102.
  static int DownloadUpdateThread(HWND frame);
  void ParseUpdateFile();
  void RotateBulletin();
  void ShowBulletinAlert(const CString& title, const CString& message, const CString& link);
  void ShowVersionAlert(const CString& title, const CString& text);
  // "http://<host>/update/LumdexUpdate.xml"; the host is $LUMDEX_UPDATE_HOST when set.
  static CString UpdateUrl();
  // The update file in the private temporary folder.
  static CString UpdateFilePath();
  static CString LocalBulletinPath();
  CStringArray m_arrBulletins;
  CStringArray m_arrBulletinLinks;
  int m_nBulletinIndex = -1;
  bool m_bFirstBulletin = true;
  bool m_bDownloadStarted = false;
  std::vector<HWND> m_alertWindows;

  afx_msg int OnCreate(LPCREATESTRUCTW createStruct);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg BOOL OnCopyData(CWnd* window, COPYDATASTRUCT* data);
  afx_msg LRESULT OnOpenForwardedFile(WPARAM wParam, LPARAM lParam);
  // The files held while a drawing opened (CLumdexApp::OpenHeldFiles).
  afx_msg LRESULT OnOpenHeldFiles(WPARAM wParam, LPARAM lParam);
  // A double click on the status text: the report of the active drawing's open, if it has one.
  afx_msg void OnStatusTextCommand();
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  afx_msg void OnApplicationLook(UINT id);
  afx_msg void OnUpdateApplicationLook(CCmdUI* cmdUI);
  afx_msg void OnViewNoticeBar();
  afx_msg void OnUpdateViewNoticeBar(CCmdUI* cmdUI);
  afx_msg void OnViewCommandWindow();
  afx_msg void OnUpdateViewCommandWindow(CCmdUI* cmdUI);
  afx_msg void OnViewLocalResources();
  afx_msg void OnUpdateViewLocalResources(CCmdUI* cmdUI);
  afx_msg void OnViewProperties();
  afx_msg void OnUpdateViewProperties(CCmdUI* cmdUI);
  afx_msg void OnViewNetResources() {}
  afx_msg void OnViewFullScreen();
  afx_msg void OnUpdateViewFullScreen(CCmdUI* cmdUI);
  afx_msg void OnWebLink(UINT id);
  afx_msg void OnSplitHorizontal();
  afx_msg void OnSplitVertical();
  afx_msg void OnUpdateSplit(CCmdUI* cmdUI);
  afx_msg void OnSyncViews();
  afx_msg void OnUpdateSyncViews(CCmdUI* cmdUI);
  afx_msg void OnNavigateFile(UINT id);
  afx_msg void OnUpdateNavigateFile(CCmdUI* cmdUI);
  afx_msg void OnWindowManager();
  afx_msg void OnRibbonMinimize();
  afx_msg void OnUpdateRibbonMinimize(CCmdUI* cmdUI);
  afx_msg void OnOptions() { ShowOptionsDialog(0); }
  afx_msg void OnConvertOptions() { ShowOptionsDialog(1); }
  // The options sheet on the page, run modally; OK applies it.
  void ShowOptionsDialog(int startPage);
  // Stores the tool mode and the display device, saves the conversion values, and restarts the
  // program when the tool mode changed.
  void ApplyOptions(const COptionsPage& general);
  // Starts the program again with "-r" and closes this one.
  void RestartProgram();
  afx_msg void OnNoticeButton();
  afx_msg void OnLayerList() {}
  afx_msg void OnUpdateLayerList(CCmdUI* cmdUI);
  afx_msg LRESULT OnAfterShellCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChangingActiveTab(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStatusPrompt(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChangeActiveTab(WPARAM, LPARAM) { return 0; }
  // The merged or new tab group of a split command.
  void ToggleTabGroupSplit(int orientation);

  CLocalResView m_wndLocalRes;
  CPropertiesViewBar m_wndProperties;
  COutputWnd m_wndOutput;
  CAdvBar m_wndNoticeBar;
  CMFCMenuBar m_wndMenuBar;
  CMFCToolBar m_wndToolBar;
  CMFCStatusBar m_wndStatusBar;
  CMFCRibbonBar* m_pRibbon = nullptr;
  CMFCRibbonApplicationButton* m_pAppButton = nullptr;
  CMFCRibbonStatusBar* m_pRibbonStatus = nullptr;
  // The layer list on the ribbon (its panel owns it).
  CMFCRibbonLayerComboBox* m_pLayerList = nullptr;
  std::vector<HWND> m_documentWindows;
  HWND m_browserWindow = nullptr;
  CSplashDlg* m_pSplash = nullptr;
  int m_nForwardKind = 0;
  CString m_strForwardPath;
  int m_nSplitOrientation = 1;
  int m_nToolMode = 1;
  std::string m_strUiMap;

protected:
  BOOL CreateRibbon();
  BOOL CreateClassicBars();
  DECLARE_MESSAGE_MAP()
};
