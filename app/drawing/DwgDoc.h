#pragma once
// The drawing document: it owns the database its views show, reads DWG and DXF files through the
// host services and DWF packages through the DWF import module (its text styles kept as read:
// the font services stand the program's fonts in for missing ones), reports the file's release
// and saves the drawing as DWG of a chosen release.

#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CDrawingRead;
class OdDbDatabase;
class OdError;

class CDwgDoc : public CDocument {
  DECLARE_DYNCREATE(CDwgDoc)
public:
  CDwgDoc();
  ~CDwgDoc() override;
  // A database of default contents.
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR path) override;
  // Writes the drawing as DWG of m_saveVersion; FALSE (with the engine's error text in the output
  // pane) when the engine raises an error.
  BOOL OnSaveDocument(LPCTSTR path) override;
  // Without a path: the save-as dialog; with one: the file's own release.
  BOOL DoSave(LPCTSTR path, BOOL replace = TRUE) override;
  // Reads the file on a thread of its own while the window answers (CDrawingRead). A file that is
  // not there or is no drawing (HasDrawingSignature) is told at once in a box, with no recover
  // offered. A drawing the read finds damaged is recovered when the user says yes (the recover's
  // findings go to the command window); an engine error or a declined recovery shows why in a
  // message box (RefusalText), a failed DWF import its own message, and gives FALSE, as does an
  // open the user cancelled (with a line in the command window, no box). The read's warnings go to
  // the command window and the status bar says the drawing was recovered or opened with warnings
  // (StatusNote).
  BOOL LoadDrawing(LPCTSTR path);
  // Whether the drawing was recovered on its last load.
  bool Recovered() const { return m_bRecovered; }
  // The status bar's text for the open drawing: empty, recovered (with the entities lost, all of
  // them, some, or none kept of a drawing whose records were lost), or opened with warnings (and
  // entities lost).
  const CString& StatusNote() const { return m_strOpenNote; }
  // Writes the warnings given since to the command window, keeps them in the report and counts
  // them in the note.
  void TakeWarnings();
  // The Chinese sum of what the read of the database lost and rebuilt, a line each, from the
  // engine's read report: entities and other objects lost, counted by kind ("丢失 4 个实体（直线
  // 2、圆 1、填充 1）"), the parts of the file rebuilt or passed over; `lostEntities` gets the
  // entities lost.
  static std::vector<CString> LossSummary(OdDbDatabase* database, int& lostEntities);
  // Whether a read of the database kept no entity of the drawing: it dropped records and no
  // layout holds an entity.
  static bool KeptNothing(OdDbDatabase* database);
  // The part of a file by the engine's name, in Chinese with the name ("对象索引表
  // （AcDb:Handles）"); another name as it is; "" for none.
  static CString PartName(const CString& name);
  // The report of the last open: the sum first, then the recover's findings and the warnings.
  bool HasReport() const;
  std::vector<CString> ReportLines() const;
  // The report in its list (COpenReportDlg), titled for a recover or a read.
  void ShowReport();
  // The sum of the last read, once, into the command window (the view writes it after its first
  // drawing; a document without a view at once).
  void WriteSummary();
  // The save-as dialog titled with string `titleId`: updates the path, m_saveVersion and
  // m_saveType; TRUE on OK.
  BOOL ChooseSaveFormat(UINT titleId, CString& path, CDocument* document);
  OdDbDatabase* database() const { return m_database.get(); }
  // The layer manager on the drawing; OK redraws every view of the document.
  afx_msg void OnLayerManager();
  // The page set-up of the active layout inside a transaction: kept on OK, aborted otherwise.
  // `printAction` goes into the dialog (1 prints) and comes back as the dialog left it.
  INT_PTR RunPageSetup(int& printAction);
  afx_msg void OnPageSetup();

  // While a page set-up or print command runs on the document (its window pick lets the user
  // reach the windows), closing its frame, the document or the program is refused; the request is
  // held and made again (posted) when the outermost command ends.
  class CommandScope {
  public:
    explicit CommandScope(CDwgDoc* document);
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

  private:
    CDwgDoc* m_pDocument;
  };
  // While a drawing of this document is read or first drawn (LoadDrawing, the view's first
  // paint): the document is the one that the Esc key and the typed CANCEL stop, a close of it or
  // of the program is held (CommandScope) and stops the open, and files asked to open meanwhile
  // wait until it has ended (CLumdexApp::HoldOpen).
  class OpeningScope {
  public:
    explicit OpeningScope(CDwgDoc* document);
    ~OpeningScope();
    OpeningScope(const OpeningScope&) = delete;
    OpeningScope& operator=(const OpeningScope&) = delete;

  private:
    CDwgDoc* m_pDocument;
    CommandScope m_commands;
  };
  // The document whose open the user interface's thread is in (the innermost); null when none.
  static CDwgDoc* Opening();
  // Stops the open that runs: the read ends at its meter's next step, the first drawing at its
  // next entity; the document then closes.
  void CancelOpen();
  bool OpenCancelled() const { return m_bOpenCancelled; }
  // Set when a drawing was read, until its view has drawn it once.
  bool m_bFirstDrawPending = false;
  BOOL CanCloseFrame(CFrameWnd* frame) override;
  BOOL SaveModified() override;
  afx_msg void OnFileClose();

  // The output line naming a file's release; "" for a version the program does not read.
  static CString ReleaseText(int version);
  // The release of a file version as users know it ("R14", "2013"); "" for others.
  static CString ReleaseName(int version);
  // Whether a read error means a damaged drawing that a recover may read: any refusal but those
  // of the release, of an encrypted drawing, of a file that cannot be reached, and a read the
  // user stopped.
  static bool NeedsRecovery(OdResult code);
  // The part of the file a read error names (odrxDamagedFilePart), in Chinese with the engine's
  // name; "" for none.
  static CString DamagedPart(const OdError& failure);
  // "The drawing is damaged" with the part when known.
  static CString DamageText(const OdError& failure);
  // The message box text refusing a drawing: a newer or unknown release named as such (by the
  // version the error names), damage with its part, else message 397; the engine's text follows
  // on a line of its own.
  static CString RefusalText(const OdError& failure);
  // A recover finding as a line of the command window.
  static CString RecoverLine(const CString& finding);
  // Whether a file's first bytes are a drawing's: "AC" of a DWG file, the binary DXF sentinel, or
  // a DXF file's first group code on a line of its own. A file that cannot be read counts as one
  // (its read says why).
  static bool HasDrawingSignature(const OdUInt8* head, std::size_t count);
  static bool HasDrawingSignature(const CString& path);
  // A box saying the file is not found, when it is not; whether it was said.
  static bool ReportMissingFile(const CString& path);
  // The count of the recover's line "Total errors found during recover: %d."; -1 for another line.
  static int RecoverErrorsOf(const CString& line);
  // ".dwf" or ".dwfx" at the end, letter case ignored.
  static bool IsDwfPath(const CString& path);
  // The proposed save-as name: the path less its file name's extension.
  static CString PathWithoutExtension(const CString& path);

  afx_msg void OnBackgroundColour();
  afx_msg void OnUpdateNeedsDatabase(CCmdUI* cmdUI);
  afx_msg void OnIgnoredCommand() {}

  int m_saveVersion = 31;
  int m_saveType = 0;
  OdSmartPtr<OdDbDatabase> m_database;
  int m_bModelBackground = 0;
  // Plot-style tables edited in a confirmed page set-up, by style sheet name (their files stay as
  // they were): the next page set-up's editor starts from them and printing uses them.
  std::map<std::u16string, OdPsPlotStyleTablePtr> m_editedStyleTables;

