/*
 * Reads, imports, recovers and saves the drawing behind one document, tells the user what a read
 * lost, and holds closes back while a command runs. LoadDrawing is the hub: it clears the state of
 * an earlier load, enters an OpeningScope and gets a database from ImportDwf or ReadOrRecover,
 * which do the slow part on a worker through RunRead. The read's report and warnings then become
 * the status note, the summary and the report lines. A cancel runs the other way: CancelOpen sets
 * a flag and stops the current read, RunRead returns false and the load ends with FALSE. Closes
 * that arrive during a CommandScope are noted, refused and posted again when the outermost scope
 * ends.
 */
#include "app/drawing/DwgDoc.h"

#include "app/drawing/DrawingRead.h"
#include "app/drawing/DwgViewer.h"
#include "app/drawing/LayerManagerDlg.h"
#include "app/drawing/OpenReportDlg.h"
#include "app/drawing/PageSetupDlg.h"
#include "app/drawing/RibbonLayerList.h"
#include "app/plotstyle/PsTbEditFormViewPage.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbReadReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbAuditInfo.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/objects/OdDbLayout.h"
#include "modules/dwfimport/OdDwfImport.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/values/OdRxVariant.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// One row of the save dialog: the text shown for it and the file version that a save through that
// row writes.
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
  // The results are 1-based positions in kSaveFormats, so a change to that table's order must be
  // made here too. Version 24 shares a row with 25; versions without a row, such as 31, give 0 and
  // ChooseSaveFormat falls back to the first filter.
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

// Lets a string resource be used inside an expression, as the Format calls in this document do.
CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// The ending is compared as plain characters, so a dot counts only when the caller passes one:
// IsDwfPath gives ".dwf", ChooseSaveFormat gives "dxf".
bool endsWithIgnoringCase(const CString& text, const char16_t* ending) {
  const CString tail(ending);
  if (text.GetLength() < tail.GetLength())
    return false;
  return text.Right(tail.GetLength()).CompareNoCase(tail) == 0;
}

// Either kind of slash ends the folder part. ReverseFind gives -1 for a slash that is not there,
// so a bare file name starts at 0; in "C:\a\b.dwg" the last backslash is at 4 and the name starts
// at 5.
int fileNameStart(const CString& path) {
  return std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/')) + 1;
}

} // namespace

// In the map below, ID_FILE_SAVE goes to OnIgnoredCommand and so does not reach the base class's
// save handler, and ID_FILE_CLOSE goes through this class's OnFileClose, which can hold a close
// back.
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

// The missing-file test comes first, so that the user gets that one message and neither the base
// class nor a read is started for a path that does not exist.
BOOL CDwgDoc::OnOpenDocument(LPCTSTR path) {
  if (ReportMissingFile(path ? path : u""))
    return FALSE;
  if (!CDocument::OnOpenDocument(path))
    return FALSE;
  return LoadDrawing(path);
}

// Only the extension decides here; the content is not looked at. LoadDrawing uses the answer to
// choose between the import and the drawing readers.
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

// A version that ReleaseName does not know gives an empty text instead of a sentence with a gap
// where the name belongs.
CString CDwgDoc::ReleaseText(int version) {
  const CString name = ReleaseName(version);
  CString text;
  if (!name.IsEmpty())
    text.Format(loaded(IDS_RELEASE), name.GetString());
  return text;
}

// The last dot counts only when it lies in the file name. For "C:\a.b\plan" the dot is at 4 and
// the name starts at 7, so the path comes back whole; a path without a dot gives -1 and is also
// left as it is.
CString CDwgDoc::PathWithoutExtension(const CString& path) {
  const int dot = path.ReverseFind(u'.');
  return dot >= fileNameStart(path) ? path.Left(dot) : path;
}

// The list names the exceptions: a code that is not in it counts as damage, so ReadOrRecover
// offers a recover for it and RefusalText uses the damage wording. A new error code that has
// nothing to do with damage must be added here.
bool CDwgDoc::NeedsRecovery(OdResult code) {
  switch (code) {
  // A release the readers do not read.
  case eInvalidFileVersion:
  case eUnsupportedEarlyDwgFileVersion:
  case eUnknownDXFFileVersion:
  case eObsoleteFileFormat:
  // An encrypted drawing.
  case eDwgFileIsEncrypted:
  case eThePasswordIsIncorrect:
  case eTheCryptographyServiceProviderUsedToProtectT:
  // A file that cannot be reached.
  case eFileNotFound:
  case eFileNotFound_348:
  case eCantOpenFile:
  case eFileAccessError:
  case eFileAccessDenied:
  case eFileSharingViolation:
  case eSharingViolation:
  case eDwgFileShareReadAccess:
  case eDwgFileShareWriteAccess:
  case eFileOpenFailed:
  case eInvalidAccessType:
  // The read was stopped or ran out of memory: the file is not known to be damaged.
  case eUserBreak:
  case eFileOpenCancelled:
  case eOutOfMemory:
  case eOk:
    return false;
  default:
    return true;
  }
}

