#include "app/drawing/DwgDoc.h"

#include "app/drawing/DwgViewer.h"
#include "app/drawing/LayerManagerDlg.h"
#include "app/drawing/PageSetupDlg.h"
#include "app/drawing/RibbonLayerList.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdDbAuditInfo.h"
#include "database/entities/objects/OdDbLayout.h"
#include "modules/dwfimport/OdDwfImport.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/values/OdRxVariant.h"

#include <cstdlib>
#include <exception>
#include <vector>

namespace {

struct SaveFormat {
  const char16_t* filter;
  int version;
};
// The save-as filters in dialog order (index 1 first).
constexpr SaveFormat kSaveFormats[] = {
    {u"AutoCAD 2010 file format (*.dwg)", 29},      {u"AutoCAD 2007-2009 file format (*.dwg)", 27},
    {u"AutoCAD 2004-2006 file format (*.dwg)", 25}, {u"AutoCAD 2000-2002 file format (*.dwg)", 23},
    {u"AutoCAD R14 file format (*.dwg)", 21},
};

// The filter a file version pre-selects; 0 for none.
int filterOfVersion(int version) {
  switch (version) {
  case 29:
    return 1;
  case 27:
    return 2;
  case 24:
  case 25:
    return 3;
  case 23:
    return 4;
  case 21:
    return 5;
  default:
    return 0;
  }
}

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

bool endsWithIgnoringCase(const CString& text, const char16_t* ending) {
  const CString tail(ending);
  if (text.GetLength() < tail.GetLength())
    return false;
  return text.Right(tail.GetLength()).CompareNoCase(tail) == 0;
}

int fileNameStart(const CString& path) {
  return std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/')) + 1;
}

} // namespace

IMPLEMENT_DYNCREATE(CDwgDoc, CDocument)

BEGIN_MESSAGE_MAP(CDwgDoc, CDocument)
ON_COMMAND(ID_BACKGROUND_COLOUR, &CDwgDoc::OnBackgroundColour)
ON_UPDATE_COMMAND_UI(ID_BACKGROUND_COLOUR, &CDwgDoc::OnUpdateNeedsDatabase)
ON_COMMAND(ID_LAYER_MANAGER, &CDwgDoc::OnLayerManager)
ON_UPDATE_COMMAND_UI(ID_LAYER_MANAGER, &CDwgDoc::OnUpdateNeedsDatabase)
ON_COMMAND(ID_FILE_PAGE_SETUP, &CDwgDoc::OnPageSetup)
ON_UPDATE_COMMAND_UI(ID_FILE_PAGE_SETUP, &CDwgDoc::OnUpdateNeedsDatabase)
ON_COMMAND(ID_FILE_SAVE, &CDwgDoc::OnIgnoredCommand)
ON_COMMAND(ID_FILE_CLOSE, &CDwgDoc::OnFileClose)
ON_COMMAND(IDS_OPEN_FILTER, &CDwgDoc::OnIgnoredCommand)
END_MESSAGE_MAP()

CDwgDoc::CDwgDoc() = default;

CDwgDoc::~CDwgDoc() {
  // The ribbon's layer list holds the drawing it listed; it goes with the document.
  CMFCRibbonLayerComboBox::ForgetDatabase(m_database.get());
}

BOOL CDwgDoc::OnNewDocument() {
  CLumdexApp* app = lumdexApp();
  if (!app)
    return FALSE;
  m_database = app->createDatabase(true, 0);
  return CDocument::OnNewDocument();
}

BOOL CDwgDoc::OnOpenDocument(LPCTSTR path) {
  if (!CDocument::OnOpenDocument(path))
    return FALSE;
  return LoadDrawing(path);
}

bool CDwgDoc::IsDwfPath(const CString& path) {
  return endsWithIgnoringCase(path, u".dwf") || endsWithIgnoringCase(path, u".dwfx");
}

