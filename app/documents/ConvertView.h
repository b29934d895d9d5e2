#pragma once
// The batch conversion window: a list of drawing files converted on worker threads while the
// user goes on working, a few side by side (each with databases of its own), the files taken in
// the list's order.

#include "platform/mfc/controls/AfxCmn.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "runtime/OdTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CConvertDoc : public CDocument {
  DECLARE_DYNCREATE(CConvertDoc)
public:
  // Titles the window "批量转换[ <kind> ]" by the application's conversion type.
  BOOL OnNewDocument() override;
};

class CConvertView : public CListView {
  DECLARE_DYNCREATE(CConvertView)
public:
  enum { kIdle = 0, kRunning = 1, kPaused = 2 };
  // The list's columns.
  enum { kColName, kColSize, kColFolder, kColState, kColTarget, kColError, kColPath, kColumnCount };
  // Posted by the worker when it has left its loop.
  static constexpr UINT kWorkerDone = 0x0400 + 0x31;

  ~CConvertView() override;
  void OnInitialUpdate() override;
  void OnActivateView(BOOL activate, CView* activateView, CView* deactivateView) override;

  // "%.2fM" above 1 MiB, "%.1fKB" above 1 KiB, else "%dByte".
  static CString SizeText(std::uint64_t length);
  // Whether the drawing filter (string 625) holds the name's extension, dot included and
  // lower-cased (a plain substring test); a name without a dot is searched whole.
  static BOOL IsDrawingFile(const CString& name);
  // The target's file name of a source name for a conversion type and picture type.
  static CString TargetName(const CString& name, int type, int imageType);
  // The sub-folder of `folder` (ending with "/") below `root` with its final "/"; empty when
  // the folder is not below the root.
  static CString RelativeFolder(const CString& folder, const CString& root);

  // Appends a row for the full path.
  void AddRow(const CString& path);
  BOOL IsListed(const CString& path);
  // Lists the drawing files below the folder, recursively; a folder already entered (by device
  // and inode) is not entered again.
  void AddFolderFiles(const CString& folder);

  // The run: its workers convert the rows, taking the next one in the list's order, then the
  // summary.
  static UINT ConversionThread(void* parameter);
  // One worker's part of the run: rows from `next` on, until none is left or the run is stopped.
  static void ConvertRows(CConvertView* view, std::atomic<int>& next, int count);
  enum { kFileFailed = 0, kFileConverted = 1, kFileSkipped = 2, kFileRecovered = 3 };
  // kFileConverted, kFileRecovered (converted from the recovered source), kFileFailed or
  // kFileSkipped; the row's error cell gets the reason or the remark. The first damaged source
  // of a run asks whether the run's damaged sources are recovered.
  static int ConvertOneFile(CConvertView* view, const CString& source, const CString& target,
                            int row);
  // The text shown when the mouse rests on a row: its error cell, a line for each sentence.
  static CString RowTip(const CString& error);
  // Whether a worker of this window exists (running, paused or just ending).
  bool HasWorker() const { return m_pThread != nullptr; }

  afx_msg void OnOpenSourceFile();
  afx_msg void OnLocateSourceFolder();
  afx_msg void OnOpenTargetFile();
  afx_msg void OnLocateTargetFolder();
  afx_msg void OnAddFiles();
  afx_msg void OnAddFolder();
  afx_msg void OnRemoveFiles();
  afx_msg void OnClearList();
  afx_msg void OnStartConversion();
  afx_msg void OnPauseConversion();
  afx_msg void OnStopConversion();
  afx_msg void OnUpdateNeedsSelection(CCmdUI* cmdUI);
  afx_msg void OnUpdateIdle(CCmdUI* cmdUI);
  afx_msg void OnUpdateIdleWithRows(CCmdUI* cmdUI);
  afx_msg void OnUpdateStart(CCmdUI* cmdUI);
  afx_msg void OnUpdatePause(CCmdUI* cmdUI);
  afx_msg void OnUpdateStop(CCmdUI* cmdUI);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnWorkerDone(WPARAM, LPARAM);
  afx_msg void OnGetInfoTip(NMHDR* header, LRESULT* result);

  std::atomic<OdInt32> m_nSucceeded{0};
  std::atomic<OdInt32> m_nFailed{0};
  std::atomic<OdInt32> m_nState{kIdle};
  CString m_strTargetFolder;
  CString m_strSourceRoot;
  std::atomic<OdInt32> m_bOverwriteAsked{0};
  std::atomic<OdInt32> m_bOverwriteAll{1};
  // The run's answer to the recover question: not asked yet, recover, refuse.
  enum { kRecoverNotAsked = 0, kRecoverYes = 1, kRecoverNo = 2 };
  std::atomic<OdInt32> m_nRecoverChoice{kRecoverNotAsked};
  // How many files a run converts side by side at most (the thread pool's bounded count, at
  // least one, at most four), and how many workers the running one has.
  int m_nWorkerLimit = DefaultWorkerLimit();
  int m_nWorkers = 0;
  static int DefaultWorkerLimit();
  // The limit for a pool of that bounded count: the count, at least one, at most four.
  static int WorkerLimitOfBoundedCount(OdInt32 bounded) {
    return bounded < 1 ? 1 : bounded > 4 ? 4 : int(bounded);
  }
  CWinThread* m_pThread = nullptr;
  // The kind of conversion (0 version, 1 pictures, 2 DWF, 3 PDF), read when the view is set up.
  int m_nConvertType = 0;

protected:
  // Waits for the workers to end while serving their sends, then lowers the engine's thread count.
  void EndWorker();
  // The run's questions (overwrite, recover) are asked by one worker at a time.
  std::mutex m_questionLock;
  int SelectedRow();
  void AddFolderFiles(const CString& folder, void* entered);
  DECLARE_MESSAGE_MAP()
};
