#pragma once
// The drawing document: it owns the database its views show, reads DWG and DXF files through the
// host services and DWF packages through the DWF import module, repairs missing style fonts,
// reports the file's release and saves the drawing as DWG of a chosen release.

#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"
#include "runtime/objects/SmartPtr.h"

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
  // Reads the file; any engine error shows message 397, a failed DWF import its own message, and
  // gives FALSE.
  BOOL LoadDrawing(LPCTSTR path);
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

  // The output line naming a file version ("" from version 30 on).
  static CString ReleaseText(int version);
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
  // The running commands and the close requests held meanwhile.
  int m_nCommands = 0;
  HWND m_hHeldFrame = nullptr;
  bool m_bHeldDocumentClose = false;
  bool m_bHeldProgramClose = false;
  // Missing font files of the text styles become "txt.shx" and "hztxt.shx".
  void RepairStyleFonts();
  DECLARE_MESSAGE_MAP()
};