CString CDwgDoc::ReleaseName(int version) {
  // Release codes as the engine numbers them (files of early releases share codes).
  switch (version) {
  case 0:
    return u"R1.2/R1.4/R2.0";
  case 5:
    return u"R2.10";
  case 6:
    return u"R2.21";
  case 7:
    return u"R2.22";
  case 8:
    return u"R2.4";
  case 9:
    return u"R2.5";
  case 10:
    return u"R2.6";
  case 11:
  case 12:
    return u"R9";
  case 13:
    return u"R10";
  case 14:
  case 15:
    return u"R11";
  case 16:
    return u"R11/R12";
  case 17:
  case 18:
  case 19:
  case 20:
    return u"R13";
  case 21:
    return u"R14";
  case 22:
  case 23:
    return u"2000";
  case 24:
  case 25:
    return u"2004";
  case 26:
  case 27:
    return u"2007";
  case 28:
  case 29:
    return u"2010";
  case 30:
  case 31:
    return u"2013";
  default:
    return CString();
  }
}

CString CDwgDoc::ReleaseText(int version) {
  const CString name = ReleaseName(version);
  CString text;
  if (!name.IsEmpty())
    text.Format(loaded(IDS_RELEASE), name.GetString());
  return text;
}

CString CDwgDoc::PathWithoutExtension(const CString& path) {
  const int dot = path.ReverseFind(u'.');
  return dot >= fileNameStart(path) ? path.Left(dot) : path;
}

bool CDwgDoc::NeedsRecovery(OdResult code) {
  switch (code) {
  case eDwgFileNeedsRecovery:
  case eCRCDoesNotMatch:
  case eCRCDoesNotMatch_330:
  case eSentinelDoesNotMatch:
  case eObjectImproperlyRead:
  case eBadDwgFileHeader:
  case eDatabaseHeaderHasErrors:
  case eDxfFilePartiallyRead:
  case eDxfFileReadAborted:
  // A DXF file cut short.
  case eUnexpectedEndOfFile:
    return true;
  default:
    return false;
  }
}

CString CDwgDoc::DamagedPart(const OdString& cause) {
  struct Part {
    const char16_t* engine;
    const char16_t* shown;
  };
  // The parts of a file the engine's read errors name, most specific first.
  static constexpr Part kParts[] = {
      {u"AcDb:AcDbObjects", u"对象数据"},   {u"AcDb:Handles", u"对象索引表"},
      {u"AcDb:Header", u"文件头变量"},      {u"AcDb:Classes", u"类定义"},
      {u"AcDb:SummaryInfo", u"摘要信息"},   {u"AcDb:Preview", u"预览图"},
      {u"AcDb:AuxHeader", u"辅助文件头"},   {u"AcDb:Template", u"样板信息"},
      {u"AcDb:AcDsPrototype", u"数据存储"}, {u"AcDb:ObjFreeSpace", u"空闲空间信息"},
      {u"AcDb:AppInfo", u"应用程序信息"},   {u"AcDb:FileDepList", u"依赖文件列表"},
      {u"AcDb:RevHistory", u"修订历史"},    {u"AcDb:Security", u"加密信息"},
      {u"AcDb:VBAProject", u"VBA 项目"},    {u"page map", u"页映射表"},
      {u"section map", u"段映射表"},        {u"file header", u"文件头"},
  };
  const CString text(cause.wideChars());
  for (const Part& part : kParts)
    if (text.Find(part.engine) >= 0) {
      CString shown;
      shown.Format(u"%s（%s）", part.shown, part.engine);
      return shown;
    }
  // Another named section of the file.
  const int section = text.Find(u"section \"");
  if (section >= 0) {
    const int from = section + 9;
    const int to = text.Find(u'"', from);
    if (to > from)
      return text.Mid(from, to - from);
  }
  return CString();
}