// Judges by the first `count` bytes alone. The bytes need no terminator, because every look at
// `head` is preceded by a test against `count`.
bool CDwgDoc::HasDrawingSignature(const OdUInt8* head, std::size_t count) {
  const auto starts = [&](const char* text) {
    // strlen leaves the terminator out, so just the visible characters have to match.
    const std::size_t length = std::strlen(text);
    return count >= length && std::memcmp(head, text, length) == 0;
  };
  // A DWG file of any release the readers know, and a binary DXF file.
  if (starts("AC") || starts("AutoCAD Binary DXF"))
    return true;
  // A DXF file: its first line a group code (blanks and a byte-order mark before it).
  std::size_t at = starts("\xEF\xBB\xBF") ? 3 : 0;
  while (at < count &&
         (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
    ++at;
  // Group codes may be negative, so one sign is let through; the digit test that follows still
  // asks for a number after it.
  if (at < count && head[at] == '-')
    ++at;
  const std::size_t digits = at;
  while (at < count && head[at] >= '0' && head[at] <= '9')
    ++at;
  // One to six digits make a group code. For "  0" and a line end, `digits` is 2 and `at` is 3,
  // which passes; a line that starts with seven digits is refused.
  if (at == digits || at - digits > 6)
    return false;
  while (at < count && (head[at] == ' ' || head[at] == '\t'))
    ++at;
  // The code must stand alone on its line and the line end must lie within the bytes given. "12
  // apples" stops at the 'a' and fails, and so does a head that ends right after its digits.
  return at < count && (head[at] == '\r' || head[at] == '\n');
}

// False means the file was read and looks like no drawing. Where the content cannot be looked at,
// the answer is true, so that the real read goes ahead and reports its own error.
bool CDwgDoc::HasDrawingSignature(const CString& path) {
  CLumdexApp* app = lumdexApp();
  if (!app)
    return true;
  OdUInt8 head[64] = {};
  std::size_t count = 0;
  try {
    const OdStreamBufPtr file = app->createFile(OdString(path.GetString()), OdFile::kRead,
                                                OdFile::kDenyNo, OdFile::kOpenExisting);
    // The smaller value is taken in 64 bits before it is narrowed, so a huge length cannot wrap
    // round. An empty file leaves the count at 0 and is then refused as no drawing.
    count = std::size_t(std::min<OdUInt64>(file->length(), sizeof head));
    if (count > 0)
      file->getBytes(head, OdUInt32(count));
  } catch (const OdError&) {
    // A file that cannot be read: the read says why.
    return true;
  }
  return HasDrawingSignature(head, count);
}

// True means that the file does not exist and the user has been told, so callers just stop. Other
// failures, such as denied access, give false and are left for the read to explain.
bool CDwgDoc::ReportMissingFile(const CString& path) {
  if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES)
    return false;
  // Fetched straight after the failed call, since a later system call may replace the thread's
  // last error.
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
    return false;
  CString text;
  text.Format(loaded(IDS_FILE_NOT_FOUND), path.GetString());
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  return true;
}

// Gives the count a recover message holds, or -1 when the line is some other message. The pattern
// comes from the engine's own message formatted with 0, so it follows whatever wording the engine
// uses. If that were "Errors: 0 found", the text before is 8 characters and the text after is 6,
// and "Errors: 12 found" (16 long) leaves Mid(8, 2), which is 12.
int CDwgDoc::RecoverErrorsOf(const CString& line) {
  // The engine's own words for the count, with the count cut out of them.
  CLumdexApp* app = lumdexApp();
  if (!app)
    return -1;
  const CString sample(static_cast<OdDbHostAppServices*>(app)
                           ->formatMessage(eTotalErrorsFoundDuringRecover, 0)
                           .wideChars());
  const int zero = sample.ReverseFind(u'0');
  if (zero < 0)
    return -1;
  const CString before = sample.Left(zero);
  const CString after = sample.Mid(zero + 1);
  // The length must be strictly greater: that leaves at least one character for the number and
  // keeps the matched beginning and ending from overlapping.
  if (line.GetLength() <= before.GetLength() + after.GetLength() || line.Left(zero) != before ||
      line.Right(after.GetLength()) != after)
    return -1;
  // What lies between the two ends still has to be digits throughout, so a sign or a blank makes
  // the line an ordinary message.
  const CString number = line.Mid(zero, line.GetLength() - zero - after.GetLength());
  for (int i = 0; i < number.GetLength(); ++i)
    if (number[i] < u'0' || number[i] > u'9')
      return -1;
  return std::atoi(number.toNarrow(65001).c_str());
}

// An empty name passes through PartName unchanged, which is DamageText's cue for the general
// wording.
CString CDwgDoc::DamagedPart(const OdError& failure) {
  return PartName(CString(odrxDamagedFilePart(failure).wideChars()));
}

// Matches by prefix and returns the first hit, so a new entry whose name begins with another
// entry's name has to stand before it. A name the table does not hold comes back as it is; only an
// empty name gives an empty result.
CString CDwgDoc::PartName(const CString& named) {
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
  if (named.IsEmpty())
    return CString();
  // A section of a part that holds several ("AcDb:AcDsPrototype_1b") is shown as that part.
  for (const Part& part : kParts)
    if (named.Find(part.engine) == 0) {
      CString shown;
      shown.Format(u"%s（%s）", part.shown, named.GetString());
      return shown;
    }
  // Another named part of the file.
  return named;
}

// Builds the text for a failed open but shows nothing; the callers put it in a box. A refused
// version is explained by its release, damage by the part it hit, and the remaining codes by a
// general sentence.
CString CDwgDoc::RefusalText(const OdError& failure) {
  const OdResult code = failure.code();
  const CString detail(failure.description().wideChars());
  CString message;
  if (code == eInvalidFileVersion || code == eUnsupportedEarlyDwgFileVersion) {
    // The release the file names ("AC1032").
    const CString named(odrxRefusedFileVersion(failure).wideChars());
    // "AC1032" gives 1032. A name that does not begin with "AC" gives 0, which leads to the
    // unknown-release text below rather than the newer-release one.
    const int number = named.Left(2) == u"AC" ? std::atoi(named.Mid(2).toNarrow(65001).c_str()) : 0;
    if (code == eUnsupportedEarlyDwgFileVersion) {
      message.Format(loaded(IDS_EARLY_RELEASE), named.IsEmpty() ? u"?" : named.GetString());
    } else if (number > 1027) {
      // The releases after the newest one read, by the names users know.
      const CString known = number == 1032 ? CString(u"2018 版本") : CString(u"2018 以后的版本");
      message.Format(loaded(IDS_NEWER_RELEASE), known.GetString(), named.GetString());
    } else {
      // Reached for an invalid version whose number is 1027 or lower, or that has no number; a
      // question mark takes the place of an empty name.
      message.Format(loaded(IDS_UNKNOWN_RELEASE), named.IsEmpty() ? u"?" : named.GetString());
    }
  } else if (NeedsRecovery(code)) {
    message = DamageText(failure) + loaded(IDS_NOT_OPENED);
  } else {
    message = loaded(IDS_OPEN_FAILED);
  }
  // The engine's own words follow as the detail.
  if (!detail.IsEmpty())
    message += u"\n" + detail;
  return message;
}

CString CDwgDoc::DamageText(const OdError& failure) {
  const CString part = DamagedPart(failure);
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
  // Joins the name and the non-empty values with a bar: "Layer", "", "bad", "0" becomes "Layer |
  // bad | 0". An empty name leaves no bar at the front. The using declaration above keeps the base
  // class's other overloads visible, which this override would hide.
  void printError(const OdString& name, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override {
    OdString line = name;
    for (const OdString* part : {&value, &validation, &defaultValue})
      if (!part->isEmpty())
        line += (line.isEmpty() ? OdString() : OdString(u" | ")) + *part;
    lines.push_back(CString(line.wideChars()));
  }
  // A line with a count is added to the sum and still kept as a finding. The lists need no lock
  // although the recover runs on the worker, because ReadOrRecover looks at them only after
  // RunRead has ended.
  void printInfo(const OdString& text) override {
    const CString line(text.wideChars());
    if (const int errors = CDwgDoc::RecoverErrorsOf(line); errors >= 0)
      recoverErrors += errors;
    lines.push_back(line);
  }
  std::vector<CString> lines;
  // The errors the recover counted before its audit (whose counts the audit info keeps).
  int recoverErrors = 0;
};

} // namespace

// Runs one piece of work as this document's current read. False means cancelled; an error thrown
// by the work comes out of here on the calling thread.
bool CDwgDoc::RunRead(const std::function<void(CDrawingRead&)>& work) {
  CDrawingRead read;
  // The open's first drawing fills the rest of the bar.
  read.SetBarShare(CDrawingRead::kOpenReadShare);
  // CancelOpen reaches the running read through this pointer while Run dispatches messages.
  m_pRead = &read;
  // Resets the pointer on every way out, a thrown error included. Declared after `read`, it is
  // destroyed before it, so the pointer never outlasts the object.
  struct Forget {
    CDrawingRead*& read;
    ~Forget() { read = nullptr; }
  } forget{m_pRead};
  // A cancel that came before the read started stops it at once.
  if (m_bOpenCancelled)
    read.Cancel();
  // The lambda refers to locals of this call and of its callers, which holds because Run does not
  // return before the worker has ended.
  const bool ran = read.Run([&] { work(read); });
  // The read may have been stopped from inside Run, without CancelOpen. Setting the flag here lets
  // OpenEnded report that as a cancel as well.
  if (!ran)
    m_bOpenCancelled = true;
  return ran;
}

// Returns null when the open was cancelled or the user has already been told why it failed. Errors
// that no recover can help with are thrown on, and LoadDrawing shows them. A recovered drawing
// also leaves its findings in m_reportLines and sets m_bRecovered.
OdSmartPtr<OdDbDatabase> CDwgDoc::ReadOrRecover(const CString& file) {
  CLumdexApp* app = lumdexApp();
  const OdString path(file.GetString());
  OdSmartPtr<OdDbDatabase> database;
  if (ReportMissingFile(file))
    return database;
  // A file that is no drawing is told at once: there is nothing to recover.
  if (!HasDrawingSignature(file)) {
    AfxMessageBox(loaded(IDS_NOT_A_DRAWING), MB_OK | MB_ICONSTOP);
    return database;
  }
  // A database read for a cancelled open goes on the worker, not on this thread.
  const auto keepUnlessCancelled = [&database](const CDrawingRead& read) {
    if (read.Cancelled())
      database.release();
  };
  try {
    if (!RunRead([&](CDrawingRead& read) {
          database = app->readDrawingStream(read.OpenFile(path).get(), true, false, OdString());
          keepUnlessCancelled(read);
        }))
      return OdSmartPtr<OdDbDatabase>();
    return database;
  } catch (const OdError& failure) {
    // Not damage: LoadDrawing's handler words the refusal, so no box is shown here.
    if (!NeedsRecovery(failure.code()))
      throw;
    // The user is asked first: nothing is recovered without a yes.
    const CString damage = DamageText(failure);
    if (AfxMessageBox(damage + u"\n" + loaded(IDS_ASK_RECOVER), MB_YESNO | MB_ICONQUESTION) !=
        IDYES) {
      // The damage and the engine's own words are shown once more as the reason why nothing was
      // opened.
      AfxMessageBox(RefusalText(failure), MB_OK);
      return OdSmartPtr<OdDbDatabase>();
    }
    CString start;
    start.Format(loaded(IDS_RECOVER_START), file.GetString());
    app->WriteOutputLine(start);
    // Declared outside the inner try, so that its handler can still print the findings made before
    // the recover gave up.
    RecoverReport report;
    try {
      if (!RunRead([&](CDrawingRead& read) {
            database = app->recoverDrawingStream(read.OpenFile(path).get(), &report);
            keepUnlessCancelled(read);
          }))
        return OdSmartPtr<OdDbDatabase>();
    } catch (const OdError& lost) {
      // The findings go to the command window only; without a drawing there is no report for them
      // to belong to.
      for (const CString& line : report.lines)
        app->WriteOutputLine(RecoverLine(line));
      CString message = damage + loaded(IDS_RECOVER_FAILED);
      if (!lost.description().isEmpty())
        message += u"\n" + CString(lost.description().wideChars());
      AfxMessageBox(message, MB_OK);
      return OdSmartPtr<OdDbDatabase>();
    }
    // Each finding is written at once and also kept for the report dialog that ShowReport opens
    // later.
    for (const CString& line : report.lines) {
      app->WriteOutputLine(RecoverLine(line));
      m_reportLines.push_back(RecoverLine(line));
    }
    CString summary;
    // The errors found are the sum of two stages: 3 counted from the recover's messages and 2 from
    // its audit are shown as 5. The errors fixed come from the audit info alone.
    summary.Format(loaded(IDS_RECOVER_SUMMARY), report.recoverErrors + int(report.errorsFound()),
                   int(report.errorsFixed()));
    app->WriteOutputLine(summary);
    m_reportLines.push_back(summary);
    // Set only once the recover has succeeded; the status note, the summary's prefix and the
    // report's title change their wording with it.
    m_bRecovered = true;
    return database;
  }
}

CString CDwgDoc::RecoverLine(const CString& finding) {
  CString line;
  line.Format(loaded(IDS_RECOVER_LINE), finding.GetString());
  return line;
}

// Fills this document from a file and returns TRUE only with a database in m_database; on failure
// the document is left without one. By then the user has seen a box or, after a cancel, a line in
// the command window.
BOOL CDwgDoc::LoadDrawing(LPCTSTR path) {
  CLumdexApp* app = lumdexApp();
  if (!app)
    return FALSE;
  const CString file(path ? path : u"");
  // The results of an earlier load are cleared before the new read. m_bOpenCancelled matters most:
  // left set, it would make RunRead stop the new read at once.
  m_bRecovered = false;
  m_bOpenCancelled = false;
  m_bFirstDrawPending = false;
  m_strOpenNote.Empty();
  m_reportLines.clear();
  m_summaryLines.clear();
  m_bSummaryPending = false;
  m_nWarnings = 0;
  m_nLostEntities = 0;
  m_nLostRecords = 0;
  m_bEntitiesLeft = true;
  // The warnings of this read are this drawing's.
  app->FlushWarnings();
  app->ForgetWarnings();
  // The drawing shown until now stays alive until the new one is read: a view may still name it.
  const OdSmartPtr<OdDbDatabase> previous = m_database;
  m_database = nullptr;
  // The ribbon's layer list must let go of the old drawing before `previous` does so at the end of
  // this method.
  CMFCRibbonLayerComboBox::ForgetDatabase(previous.get());
  // From here until the return, closes of this document are held back and CancelOpen takes effect,
  // which is needed because the read dispatches messages while it waits.
  const OpeningScope opening(this);
  try {
    if (IsDwfPath(file)) {
      if (!ImportDwf(file))
        return OpenEnded(file);
    } else {
      m_database = ReadOrRecover(file);
    }
    if (m_database.isNull())
      return OpenEnded(file);
#if defined(__GLIBC__)
    // What the read held only while it ran goes back to the system before the view's first
    // regeneration asks for its recordings: its threads' free memory is not theirs to reuse.
    malloc_trim(0);
#endif
    const CString release = ReleaseText(m_database->originalFileVersion());
    // Sets the loss counts that the status note combines with the number of warnings TakeWarnings
    // adds below.
    SumUpRead();
    if (CMainFrame* frame = app->mainFrame()) {
      if (frame->m_wndOutput.m_hWnd)
        app->WriteOutputLine(release);
      // What the read lost, a line each, then the sum of it (once the view has first drawn the
      // drawing, after what the drawing lost): the command window ends with it.
      TakeWarnings();
      m_bSummaryPending = true;
      // Without a view there is no first drawing to wait for, so the summary is written right
      // away.
      if (!GetFirstViewPosition())
        WriteSummary();
      frame->SetStatusText(m_strOpenNote);
    }
  } catch (const OdError& failure) {
    // Errors passed on by ReadOrRecover end here, and so do those thrown while ImportDwf prepares
    // its database outside its own try block.
    m_database = nullptr;
    app->FlushWarnings();
    AfxMessageBox(RefusalText(failure), MB_OK);
    return FALSE;
  }
  m_bFirstDrawPending = true;
  return TRUE;
}

// Returns FALSE in both cases, so that LoadDrawing can hand the result straight back.
BOOL CDwgDoc::OpenEnded(const CString& file) {
  // A cancelled open says so in the command window; a refusal has said why in its box.
  if (m_bOpenCancelled) {
    CLumdexApp* app = lumdexApp();
    // What the stopped read said of the file is of no use.
    app->ForgetWarnings();
    CString line;
    line.Format(loaded(IDS_OPEN_CANCELLED), file.GetString());
    app->WriteOutputLine(line);
  }
  return FALSE;
}

// Moves the application's gathered warnings into this document. The count is added to, not
// replaced, so it can be called again when later work has produced more; the note is rebuilt to
// match.
void CDwgDoc::TakeWarnings() {
  CLumdexApp* app = lumdexApp();
  if (!app)
    return;
  std::vector<CString> written;
  m_nWarnings += app->FlushWarnings(&written);
  m_reportLines.insert(m_reportLines.end(), written.begin(), written.end());
  UpdateStatusNote();
}

// Rebuilds the note from the counters instead of editing it, so it can be called after any change
// to them. A recovered drawing is tested from the worst case down: entities lost and none left,
// nothing left without a known lost entity, some lost, and none lost. A plain read without losses
// or warnings leaves the note empty.
void CDwgDoc::UpdateStatusNote() {
  m_strOpenNote.Empty();
  if (m_bRecovered) {
    if (m_nLostEntities > 0 && !m_bEntitiesLeft)
      m_strOpenNote.Format(loaded(IDS_RECOVERED_ALL_LOST), m_nLostEntities);
    else if (!m_bEntitiesLeft)
      m_strOpenNote.Format(loaded(IDS_RECOVERED_NOTHING_KEPT), m_nLostRecords);
    else if (m_nLostEntities > 0)
      m_strOpenNote.Format(loaded(IDS_RECOVERED_LOST), m_nLostEntities);
    else
      m_strOpenNote = loaded(IDS_RECOVERED_STATUS);
  } else if (m_nLostEntities > 0) {
    m_strOpenNote.Format(loaded(IDS_OPENED_LOST), m_nLostEntities, m_nWarnings);
  } else if (m_nWarnings > 0) {
    m_strOpenNote.Format(loaded(IDS_OPENED_WITH_WARNINGS), m_nWarnings);
  }
}

namespace {

// What users call the objects of a class, for the classes a drawing commonly holds: the nearest
// class up the class's parents that the table names, else the class's own name.
CString kindName(const OdRxClass* objectClass) {
  // The table's order does not matter, unlike that of the file parts: whole names are compared,
  // and the class tree decides which match is nearest.
  struct Kind {
    const char16_t* className;
    const char16_t* shown;
  };
  static constexpr Kind kKinds[] = {
      {u"AcDbLine", u"直线"},
      {u"AcDbCircle", u"圆"},
      {u"AcDbArc", u"圆弧"},
      {u"AcDbEllipse", u"椭圆"},
      {u"AcDbPolyline", u"多段线"},
      {u"AcDb2dPolyline", u"二维多段线"},
      {u"AcDb3dPolyline", u"三维多段线"},
      {u"AcDbPolyFaceMesh", u"多面网格"},
      {u"AcDbPolygonMesh", u"多边形网格"},
      {u"AcDbSpline", u"样条曲线"},
      {u"AcDbRay", u"射线"},
      {u"AcDbXline", u"构造线"},
      {u"AcDbMline", u"多线"},
      {u"AcDbPoint", u"点"},
      {u"AcDbText", u"文字"},
      {u"AcDbMText", u"多行文字"},
      {u"AcDbAttributeDefinition", u"属性定义"},
      {u"AcDbAttribute", u"属性"},
      {u"AcDbHatch", u"填充"},
      {u"AcDbSolid", u"二维填充"},
      {u"AcDbTrace", u"宽线"},
      {u"AcDbFace", u"三维面"},
      {u"AcDbBlockReference", u"块参照"},
      {u"AcDbDimension", u"标注"},
      {u"AcDbLeader", u"引线"},
      {u"AcDbMLeader", u"多重引线"},
      {u"AcDbFcf", u"形位公差"},
      {u"AcDbTable", u"表格"},
      {u"AcDbRasterImage", u"光栅图像"},
      {u"AcDbWipeout", u"遮罩"},
      {u"AcDbViewport", u"视口"},
      {u"AcDb3dSolid", u"三维实体"},
      {u"AcDbRegion", u"面域"},
      {u"AcDbBody", u"实体"},
      {u"AcDbOle2Frame", u"OLE 对象"},
      {u"AcDbProxyEntity", u"代理实体"},
      {u"AcDbDictionary", u"字典"},
      {u"AcDbXrecord", u"扩展记录"},
      {u"AcDbLayout", u"布局"},
      {u"AcDbLayerTableRecord", u"图层"},
      {u"AcDbTextStyleTableRecord", u"文字样式"},
      {u"AcDbLinetypeTableRecord", u"线型"},
      {u"AcDbBlockTableRecord", u"块定义"},
      {u"AcDbDimStyleTableRecord", u"标注样式"},
      {u"AcDbProxyObject", u"代理对象"},
  };
  // The whole table is tried for a class before its parent is looked at. A rotated dimension has
  // no entry of its own, so the walk goes up to AcDbDimension and shows that name.
  for (const OdRxClass* c = objectClass; c; c = c->parentClass()) {
    const OdString name = c->name();
    for (const Kind& kind : kKinds)
      if (name == OdString(kind.className))
        return CString(kind.shown);
  }
  // Needs a class that is not null, which LossSummary makes sure of before it calls.
  return CString(objectClass->name().wideChars());
}

// "直线 2、圆 1": the kinds by how many of each, most first (the first met first among equals).
CString kindsText(const std::vector<std::pair<CString, int>>& kinds) {
  std::vector<std::pair<CString, int>> sorted = kinds;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  CString text;
  for (const auto& [kind, count] : sorted) {
    CString item;
    item.Format(u"%s %d", kind.GetString(), count);
    text += (text.IsEmpty() ? CString() : CString(u"、")) + item;
  }
  return text;
}

// New kinds are added at the end, so the list keeps the order in which they were first met;
// kindsText relies on that for kinds with equal counts.
void countKind(std::vector<std::pair<CString, int>>& kinds, const CString& kind) {
  for (auto& [name, count] : kinds)
    if (name == kind) {
      ++count;
      return;
    }
  kinds.emplace_back(kind, 1);
}

// Whether a record the damage hid (its class unknown) was an entity: a block record owned its id
// (the block record's list of its entities gave the id its owner before the record was dropped).
bool ownedByABlock(OdDbDatabase* database, OdUInt64 handle) {
  // A handle of 0 names no object, so there is nothing to look up.
  if (handle == 0)
    return false;
  const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(handle));
  if (id.isNull())
    return false;
  // The owner is read from the id's stub, without opening the object, because the record itself
  // was dropped.
  const OdDbObjectId owner = id.stub()->owner();
  return !owner.isNull() && !OdDbBlockTableRecord::cast(owner.openObjectOrNull()).isNull();
}

// Whether a layout block of the drawing holds an entity.
bool holdsAnEntity(OdDbDatabase* database) {
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  if (blocks.isNull())
    return false;
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
    // Only layout blocks count, that is model space and the paper sheets: an entity in an ordinary
    // block definition shows nothing until the block is inserted. One entity in one layout is
    // enough to end the search.
    if (block.isNull() || !block->isLayout())
      continue;
    const OdDbObjectIteratorPtr entities = block->newIterator();
    if (!entities->done())
      return true;
  }
  return false;
}

} // namespace