protected:
  BOOL ImportDwf(LPCTSTR path);
  // The plain read, or the recover when the read finds damage and the user agrees; null when the
  // user declines or the recover fails (the box said why).
  OdSmartPtr<OdDbDatabase> ReadOrRecover(const CString& file);
  bool m_bRecovered = false;
  CString m_strOpenNote;
  // The open that runs: its read, and whether the user cancelled it.
  CDrawingRead* m_pRead = nullptr;
  bool m_bOpenCancelled = false;
  int m_nOpening = 0;
  // Runs the read's work on its worker (CDrawingRead) as the open's read; false when cancelled.
  bool RunRead(const std::function<void(CDrawingRead&)>& work);
  // Ends an open that read nothing: FALSE, with the cancel's line when it was cancelled.
  BOOL OpenEnded(const CString& file);
  // The sum of what the read lost (LossSummary), the note with it.
  void SumUpRead();
  void UpdateStatusNote();
  // The open's report: the sum's lines, the recover's findings and the warnings; the counts of
  // the note.
  std::vector<CString> m_summaryLines;
  std::vector<CString> m_reportLines;
  bool m_bSummaryPending = false;
  int m_nWarnings = 0;
  int m_nLostEntities = 0;
  int m_nLostRecords = 0;
  bool m_bEntitiesLeft = true;
  // The running commands and the close requests held meanwhile.
  int m_nCommands = 0;
  HWND m_hHeldFrame = nullptr;
  bool m_bHeldDocumentClose = false;
  bool m_bHeldProgramClose = false;
  // Each plot-style table edited in a confirmed page set-up is offered for saving on close: 是
  // writes it to its file (to one chosen in the save dialog when that cannot be written), 否
  // forgets the edit; false (取消, or no file written) keeps the drawing open.
  bool SaveEditedStyleTables();
  DECLARE_MESSAGE_MAP()
};