CString CDwgDoc::RefusalText(OdResult code, const OdString& cause) {
  const CString detail(cause.wideChars());
  CString message;
  if (code == eInvalidFileVersion || code == eUnsupportedEarlyDwgFileVersion) {
    // The release the file names ("AC1032"), as the engine's text gives it.
    CString named;
    for (int at = detail.Find(u"AC"); at >= 0; at = detail.Find(u"AC", at + 1)) {
      const CString word = detail.Mid(at, 6);
      if (word.GetLength() == 6 && (at == 0 || detail[at - 1] == u' ')) {
        named = word;
        break;
      }
    }
    const int number = named.Left(2) == u"AC" ? std::atoi(named.Mid(2).toNarrow(65001).c_str()) : 0;
    if (code == eUnsupportedEarlyDwgFileVersion) {
      message.Format(loaded(IDS_EARLY_RELEASE), named.IsEmpty() ? u"?" : named.GetString());
    } else if (number > 1027) {
      // The releases after the newest one read, by the names users know.
      const CString known = number == 1032 ? CString(u"2018") : CString(u"2018 以后");
      message.Format(loaded(IDS_NEWER_RELEASE), known.GetString(), named.GetString());
    } else {
      message.Format(loaded(IDS_UNKNOWN_RELEASE), named.IsEmpty() ? u"?" : named.GetString());
    }
  } else if (NeedsRecovery(code)) {
    message = DamageText(cause) + loaded(IDS_NOT_OPENED);
  } else {
    message = loaded(IDS_OPEN_FAILED);
  }
  // The engine's own words follow as the detail.
  if (!detail.IsEmpty())
    message += u"\n" + detail;
  return message;
}

CString CDwgDoc::DamageText(const OdString& cause) {
  const CString part = DamagedPart(cause);
  if (part.IsEmpty())
    return loaded(IDS_DAMAGED);
  CString text;
  text.Format(loaded(IDS_DAMAGED_AT), part.GetString());
  return text;
}