// Turns the read report into lines without a prefix: lost entities, other lost objects, records of
// unknown class, then the affected file parts. `lostEntities` also counts the classless records
// that a block owned, so two lines, a circle and one such record make 4. A null database gives no
// lines and 0.
std::vector<CString> CDwgDoc::LossSummary(OdDbDatabase* database, int& lostEntities) {
  std::vector<CString> lines;
  lostEntities = 0;
  if (!database)
    return lines;
  const OdDbReadReport& report = oddbReadReport(database);
  std::vector<std::pair<CString, int>> entities;
  std::vector<std::pair<CString, int>> objects;
  int others = 0;
  int unknown = 0;
  for (const OdDbReadReport::DroppedRecord& dropped : report.dropped()) {
    // The records without a class are dealt with in the first two branches, so the later ones may
    // use objectClass freely.
    if (!dropped.objectClass && ownedByABlock(database, dropped.handle)) {
      ++lostEntities;
      countKind(entities, loaded(IDS_UNKNOWN_KIND));
    } else if (!dropped.objectClass) {
      // Neither class nor owner tells what this was, so it is only counted and not listed under a
      // kind.
      ++unknown;
    } else if (dropped.objectClass->isDerivedFrom(OdDbEntity::classDescriptor())) {
      ++lostEntities;
      countKind(entities, kindName(dropped.objectClass));
    } else {
      ++others;
      countKind(objects, kindName(dropped.objectClass));
    }
  }
  CString line;
  if (lostEntities > 0) {
    line.Format(loaded(IDS_LOST_ENTITIES), lostEntities, kindsText(entities).GetString());
    lines.push_back(line);
  }
  if (others > 0) {
    line.Format(loaded(IDS_LOST_OBJECTS), others, kindsText(objects).GetString());
    lines.push_back(line);
  }
  if (unknown > 0) {
    line.Format(loaded(IDS_LOST_UNKNOWN), unknown);
    lines.push_back(line);
  }
  for (const OdDbReadReport::Part& part : report.parts()) {
    const CString name(part.name.wideChars());
    const CString shown = PartName(name).IsEmpty() ? name : PartName(name);
    // The action says what the read did with the part. Every case sets `line` anew, so no text of
    // an earlier part is carried along.
    switch (part.action) {
    // Rebuilt parts with a wording of their own come first; a class section rebuilt with a count
    // of 0 falls to the general text.
    case eReconstruct:
      if (name == u"AcDb:Handles")
        line = loaded(IDS_MAP_REBUILT);
      else if (name == u"AcDb:Header")
        line = loaded(IDS_HEADER_REBUILT);
      else if (name == u"AcDb:Classes" && part.count > 0)
        line.Format(loaded(IDS_CLASSES_REBUILT), int(part.count));
      else
        line.Format(loaded(IDS_PART_REBUILT), shown.GetString());
      break;
    case eRecover:
      line.Format(loaded(IDS_PAGES_SKIPPED), shown.GetString());
      break;
    case eUnexpectedEndOfFile:
      if (name == u"entities")
        line = loaded(IDS_ENTITIES_CUT);
      else
        line.Format(loaded(IDS_PART_SKIPPED), shown.GetString());
      break;
    default:
      line.Format(loaded(IDS_PART_SKIPPED), shown.GetString());
      break;
    }
    lines.push_back(line);
  }
  return lines;
}

