// The open dispatcher: every file to open goes to a document template by its extension, or to
// the desktop's "open"; an open path is activated instead of opened again.

#include "app/drawing/DrawingExport.h"
#include "app/drawing/DwgDoc.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdDbAuditInfo.h"
#include "platform/mfc/dialogs/AfxDlgs.h"
#include "platform/shell/WinShell.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCaseFold.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The text from the last "." of the whole path, lower-cased (the whole path when it has none).
CString lowerExtension(const CString& path) {
  const int dot = path.ReverseFind(u'.');
  CString extension = dot < 0 ? path : path.Mid(dot);
  for (int i = 0; i < extension.GetLength(); ++i)
    extension.SetAt(i, odrxToLower(extension[i]));
  return extension;
}

// One spelling for one file: the canonical path where it can be found, else the text.
std::filesystem::path canonicalOf(const CString& path) {
  std::error_code error;
  std::filesystem::path text(path.toNarrow(65001));
  // Paths joined with "\" (the browser's folder + "\" + name) name the same file as with "/".
  if (!std::filesystem::exists(text, error)) {
    CString slashed = path;
    slashed.Replace(u'\\', u'/');
    text = slashed.toNarrow(65001);
  }
  std::filesystem::path canonical = std::filesystem::weakly_canonical(text, error);
  return error ? text : canonical;
}

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Marks the thread as converting while it lives.
struct ConvertingHere {
  ConvertingHere() { ++CLumdexApp::s_nConversionsHere; }
  ~ConvertingHere() { --CLumdexApp::s_nConversionsHere; }
  ConvertingHere(const ConvertingHere&) = delete;
  ConvertingHere& operator=(const ConvertingHere&) = delete;
};

} // namespace

int CMainFrame::ClassifyFileType(const CString& path) {
  const CString extension = lowerExtension(path);
  if (loaded(IDS_DRAWING_EXTENSIONS).Find(extension) >= 0)
    return 0;
  if (loaded(IDS_IMAGE_EXTENSIONS).Find(extension) >= 0)
    return 1;
  if (extension == u".psd")
    return 2;
  if (extension == u".pdf")
    return 3;
  return -1;
}

CDocument* CLumdexApp::OpenFileByType(LPCTSTR path) {
  if (CDwgDoc::Opening()) {
    m_heldOpens.emplace_back(path);
    CString line;
    line.Format(IDS_OPEN_HELD, CString(path));
    WriteOutputLine(line);
    return nullptr;
  }
  if (mainFrame()) {
    // What the drawings open until now said comes before the next one's line.
    FlushWarnings();
    CString line;
    line.Format(IDS_OPEN_FILE, CString(path));
    WriteOutputLine(line);
  }
  switch (CMainFrame::ClassifyFileType(path)) {
  case 0:
    return OpenDrawingFile(path);
  case 1:
    return OpenImageFile(path);
  case 2:
    return OpenPsdFile(path);
  case 3:
    return OpenPdfFile(path);
  default:
    ShellExecuteW(nullptr, u"open", path, u"", u"", SW_SHOW);
    return nullptr;
  }
}

void CLumdexApp::OpenHeldFilesSoon() {
  if (!m_heldOpens.empty())
    if (CMainFrame* frame = mainFrame())
      frame->PostMessage(ID_WM_OPEN_HELD);
}

void CLumdexApp::OpenHeldFiles() {
  // One at a time: a file that opens long holds the ones after it again.
  while (!m_heldOpens.empty() && !CDwgDoc::Opening()) {
    const CString path = m_heldOpens.front();
    m_heldOpens.erase(m_heldOpens.begin());
    OpenFileByType(path);
  }
}

BOOL CLumdexApp::ActivateOpenDocument(CDocTemplate* docTemplate, LPCTSTR path) {
  if (!docTemplate)
    return FALSE;
  const std::filesystem::path wanted = canonicalOf(path);
  POSITION position = docTemplate->GetFirstDocPosition();
  while (position) {
    CDocument* document = docTemplate->GetNextDoc(position);
    if (!document || document->GetPathName().IsEmpty() ||
        canonicalOf(document->GetPathName()) != wanted)
      continue;
    POSITION views = document->GetFirstViewPosition();
    CView* view = views ? document->GetNextView(views) : nullptr;
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    if (!frame)
      continue;
    frame->ActivateFrame(-1);
    return TRUE;
  }
  return FALSE;
}

namespace {

CDocument* openWith(CLumdexApp& app, CMultiDocTemplate* docTemplate, LPCTSTR path) {
  if (!docTemplate || app.ActivateOpenDocument(docTemplate, path))
    return nullptr;
  return docTemplate->OpenDocumentFile(path, TRUE);
}

} // namespace