namespace {

// The recover's findings, a line each.
class RecoverReport : public OdDbAuditInfo {
public:
  using OdDbAuditInfo::printError;
  void printError(const OdString& name, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override {
    OdString line = name;
    for (const OdString* part : {&value, &validation, &defaultValue})
      if (!part->isEmpty())
        line += (line.isEmpty() ? OdString() : OdString(u" | ")) + *part;
    lines.push_back(CString(line.wideChars()));
  }
  void printInfo(const OdString& text) override { lines.push_back(CString(text.wideChars())); }
  std::vector<CString> lines;
};

} // namespace

OdSmartPtr<OdDbDatabase> CDwgDoc::ReadOrRecover(const CString& file) {
  CLumdexApp* app = lumdexApp();
  const OdString path(file.GetString());
  try {
    return app->readDrawing(path, true, false, 0x40, OdString());
  } catch (const OdError& failure) {
    if (!NeedsRecovery(failure.code()))
      throw;
    // The user is asked first: nothing is recovered without a yes.
    const CString damage = DamageText(failure.description());
    if (AfxMessageBox(damage + u"\n" + loaded(IDS_ASK_RECOVER), MB_YESNO | MB_ICONQUESTION) !=
        IDYES) {
      AfxMessageBox(RefusalText(failure.code(), failure.description()), MB_OK);
      return OdSmartPtr<OdDbDatabase>();
    }
    CString start;
    start.Format(loaded(IDS_RECOVER_START), file.GetString());
    app->WriteOutputLine(start);
    RecoverReport report;
    OdSmartPtr<OdDbDatabase> database;
    try {
      const OdStreamBufPtr stream =
          app->createFile(path, OdFile::kRead, 0x40, OdFile::kOpenExisting);
      database = app->recoverDrawingStream(stream.get(), &report);
    } catch (const OdError& lost) {
      for (const CString& line : report.lines)
        app->WriteOutputLine(RecoverLine(line));
      CString message = damage + loaded(IDS_RECOVER_FAILED);
      if (!lost.description().isEmpty())
        message += u"\n" + CString(lost.description().wideChars());
      AfxMessageBox(message, MB_OK);
      return OdSmartPtr<OdDbDatabase>();
    }
    for (const CString& line : report.lines)
      app->WriteOutputLine(RecoverLine(line));
    CString summary;
    summary.Format(loaded(IDS_RECOVER_SUMMARY), int(report.errorsFound()),
                   int(report.errorsFixed()));
    app->WriteOutputLine(summary);
    m_bRecovered = true;
    return database;
  }
}

CString CDwgDoc::RecoverLine(const CString& finding) {
  CString line;
  line.Format(loaded(IDS_RECOVER_LINE), finding.GetString());
  return line;
}

BOOL CDwgDoc::LoadDrawing(LPCTSTR path) {
  CLumdexApp* app = lumdexApp();
  if (!app)
    return FALSE;
  const CString file(path ? path : u"");
  m_bRecovered = false;
  m_strOpenNote.Empty();
  // The warnings of this read are this drawing's.
  app->FlushWarnings();
  app->ForgetWarnings();
  try {
    m_database = nullptr;
    if (IsDwfPath(file)) {
      if (!ImportDwf(file))
        return FALSE;
    } else {
      m_database = ReadOrRecover(file);
    }
    if (m_database.isNull())
      return FALSE;
    const CString release = ReleaseText(m_database->originalFileVersion());
    if (CMainFrame* frame = app->mainFrame()) {
      if (frame->m_wndOutput.m_hWnd)
        app->WriteOutputLine(release);
      // What the read lost, a line each; the status says so.
      NoteWarnings(app->FlushWarnings());
      frame->SetStatusText(m_strOpenNote);
    }
  } catch (const OdError& failure) {
    m_database = nullptr;
    app->FlushWarnings();
    AfxMessageBox(RefusalText(failure.code(), failure.description()), MB_OK);
    return FALSE;
  }
  return TRUE;
}

void CDwgDoc::NoteWarnings(int count) {
  if (m_bRecovered)
    m_strOpenNote = loaded(IDS_RECOVERED_STATUS);
  else if (count > 0 && m_strOpenNote.IsEmpty())
    m_strOpenNote.Format(loaded(IDS_OPENED_WITH_WARNINGS), count);
}

BOOL CDwgDoc::ImportDwf(LPCTSTR path) {
  CLumdexApp* app = lumdexApp();
  // Without the module (it may not be linked) or an importer, the package cannot be imported.
  OdRxModulePtr module = odrxGetDynamicLinker()->loadApp(OdDwfImportModule::kModuleName, true);
  auto* importModule = dynamic_cast<OdDwfImportModule*>(module.get());
  OdDwfImportPtr importer = importModule ? importModule->create() : OdDwfImportPtr();
  OdRxDictionaryPtr properties = importer.isNull() ? OdRxDictionaryPtr() : importer->properties();
  if (properties.isNull()) {
    AfxMessageBox(loaded(IDS_DWF_NO_IMPORTER), MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  m_database = app->createDatabase(true, 0);
  // The package brings its own sheets: only "Model" stays (named first, then erased, so the walk
  // never steps over an entry erased under it).
  OdSmartPtr<OdDbDictionary> layouts = OdDbDictionary::cast(
      m_database->getLayoutDictionaryId(true).openObjectOrThrow(OdDb::kForRead));
  std::vector<OdDbObjectId> erased;
  for (OdDbDictionaryIteratorPtr it = layouts->newEntryIterator(OdDbDictionary::kDictSorted);
       !it->atEnd(); it->advance())
    if (it->entryName() != OdString(u"Model"))
      erased.push_back(it->entryId());
  for (const OdDbObjectId& id : erased)
    id.openObjectOrThrow(OdDb::kForWrite)->erase();
  properties->putByKey(u"Database", m_database.get());
  OdRxVariantPtr dwfPath = OdRxVariant::createValue();
  dwfPath->setString(OdString(path));
  properties->putByKey(u"DwfPath", dwfPath.get());
  // A damaged package may stop the import with an engine error or an exception of the DWF
  // reader (a std::exception): either is an import error, never the end of the program.
  OdInt32 result = OdDwfImport::fail;
  try {
    result = importer->import();
  } catch (const OdError&) {
    result = OdDwfImport::fail;
  } catch (const std::exception&) {
    result = OdDwfImport::fail;
  }
  if (result != OdDwfImport::success) {
    m_database = nullptr;
    // The import's own words on what it could not read go to the command window.
    app->FlushWarnings();
    const UINT why = result == OdDwfImport::bad_password  ? IDS_DWF_PASSWORD
                     : result == OdDwfImport::bad_input   ? IDS_DWF_NOT_READABLE
                     : result == OdDwfImport::encrypted   ? IDS_DWF_ENCRYPTED
                     : result == OdDwfImport::no_database ? IDS_DWF_NO_IMPORTER
                                                          : IDS_DWF_IMPORT_FAILED;
    AfxMessageBox(loaded(why), MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // The value is kept while it is read: the dictionary hands out a new object.
  const OdRxObjectPtr backgroundValue = properties->getByKey(u"Background");
  if (auto* background = dynamic_cast<OdRxVariant*>(backgroundValue.get()))
    app->m_crBackground = COLORREF(background->getInt32Value());
  return TRUE;
}

BOOL CDwgDoc::ChooseSaveFormat(UINT titleId, CString& path, CDocument*) {
  const int fileVersion = m_database.isNull() ? 31 : int(m_database->originalFileVersion());
  const bool dxf = endsWithIgnoringCase(path, u"dxf");
  CString filter;
  for (const SaveFormat& format : kSaveFormats)
    filter += CString(format.filter) + u"|*.dwg|";
  filter += u"|";
  CLumdexApp* app = lumdexApp();
  CFileDialog dialog(FALSE, nullptr, PathWithoutExtension(path),
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_PATHMUSTEXIST,
                     filter, app ? app->m_pMainWnd : nullptr);
  CString title;
  if (title.LoadString(titleId))
    dialog.m_ofn.lpstrTitle = title;
  const int preselected = dxf ? 0 : filterOfVersion(fileVersion);
  dialog.m_ofn.nFilterIndex = preselected ? preselected : 1;
  const BOOL ok = dialog.DoModal() == IDOK;
  CString chosen = dialog.GetPathName();
  if (ok && !chosen.IsEmpty()) {
    if (chosen.ReverseFind(u'.') < fileNameStart(chosen))
      chosen += u".dwg";
    path = chosen;
  }
  m_saveType = 0;
  const DWORD index = dialog.m_ofn.nFilterIndex;
  m_saveVersion = index >= 1 && index <= 5 ? kSaveFormats[index - 1].version : fileVersion;
  return ok;
}

BOOL CDwgDoc::DoSave(LPCTSTR path, BOOL replace) {
  if (m_database.isNull())
    return FALSE;
  m_saveVersion = m_database->originalFileVersion();
  CString target(path ? path : u"");
  if (target.IsEmpty()) {
    target = GetPathName();
    if (target.IsEmpty() && replace) {
      target = GetTitle();
      const int cut = target.FindOneOf(u" #%;/\\");
      if (cut >= 0)
        target = target.Left(cut);
      CString extension;
      if (CDocTemplate* docTemplate = GetDocTemplate();
          docTemplate && docTemplate->GetDocString(extension, CDocTemplate::filterExt))
        target += extension;
    }
    if (!ChooseSaveFormat(replace ? AFX_IDS_SAVEFILE : UINT(61444), target, this))
      return FALSE;
  }
  CWaitCursor wait;
  const BOOL saved = OnSaveDocument(target);
  if (saved && replace)
    SetPathName(target);
  return saved;
}

BOOL CDwgDoc::OnSaveDocument(LPCTSTR path) {
  CLumdexApp* app = lumdexApp();
  if (!app || m_database.isNull())
    return FALSE;
  try {
    OdStreamBufPtr stream = app->createFile(OdString(path), 0x40000000, 0x10, 2);
    m_database->writeDrawing(stream.get(), OdDb::SaveType(m_saveType),
                             OdDb::DwgVersion(m_saveVersion), true, 16);
  } catch (const OdError& failure) {
    CString text;
    text.Format(IDS_READ_ERROR, CString(path),
                CString(app->messageOfCode(failure.code()).wideChars()));
    app->WriteOutputLine(text);
    return FALSE;
  }
  if (CMainFrame* frame = app->mainFrame()) {
    frame->SetStatusText(u"");
    frame->ShowProgress(FALSE);
  }
  SetModifiedFlag(FALSE);
  UpdateAllViews(nullptr);
  return TRUE;
}

void CDwgDoc::OnBackgroundColour() {
  CLumdexApp* app = lumdexApp();
  if (!app || m_database.isNull())
    return;
  const bool model = m_bModelBackground == 1;
  CMFCColorDialog dialog(model ? app->m_crBackground : app->m_crPaperBackground, 0,
                         app->m_pMainWnd);
  if (dialog.DoModal() != IDOK)
    return;
  const COLORREF colour = dialog.GetColor();
  (model ? app->m_crBackground : app->m_crPaperBackground) = colour;
  app->WriteProfileInt(u"Format", model ? u"Background colour" : u"Background Paper Colour",
                       int(colour));
  for (POSITION position = GetFirstViewPosition(); position;)
    if (auto* view = dynamic_cast<CDwgViewer*>(GetNextView(position)))
      view->ApplyBackground();
}

void CDwgDoc::OnUpdateNeedsDatabase(CCmdUI* cmdUI) {
  cmdUI->Enable(!m_database.isNull());
}

CDwgDoc::CommandScope::CommandScope(CDwgDoc* document) : m_pDocument(document) {
  ++m_pDocument->m_nCommands;
}

CDwgDoc::CommandScope::~CommandScope() {
  CDwgDoc& document = *m_pDocument;
  if (--document.m_nCommands > 0)
    return;
  if (document.m_bHeldProgramClose) {
    if (CWnd* main = AfxGetMainWnd())
      main->PostMessage(WM_CLOSE);
  } else if (document.m_hHeldFrame && ::IsWindow(document.m_hHeldFrame)) {
    ::PostMessageW(document.m_hHeldFrame, WM_CLOSE, 0, 0);
  } else if (document.m_bHeldDocumentClose) {
    POSITION position = document.GetFirstViewPosition();
    if (CView* view = position ? document.GetNextView(position) : nullptr)
      if (CFrameWnd* frame = view->GetParentFrame())
        frame->PostMessage(WM_COMMAND, ID_FILE_CLOSE);
  }
  document.m_hHeldFrame = nullptr;
  document.m_bHeldDocumentClose = document.m_bHeldProgramClose = false;
}

BOOL CDwgDoc::CanCloseFrame(CFrameWnd* frame) {
  if (m_nCommands == 0)
    return CDocument::CanCloseFrame(frame);
  m_hHeldFrame = frame ? frame->m_hWnd : nullptr;
  return FALSE;
}

BOOL CDwgDoc::SaveModified() {
  // Frames and the document's own close come through CanCloseFrame and OnFileClose: here the
  // program is closing.
  if (m_nCommands == 0)
    return CDocument::SaveModified();
  m_bHeldProgramClose = true;
  return FALSE;
}

void CDwgDoc::OnFileClose() {
  if (m_nCommands > 0) {
    m_bHeldDocumentClose = true;
    return;
  }
  CDocument::OnFileClose();
}

INT_PTR CDwgDoc::RunPageSetup(int& printAction) {
  if (m_database.isNull())
    return IDCANCEL;
  CommandScope scope(this);
  m_database->startTransaction();
  INT_PTR result = IDCANCEL;
  try {
    const OdDbLayoutPtr layout =
        OdDbLayout::castChecked(m_database->getActiveLayoutId().openObjectOrThrow(OdDb::kForWrite));
    CPageSetupDlg dialog(layout.get());
    dialog.m_nPrintAction = printAction;
    dialog.m_editedStyleTables = m_editedStyleTables;
    result = dialog.DoModal();
    printAction = dialog.m_nPrintAction;
    if (result == IDOK)
      m_editedStyleTables = dialog.m_editedStyleTables;
  } catch (const OdError&) {
    result = IDCANCEL;
  }
  if (result == IDOK)
    m_database->endTransaction();
  else
    m_database->abortTransaction();
  return result;
}

void CDwgDoc::OnPageSetup() {
  int action = 0;
  RunPageSetup(action);
}

void CDwgDoc::OnLayerManager() {
  if (m_database.isNull())
    return;
  CLayerManagerDlg dialog(m_database.get(), AfxGetMainWnd());
  if (dialog.DoModal() == IDOK)
    UpdateAllViews(nullptr);
}