// Dropped records are required as well, so that an intact drawing which simply has no entities is
// not reported as a loss.
bool CDwgDoc::KeptNothing(OdDbDatabase* database) {
  return database && !oddbReadReport(database).dropped().empty() && !holdsAnEntity(database);
}

// Prepares the counters and the summary lines but writes nothing; WriteSummary does that later. It
// needs m_database to be set and m_bRecovered to be final, because the prefix depends on it.
void CDwgDoc::SumUpRead() {
  m_summaryLines.clear();
  const UINT prefix = m_bRecovered ? IDS_RECOVER_RESULT : IDS_READ_RESULT;
  std::vector<CString> items = LossSummary(m_database.get(), m_nLostEntities);
  // Counts the dropped records of every sort, so it can be larger than m_nLostEntities.
  m_nLostRecords = int(oddbReadReport(m_database.get()).dropped().size());
  m_bEntitiesLeft = !KeptNothing(m_database.get());
  // A read that kept no entity says so first.
  if (!m_bEntitiesLeft)
    items.insert(items.begin(), loaded(IDS_NOTHING_KEPT));
  for (const CString& item : items) {
    CString line;
    line.Format(loaded(prefix), item.GetString());
    m_summaryLines.push_back(line);
  }
  UpdateStatusNote();
}

