// The open dispatcher: every file to open goes to a document template by its extension, or to
// the desktop's "open"; an open path is activated instead of opened again.

#include "app/drawing/DrawingExport.h"
#include "app/drawing/DwgDoc.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "platform/mfc/dialogs/AfxDlgs.h"
#include "platform/shell/WinShell.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdCaseFold.h"

#include <filesystem>
#include <system_error>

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

OdMutex& CLumdexApp::ConversionMutex() {
  static OdMutex mutex;
  return mutex;
}

bool CLumdexApp::ReadConversionSource(LPCTSTR source, CString& error) {
  m_pConvertDb = nullptr;
  try {
    m_pConvertDb = readDrawing(OdString(source), false, false, 0x40, OdString());
  } catch (const OdError& failure) {
    error.Format(IDS_READ_ERROR, CString(source),
                 CString(messageOfCode(failure.code()).wideChars()));
    return false;
  } catch (...) {
    error.Format(IDS_READ_ERROR, CString(source), CString(u"None"));
    return false;
  }
  return !m_pConvertDb.isNull();
}

BOOL CLumdexApp::ConvertDrawingVersion(LPCTSTR source, LPCTSTR target, CString& error) {
  OdMutexAutoLock<OdMutex> lock(ConversionMutex());
  const ConvertingHere converting;
  if (!ReadConversionSource(source, error))
    return FALSE;
  const OdDb::DwgVersion version = m_nCADVer == 0   ? OdDb::DwgVersion(23)
                                   : m_nCADVer == 2 ? OdDb::DwgVersion(27)
                                   : m_nCADVer == 3 ? OdDb::DwgVersion(29)
                                                    : OdDb::DwgVersion(25);
  BOOL result = TRUE;
  try {
    OdStreamBufPtr stream = createFile(OdString(target), 0x40000000, 0x10, 2);
    m_pConvertDb->writeDrawing(stream.get(), OdDb::SaveType(0), version, true, 16);
  } catch (const OdError& failure) {
    error.Format(IDS_READ_ERROR, CString(source),
                 CString(messageOfCode(failure.code()).wideChars()));
    result = FALSE;
  }
  m_pConvertDb = nullptr;
  return result;
}

namespace {

// Runs the writer of the read source and lets the conversion database go; FALSE with the write
// error text when it failed or threw.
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
  error.Format(IDS_WRITE_ERROR, CString(target), cause);
  return FALSE;
}

} // namespace

BOOL CLumdexApp::ConvertDrawingToImage(LPCTSTR source, LPCTSTR target, CString& error) {
  OdMutexAutoLock<OdMutex> lock(ConversionMutex());
  const ConvertingHere converting;
  if (!ReadConversionSource(source, error))
    return FALSE;
  lumdex::app::PictureSettings settings;
  settings.width = m_nImageWidth;
  settings.height = m_nImageHeight;
  settings.background = m_crImageBg;
  settings.type = m_nImageType;
  return writeConversionTarget(m_pConvertDb, target, error, [&] {
    return lumdex::app::WriteDrawingPicture(m_pConvertDb.get(), m_strDisplayDevice, settings,
                                            OdString(target));
  });
}

BOOL CLumdexApp::ConvertDrawingToDwf(LPCTSTR, LPCTSTR, CString& error) {
  // The engine writes no DWF package.
  error.LoadString(IDS_NO_DWF_WRITER);
  return FALSE;
}

BOOL CLumdexApp::ConvertDrawingToPdf(LPCTSTR source, LPCTSTR target, CString& error) {
  OdMutexAutoLock<OdMutex> lock(ConversionMutex());
  const ConvertingHere converting;
  if (!ReadConversionSource(source, error))
    return FALSE;
  lumdex::app::PdfSettings settings;
  settings.paper = m_nPdfPaperType;
  settings.direction = m_nPdfPaperDirect;
  settings.allLayouts = m_nPdfCreateView != 0;
  return writeConversionTarget(m_pConvertDb, target, error, [&] {
    return lumdex::app::WriteDrawingPdf(m_pConvertDb.get(), settings, OdString(target));
  });
}
