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

#include <map>
#include <string>

class OdDbDatabase;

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
  // Reads the file. A drawing the read finds damaged is recovered when the user says yes (the
  // recover's findings go to the command window); an engine error or a declined recovery shows
  // why in a message box (RefusalText), a failed DWF import its own message, and gives FALSE.
  // The read's warnings go to the command window and the status bar says the drawing was
  // recovered or opened with warnings (StatusNote).
  BOOL LoadDrawing(LPCTSTR path);
  // Whether the drawing was recovered on its last load.
  bool Recovered() const { return m_bRecovered; }
  // The status bar's text for the open drawing: empty, recovered, or opened with warnings.
  const CString& StatusNote() const { return m_strOpenNote; }
  // `count` warnings were written for the drawing: the note says so unless it says more already.
  void NoteWarnings(int count);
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
  BOOL CanCloseFrame(CFrameWnd* frame) override;
  BOOL SaveModified() override;
  afx_msg void OnFileClose();

  // The output line naming a file's release; "" for a version the program does not read.
  static CString ReleaseText(int version);
  // The release of a file version as users know it ("R14", "2013"); "" for others.
  static CString ReleaseName(int version);
  // Whether a read error means a damaged drawing that a recover may read.
  static bool NeedsRecovery(OdResult code);
  // The part of the file a read error names, in Chinese with the engine's name; "" for none.
  static CString DamagedPart(const OdString& cause);
  // "The drawing is damaged" with the part when known.
  static CString DamageText(const OdString& cause);
  // The message box text refusing a drawing: a newer or unknown release named as such, damage
  // with its part, else message 397; the engine's text follows on a line of its own.
  static CString RefusalText(OdResult code, const OdString& cause);
  // A recover finding as a line of the command window.
  static CString RecoverLine(const CString& finding);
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
  // The running commands and the close requests held meanwhile.
  int m_nCommands = 0;
  HWND m_hHeldFrame = nullptr;
  bool m_bHeldDocumentClose = false;
  bool m_bHeldProgramClose = false;
  DECLARE_MESSAGE_MAP()
};