// The pending flag is cleared before writing, so repeated calls after one load write the summary
// once.
void CDwgDoc::WriteSummary() {
  if (!m_bSummaryPending)
    return;
  m_bSummaryPending = false;
  if (CLumdexApp* app = lumdexApp())
    for (const CString& line : m_summaryLines)
      app->WriteOutputLine(line);
}

// True exactly when ReportLines would return something.
bool CDwgDoc::HasReport() const {
  return !m_summaryLines.empty() || !m_reportLines.empty();
}

// The summary comes first; the heading for the details is added only when details follow it.
std::vector<CString> CDwgDoc::ReportLines() const {
  std::vector<CString> lines = m_summaryLines;
  if (!m_reportLines.empty()) {
    lines.push_back(loaded(IDS_REPORT_DETAILS));
    lines.insert(lines.end(), m_reportLines.begin(), m_reportLines.end());
  }
  return lines;
}

void CDwgDoc::ShowReport() {
  COpenReportDlg dialog(loaded(m_bRecovered ? IDS_REPORT_TITLE_RECOVER : IDS_REPORT_TITLE_OPEN),
                        ReportLines(), AfxGetMainWnd());
  dialog.DoModal();
}

// Imports into a database of its own and hands that to the document only on success, so a failed
// or cancelled import leaves m_database as it was. A failure has been shown in a box when FALSE
// comes back, a cancel has not.
BOOL CDwgDoc::ImportDwf(LPCTSTR path) {
  CLumdexApp* app = lumdexApp();
  // Without the module (it may not be linked) or an importer, the package cannot be imported.
  OdRxModulePtr module = odrxGetDynamicLinker()->loadApp(OdDwfImportModule::kModuleName, true);
  auto* importModule = dynamic_cast<OdDwfImportModule*>(module.get());
  OdDwfImportPtr importer = importModule ? importModule->create() : OdDwfImportPtr();
  // Each step gives null when the one before it did, so the single test of `properties` covers an
  // absent module, an absent importer and an importer without properties.
  OdRxDictionaryPtr properties = importer.isNull() ? OdRxDictionaryPtr() : importer->properties();
  if (properties.isNull()) {
    AfxMessageBox(loaded(IDS_DWF_NO_IMPORTER), MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // The import fills a database that only its worker touches until it has ended.
  const OdSmartPtr<OdDbDatabase> database = app->createDatabase(true, 0);
  // The package brings its own sheets: only "Model" stays (named first, then erased, so the walk
  // never steps over an entry erased under it).
  OdSmartPtr<OdDbDictionary> layouts =
      OdDbDictionary::cast(database->getLayoutDictionaryId(true).openObjectOrThrow(OdDb::kForRead));
  std::vector<OdDbObjectId> erased;
  for (OdDbDictionaryIteratorPtr it = layouts->newEntryIterator(OdDbDictionary::kDictSorted);
       !it->atEnd(); it->advance())
    if (it->entryName() != OdString(u"Model"))
      erased.push_back(it->entryId());
  for (const OdDbObjectId& id : erased)
    id.openObjectOrThrow(OdDb::kForWrite)->erase();
  // import() takes no arguments: the target database and the path reach it through this
  // dictionary, so both keys must be set before it runs.
  properties->putByKey(u"Database", database.get());
  OdRxVariantPtr dwfPath = OdRxVariant::createValue();
  dwfPath->setString(OdString(path));
  properties->putByKey(u"DwfPath", dwfPath.get());
  // A damaged package may stop the import with an engine error or an exception of the DWF
  // reader (a std::exception): either is an import error, never the end of the program.
  OdInt32 result = OdDwfImport::fail;
  try {
    // A cancel leaves without a box; RunRead has set the flag, and OpenEnded writes the line for
    // it.
    if (!RunRead([&](CDrawingRead&) { result = importer->import(); }))
      return FALSE;
  } catch (const OdError&) {
    result = OdDwfImport::fail;
  } catch (const std::exception&) {
    result = OdDwfImport::fail;
  }
  if (result != OdDwfImport::success) {
    // The import's own words on what it could not read go to the command window.
    app->FlushWarnings();
    // A result without a text of its own ends in the general failure message, as does an import
    // that threw, since the handlers above turn it into `fail`.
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
  // The cast gives null when the package brought no background, and the application's colour then
  // stays as it is.
  if (auto* background = dynamic_cast<OdRxVariant*>(backgroundValue.get()))
    app->m_crBackground = COLORREF(background->getInt32Value());
  m_database = database;
  return TRUE;
}

// Asks for the target and the format. `path` changes only when the user confirms a name;
// m_saveVersion and m_saveType are set either way, so callers have to go by the result.
BOOL CDwgDoc::ChooseSaveFormat(UINT titleId, CString& path, CDocument*) {
  const int fileVersion = m_database.isNull() ? 31 : int(m_database->originalFileVersion());
  const bool dxf = endsWithIgnoringCase(path, u"dxf");
  CString filter;
  // The filter string is made of text and pattern pairs, each closed by a bar, and one more bar
  // ends the list.
  for (const SaveFormat& format : kSaveFormats)
    filter += CString(format.filter) + u"|*.dwg|";
  filter += u"|";
  CLumdexApp* app = lumdexApp();
  CFileDialog dialog(FALSE, nullptr, PathWithoutExtension(path),
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_PATHMUSTEXIST,
                     filter, app ? app->m_pMainWnd : nullptr);
  // The dialog structure holds only a pointer to the text, so `title` has to live until DoModal
  // has returned.
  CString title;
  if (title.LoadString(titleId))
    dialog.m_ofn.lpstrTitle = title;
  // Version 25 selects filter 3. Version 31 and a name ending in "dxf" have no filter here, so the
  // first one is selected.
  const int preselected = dxf ? 0 : filterOfVersion(fileVersion);
  dialog.m_ofn.nFilterIndex = preselected ? preselected : 1;
  const BOOL ok = dialog.DoModal() == IDOK;
  CString chosen = dialog.GetPathName();
  if (ok && !chosen.IsEmpty()) {
    // Adds the extension only when the file name itself has no dot: in "D:\v1.2\plan" the last dot
    // is at 5 and the name starts at 8, so ".dwg" is appended.
    if (chosen.ReverseFind(u'.') < fileNameStart(chosen))
      chosen += u".dwg";
    path = chosen;
  }
  m_saveType = 0;
  const DWORD index = dialog.m_ofn.nFilterIndex;
  // The dialog's index counts from 1: filter 3 takes kSaveFormats[2], which is version 25. An
  // index outside 1 to 5 keeps the drawing's own version. The 5 is the table's length and must
  // follow it.
  m_saveVersion = index >= 1 && index <= 5 ? kSaveFormats[index - 1].version : fileVersion;
  return ok;
}

// Saves straight to a path that was given, and asks for one through the dialog when it is null or
// empty. `replace` tells a save that renames the document from one that writes a copy.
BOOL CDwgDoc::DoSave(LPCTSTR path, BOOL replace) {
  if (m_database.isNull())
    return FALSE;
  // The default for a save without the dialog; ChooseSaveFormat overwrites it with the chosen
  // format.
  m_saveVersion = m_database->originalFileVersion();
  CString target(path ? path : u"");
  if (target.IsEmpty()) {
    target = GetPathName();
    if (target.IsEmpty() && replace) {
      target = GetTitle();
      // The title is cut at the first character that should not be in the proposed name: "Plan #2"
      // has a blank at 4 and becomes "Plan".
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
  // The document takes the new name only after the write has succeeded, and a copy leaves its name
  // alone.
  if (saved && replace)
    SetPathName(target);
  return saved;
}

// Writes with the type and version that DoSave or its dialog left in the members. It does not call
// the base class, so it clears the modified flag itself, and only after a write without an error;
// a failure goes to the command window and keeps the flag.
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
  // The model and the paper have separate colours; this choice decides which one the dialog starts
  // from, which one is stored and which profile entry is written.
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

// While the count is above 0, CanCloseFrame, SaveModified and OnFileClose refuse and only note
// what was asked. A count rather than a flag lets scopes nest, as when a command starts within
// another.
CDwgDoc::CommandScope::CommandScope(CDwgDoc* document) : m_pDocument(document) {
  ++m_pDocument->m_nCommands;
}

// Only the outermost scope acts on the held closes. One request is repeated, the widest first:
// closing the program covers its frames, and a frame or document close matters only without it.
// They are posted, not sent, so that the close runs after the code still using this document has
// returned.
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
  // The notes are cleared once acted on; otherwise the end of a later command would close
  // something again.
  document.m_hHeldFrame = nullptr;
  document.m_bHeldDocumentClose = document.m_bHeldProgramClose = false;
}

BOOL CDwgDoc::CanCloseFrame(CFrameWnd* frame) {
  if (m_nCommands == 0)
    return CDocument::CanCloseFrame(frame);
  // The window handle is kept rather than the frame pointer, since the frame may be gone when the
  // scope ends; the handle can then be tested with IsWindow.
  m_hHeldFrame = frame ? frame->m_hWnd : nullptr;
  CancelOpen();
  return FALSE;
}

// The drawing's own question comes first, and the style tables are asked about only if that did
// not stop the close.
BOOL CDwgDoc::SaveModified() {
  // Frames and the document's own close come through CanCloseFrame and OnFileClose: here the
  // program is closing.
  if (m_nCommands == 0)
    return CDocument::SaveModified() && SaveEditedStyleTables();
  m_bHeldProgramClose = true;
  CancelOpen();
  return FALSE;
}

// Asks about each edited plot style table; false keeps the document open. An entry is removed as
// soon as it is settled, so after a cancel the next close asks only about the ones left.
bool CDwgDoc::SaveEditedStyleTables() {
  CLumdexApp* app = lumdexApp();
  for (auto edited = m_editedStyleTables.begin(); edited != m_editedStyleTables.end();) {
    const CString name(edited->first.c_str());
    OdPsPlotStyleTable* table = edited->second.get();
    if (table) {
      CString prompt;
      prompt.Format(loaded(IDS_SAVE_STYLE_TABLE_ASK), name.GetString());
      const int answer = AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL)
        return false;
      // A no skips the writing and falls through to the removal, which drops the edit.
      if (answer == IDYES) {
        const OdString path = app ? app->findFile(OdString(name.GetString())) : OdString();
        if (path.isEmpty() ||
            !CPsTbEditFormViewPage::WriteTable(CString(path.wideChars()), table)) {
          // Its own file cannot take it: another, or the drawing stays open with the edit.
          CString failed;
          failed.Format(loaded(IDS_STYLE_TABLE_NOT_WRITTEN),
                        path.isEmpty() ? name.GetString() : path.wideChars());
          AfxMessageBox(failed, MB_OK | MB_ICONEXCLAMATION);
          const CString other =
              CPsTbEditFormViewPage::AskTablePath(name, table->isColorDependent(), AfxGetMainWnd());
          // Leaving before the entry is erased keeps the edit in the list when no other path was
          // chosen or the second write failed too.
          if (other.IsEmpty() || !CPsTbEditFormViewPage::WriteTable(other, table))
            return false;
        }
      }
    }
    // erase returns the entry after the removed one, which is why the loop header has no step.
    edited = m_editedStyleTables.erase(edited);
  }
  return true;
}

void CDwgDoc::OnFileClose() {
  if (m_nCommands > 0) {
    m_bHeldDocumentClose = true;
    CancelOpen();
    return;
  }
  CDocument::OnFileClose();
}

namespace {

// The documents whose opens the user interface's thread is in, innermost last.
std::vector<CDwgDoc*>& openingDocuments() {
  // The list does not own the documents: OpeningScope adds one on entry and takes it out on exit,
  // so an entry stays valid as long as its scope.
  static std::vector<CDwgDoc*> documents;
  return documents;
}

} // namespace

// The m_commands member is a CommandScope, so an open holds closes back just as a modal command
// does.
CDwgDoc::OpeningScope::OpeningScope(CDwgDoc* document)
    : m_pDocument(document), m_commands(document) {
  ++m_pDocument->m_nOpening;
  openingDocuments().push_back(document);
}

// The body runs before the m_commands member is destroyed. The held-close flags are therefore
// still readable here, and the held closes are posted only after the waiting files have been dealt
// with.
CDwgDoc::OpeningScope::~OpeningScope() {
  std::vector<CDwgDoc*>& documents = openingDocuments();
  // Removes the innermost entry of this document. base() points one past the element found in
  // reverse: in {A, B, A} the search for A stops at index 2, base() is 3, and one less is 2 again.
  documents.erase(std::find(documents.rbegin(), documents.rend(), m_pDocument).base() - 1);
  --m_pDocument->m_nOpening;
  if (!documents.empty())
    return;
  // The files asked for meanwhile open now, unless the program is about to close.
  if (CLumdexApp* app = lumdexApp()) {
    if (m_pDocument->m_bHeldProgramClose)
      app->DropHeldOpens();
    else
      app->OpenHeldFilesSoon();
  }
}

CDwgDoc* CDwgDoc::Opening() {
  const std::vector<CDwgDoc*>& documents = openingDocuments();
  return documents.empty() ? nullptr : documents.back();
}

// Does nothing outside an open, so a close held back by an ordinary command does not mark the
// document as cancelled.
void CDwgDoc::CancelOpen() {
  if (m_nOpening == 0)
    return;
  // The flag is set even if no read is running, for instance while the user is asked about a
  // recover; RunRead then stops the next read as it starts.
  m_bOpenCancelled = true;
  if (m_pRead)
    m_pRead->Cancel();
}

// Runs the dialog on the active layout. `printAction` carries the caller's value in and the
// dialog's choice out; an error on the way counts as a cancel.
INT_PTR CDwgDoc::RunPageSetup(int& printAction) {
  if (m_database.isNull())
    return IDCANCEL;
  CommandScope scope(this);
  // The set-up's scale is measured on the view that prints: the one the screen shows.
  CDwgViewer::StoreScreenViewOf(this);
  // The layout is opened for writing and handed to the dialog, so the transaction is what lets a
  // cancel or an error undo the changes made to it.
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
    // The list of edited tables goes to the dialog and is taken back only on OK, so a cancel
    // leaves this document's list as it was.
    if (result == IDOK)
      m_editedStyleTables = dialog.m_editedStyleTables;
  } catch (const OdError&) {
    result = IDCANCEL;
  }
  // The dialog and the opened layout lived in the try block and are gone by now. Both ways out of
  // it arrive here, so the transaction started above is closed exactly once.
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