CDocument* CLumdexApp::OpenDrawingFile(LPCTSTR path) {
  return openWith(*this, m_pDrawingTemplate, path);
}

CDocument* CLumdexApp::OpenImageFile(LPCTSTR path) {
  return openWith(*this, m_pImageTemplate, path);
}

CDocument* CLumdexApp::OpenPsdFile(LPCTSTR path) {
  return openWith(*this, m_pPsdTemplate, path);
}

CDocument* CLumdexApp::OpenPdfFile(LPCTSTR path) {
  return openWith(*this, m_pPdfTemplate, path);
}

void CLumdexApp::OnFileNew() {
  if (m_bBrowserOpened)
    return;
  WriteOutputLine(loaded(IDS_CREATE_BROWSER));
  m_bBrowserOpened = 1;
  if (m_pBrowserTemplate)
    m_pBrowserTemplate->OpenDocumentFile(nullptr, TRUE);
  if (CMainFrame* frame = mainFrame())
    frame->ShowLocalResources();
}

void CLumdexApp::OnFileOpen() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     loaded(IDS_OPEN_FILTER), m_pMainWnd, 0, TRUE);
  const CString title = loaded(IDS_OPEN_TITLE);
  dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() == IDOK)
    OpenFileByType(dialog.GetPathName());
}

BOOL CLumdexApp::StartConversion(int kind) {
  WriteOutputLine(loaded(IDS_CREATE_CONVERT));
  m_nConvertType = kind;
  if (m_pConvertTemplate)
    m_pConvertTemplate->OpenDocumentFile(nullptr, TRUE);
  return TRUE;
}

namespace {

// The file name of a path (after its last "/" or "\").
CString fileNameOf(LPCTSTR path) {
  const CString text(path ? path : u"");
  const int slash = std::max(text.ReverseFind(u'/'), text.ReverseFind(u'\\'));
  return text.Mid(slash + 1);
}

// The row's reason for a source that cannot be read: the window's Chinese words (the release, the
// damaged part), the engine's own only where no Chinese words name the cause.
CString readRefusal(LPCTSTR source, const OdError& failure) {
  const CString text = CDwgDoc::RefusalText(failure);
  const int line = text.Find(u'\n');
  const OdResult code = failure.code();
  const bool named = code == eInvalidFileVersion || code == eUnsupportedEarlyDwgFileVersion ||
                     CDwgDoc::NeedsRecovery(code);
  CString reason = line < 0 ? text : text.Left(line);
  if (!named && line >= 0)
    reason += u"（" + text.Mid(line + 1) + u"）";
  CString error;
  error.Format(IDS_READ_ERROR, fileNameOf(source).GetString(), reason.GetString());
  return error;
}

// The recover's findings counted as the window counts them: the recover's own errors too.
class ConversionRecoverReport : public OdDbAuditInfo {
public:
  void printInfo(const OdString& text) override {
    if (const int errors = CDwgDoc::RecoverErrorsOf(CString(text.wideChars())); errors >= 0)
      recoverErrors += errors;
  }
  int recoverErrors = 0;
};

} // namespace

bool CLumdexApp::ReadConversionSource(LPCTSTR source, OdSmartPtr<OdDbDatabase>& database,
                                      CString& error, ConversionRun* run) {
  database = nullptr;
  const OdString path(source);
  // A file that is no drawing: nothing to read or recover.
  if (!CDwgDoc::HasDrawingSignature(CString(source))) {
    error.Format(IDS_READ_ERROR, fileNameOf(source).GetString(),
                 loaded(IDS_NOT_A_DRAWING).GetString());
    return false;
  }
  try {
    database = readDrawing(path, false, false, 0x40, OdString());
  } catch (const OdError& failure) {
    if (!run || !CDwgDoc::NeedsRecovery(failure.code())) {
      error = readRefusal(source, failure);
      return false;
    }
    if (!run->recover) {
      run->needsRecovery = true;
      error = readRefusal(source, failure);
      return false;
    }
    // The damaged source recovered, as the window recovers it.
    ConversionRecoverReport report;
    try {
      const OdStreamBufPtr stream = createFile(path, OdFile::kRead, 0x40, OdFile::kOpenExisting);
      database = recoverDrawingStream(stream.get(), &report);
    } catch (const OdError&) {
      const CString reason = CDwgDoc::DamageText(failure) + loaded(IDS_RECOVER_FAILED);
      error.Format(IDS_READ_ERROR, fileNameOf(source).GetString(), reason.GetString());
      return false;
    }
    // A recover that kept no entity has nothing to convert.
    if (CDwgDoc::KeptNothing(database.get())) {
      database = nullptr;
      error.Format(IDS_READ_ERROR, fileNameOf(source).GetString(),
                   loaded(IDS_RECOVERED_NOTHING_TO_CONVERT).GetString());
      return false;
    }
    run->recovered = true;
    run->errorsFound = report.recoverErrors + int(report.errorsFound());
    run->errorsFixed = int(report.errorsFixed());
  } catch (...) {
    error.Format(IDS_READ_ERROR, fileNameOf(source).GetString(),
                 loaded(IDS_OPEN_FAILED).GetString());
    return false;
  }
  return !database.isNull();
}

namespace {

// Runs the writer of the read source and lets the source go; FALSE with the write error text
// (the target's file name and the engine's reason) when it failed or threw.
template <class Write>
BOOL writeConversionTarget(OdDbDatabasePtr& database, LPCTSTR target, CString& error, Write write) {
  CString cause;
  try {
    if (!write())
      cause = CString(OdError(eFileWriteError).description().wideChars());
  } catch (const OdError& failure) {
    cause = CString(failure.description().wideChars());
  }
  database = nullptr;
  if (cause.IsEmpty())
    return TRUE;
  // The engine's words name the file as the row does, by its name.
  cause.Replace(CString(target), fileNameOf(target));
  error.Format(IDS_WRITE_ERROR, fileNameOf(target).GetString(), cause.GetString());
  return FALSE;
}

} // namespace

BOOL CLumdexApp::ConvertDrawingVersion(LPCTSTR source, LPCTSTR target, CString& error,
                                       ConversionRun* run) {
  const ConvertingHere converting;
  OdDbDatabasePtr database;
  if (!ReadConversionSource(source, database, error, run))
    return FALSE;
  const OdDb::DwgVersion version = m_nCADVer == 0   ? OdDb::DwgVersion(23)
                                   : m_nCADVer == 2 ? OdDb::DwgVersion(27)
                                   : m_nCADVer == 3 ? OdDb::DwgVersion(29)
                                                    : OdDb::DwgVersion(25);
  return writeConversionTarget(database, target, error, [&] {
    OdStreamBufPtr stream = createFile(OdString(target), 0x40000000, 0x10, 2);
    database->writeDrawing(stream.get(), OdDb::SaveType(0), version, true, 16);
    return true;
  });
}

BOOL CLumdexApp::ConvertDrawingToImage(LPCTSTR source, LPCTSTR target, CString& error,
                                       ConversionRun* run) {
  const ConvertingHere converting;
  OdDbDatabasePtr database;
  if (!ReadConversionSource(source, database, error, run))
    return FALSE;
  lumdex::app::PictureSettings settings;
  settings.width = m_nImageWidth;
  settings.height = m_nImageHeight;
  settings.background = m_crImageBg;
  settings.type = m_nImageType;
  return writeConversionTarget(database, target, error, [&] {
    return lumdex::app::WriteDrawingPicture(database.get(), m_strDisplayDevice, settings,
                                            OdString(target));
  });
}

BOOL CLumdexApp::ConvertDrawingToDwf(LPCTSTR, LPCTSTR, CString& error, ConversionRun*) {
  // The engine writes no DWF package.
  error.LoadString(IDS_NO_DWF_WRITER);
  return FALSE;
}

BOOL CLumdexApp::ConvertDrawingToPdf(LPCTSTR source, LPCTSTR target, CString& error,
                                     ConversionRun* run) {
  const ConvertingHere converting;
  OdDbDatabasePtr database;
  if (!ReadConversionSource(source, database, error, run))
    return FALSE;
  lumdex::app::PdfSettings settings;
  settings.paper = m_nPdfPaperType;
  settings.direction = m_nPdfPaperDirect;
  settings.allLayouts = m_nPdfCreateView != 0;
  // Layouts that draw nothing are left out; the row names them.
  std::vector<OdString> leftOut;
  if (!lumdex::app::PdfLayoutsToPrint(database.get(), settings.allLayouts, &leftOut).empty()) {
    const BOOL written = writeConversionTarget(database, target, error, [&] {
      return lumdex::app::WriteDrawingPdf(database.get(), settings, OdString(target));
    });
    if (written && run && !leftOut.empty()) {
      CString names;
      for (const OdString& name : leftOut)
        names += (names.IsEmpty() ? CString() : CString(u"、")) + CString(name.wideChars());
      run->note.Format(IDS_EMPTY_LAYOUTS_LEFT_OUT, int(leftOut.size()), names.GetString());
    }
    return written;
  }
  // Nothing of the drawing would show on a page: no file.
  error.LoadString(IDS_NOTHING_TO_PRINT);
  if (run)
    run->nothingToWrite = true;
  return FALSE;
}
