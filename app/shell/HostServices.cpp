// The application's host services: file search in its font folder and the folders of an
// installed AutoCAD, the AutoCAD registry reads, and the progress meter in the main window.

#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "platform/win32/file/WinFile.h"
#include "platform/win32/module/WinModulePath.h"
#include "platform/win32/registry/WinRegistry.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdCodePage.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace {

const char16_t kAcadKey[] = u"SOFTWARE\\Autodesk\\AutoCAD";

// The last four characters, upper-cased.
CString upperExtension(const CString& name) {
  // Takes in the dot of a three-letter extension: "txt.shx" gives ".SHX".
  CString extension = name.Right(4);
  for (int i = 0; i < extension.GetLength(); ++i)
    extension.SetAt(i, odrxToUpper(extension[i]));
  return extension;
}

bool readable(CLumdexApp& app, const CString& path) {
  return app.accessFile(OdString(path.GetString()), OdFile::kRead);
}

// A folder and a name, joined by one separator.
CString joined(const CString& folder, const CString& name) {
  // With an empty folder the name stays as it is, hence relative to the current folder.
  if (folder.IsEmpty() || folder.Right(1) == u"/" || folder.Right(1) == u"\\")
    return folder + name;
  return folder + u"/" + name;
}

// A file-system search for that exact name (a regular file).
bool exists(const CString& path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The key of the current product under `root`: the CAD key, its "CurVer" release, that release's
// "CurVer" product; empty when a step is missing.
CString currentProductKey(HKEY root) {
  CString path = kAcadKey;
  for (int level = 0; level < 2; ++level) {
    char16_t current[32] = {};
    // Where CurVer cannot be read, ReadRegistryString supplies the name of the first subkey
    // instead, so the walk can still reach a release or product. The second pass reads below the
    // key the first one found.
    if (!ReadRegistryString(root, path, u"CurVer", current, 32))
      return CString();
    path = path + u"\\" + current;
  }
  return path;
}

} // namespace

// Reads a value into `out`, cut to `capacity` with its final zero. If the value cannot be read,
// the name of the key's first subkey takes its place and still counts as found. When the key
// itself does not open, `out` is not written, which is why callers clear their buffers beforehand.
BOOL ReadRegistryString(HKEY root, LPCTSTR subKey, LPCTSTR valueName, char16_t* out, int capacity) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return FALSE;
  char16_t buffer[512] = {};
  DWORD bytes = sizeof(buffer);
  DWORD type = 0;
  BOOL found = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                                &bytes) == ERROR_SUCCESS;
  if (!found) {
    // The failed query may have left something in the buffer. RegEnumKeyExW counts characters,
    // whereas the query above counted bytes.
    std::memset(buffer, 0, sizeof(buffer));
    DWORD chars = 512;
    found =
        RegEnumKeyExW(key, 0, buffer, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }
  // Registry strings need not be stored with a final zero. This one also ends the copy below when
  // `capacity` is larger than the 512 units of the buffer.
  buffer[511] = 0;
  if (capacity > 0) {
    int i = 0;
    for (; i < capacity - 1 && buffer[i]; ++i)
      out[i] = buffer[i];
    out[i] = 0;
  }
  RegCloseKey(key);
  return found;
}

CString CLumdexApp::FindAcadLocation() {
  const CString path = currentProductKey(HKEY_LOCAL_MACHINE);
  if (path.IsEmpty())
    return CString();
  char16_t location[1024] = {};
  if (!ReadRegistryString(HKEY_LOCAL_MACHINE, path, u"AcadLocation", location, 1024))
    return CString();
  return CString(location);
}

CString CLumdexApp::FindAcadProfileKey() {
  const CString product = currentProductKey(HKEY_CURRENT_USER);
  if (product.IsEmpty())
    return CString();
  const CString path = product + u"\\Profiles";
  char16_t profile[1024] = {};
  // The empty name asks for the default value of the Profiles key, taken as the profile's name;
  // without one, the first profile subkey is used.
  if (!ReadRegistryString(HKEY_CURRENT_USER, path, u"", profile, 1024))
    return CString();
  return path + u"\\" + profile;
}

CString CLumdexApp::ReadAcadProfileValue(LPCTSTR valueName) {
  const CString key = FindAcadProfileKey();
  if (key.IsEmpty())
    return CString();
  char16_t value[1024] = {};
  if (!ReadRegistryString(HKEY_CURRENT_USER, key + u"\\General", valueName, value, 1024))
    return CString();
  return CString(value);
}

CString CLumdexApp::FindInPlotStyleFolders(const CString& fileName) {
  // The program's own folder first, then the folders of DDPLOTSTYLEPATHS (";" between them).
  CString folders = GetDataDirectory(u"Plot Styles");
  if (const char* paths = std::getenv("DDPLOTSTYLEPATHS"); paths && *paths) {
    OdWideCharArray wide;
    odrxUtf8ToWide(paths, 0, wide);
    folders += u";" + CString(wide.asArrayPtr());
  }
  int start = 0;
  while (start >= 0 && start < folders.GetLength()) {
    const CString folder = folders.Tokenize(u";", start);
    // Tokenize sets `start` negative once no token is left.
    if (start < 0)
      break;
    if (folder.IsEmpty())
      continue;
    const CString candidate = joined(folder, fileName);
    if (readable(*this, candidate))
      return candidate;
  }
  return CString();
}

CString CLumdexApp::FindInAcadProfileFolder(LPCTSTR valueName, const CString& fileName) {
  // The value is used as one folder and is not split at ";".
  const CString folder = ReadAcadProfileValue(valueName);
  if (folder.IsEmpty())
    return CString();
  const CString candidate = joined(folder, fileName);
  return readable(*this, candidate) ? candidate : CString();
}

// Asks the base class first and searches further only if that finds nothing. Plot files are
// recognised by extension whatever the hint; otherwise the hint decides between the font search
// and the texture search. The first readable candidate wins, and an empty string means not found.
OdString CLumdexApp::findFile(const OdString& fileName, OdRxObject* database, OdInt32 hint) {
  const OdString base = ExHostAppServices::findFile(fileName, database, hint);
  if (!base.isEmpty())
    return base;
  CString name(fileName.wideChars());
  const CString extension = upperExtension(name);
  const char16_t* profileFolder = nullptr;
  if (extension == u".PC3")
    profileFolder = u"PrinterConfigDir";
  else if (extension == u".STB" || extension == u".CTB")
    profileFolder = u"PrinterStyleSheetDir";
  else if (extension == u".PMP")
    profileFolder = u"PrinterDescDir";
  if (profileFolder) {
    CString found = FindInAcadProfileFolder(profileFolder, name);
    // Only the two plot style extensions have this second place to look. Plot files return here
    // either way and never reach the font folders.
    if (found.IsEmpty() && extension != u".PC3" && extension != u".PMP")
      found = FindInPlotStyleFolders(name);
    return OdString(found.GetString());
  }

  const bool fontKind = hint == 1 || hint == 2 || hint == 3 || hint == 6 || hint == 8;
  CString searchPath;
  if (fontKind) {
    // Other names get the shape extension appended, not replaced: "txt" becomes "txt.shx" and
    // "a.fnt" becomes "a.fnt.shx".
    if (extension != u".SHX" && extension != u".PAT" && extension != u".TTF" &&
        extension != u".TTC")
      name += u".shx";
    searchPath = GetAcadSupportPath();
  } else if (hint == 10) {
    name.Replace(u'\\', u'/');
    // Drops the folder stored with a texture name: "C:\maps\wood.jpg" gives "wood.jpg". Without a
    // separator ReverseFind gives -1, so the whole name is kept.
    name = name.Mid(name.ReverseFind(u'/') + 1);
    searchPath = GetAcadTextureMapPath();
  } else {
    return OdString();
  }
  int start = 0;
  while (start >= 0 && start < searchPath.GetLength()) {
    const CString folder = searchPath.Tokenize(u";", start);
    if (start < 0)
      break;
    const CString candidate = joined(folder, name);
    if (readable(*this, candidate))
      return OdString(candidate.GetString());
  }
  if (hint == 10)
    return OdString();
  if (!g_fontFolder.isEmpty()) {
    // No separator is added here, so g_fontFolder must end with one.
    const CString candidate = CString(g_fontFolder.wideChars()) + name;
    if (readable(*this, candidate))
      return OdString(candidate.GetString());
  }
  const CString acad = FindAcadLocation();
  if (!acad.IsEmpty())
    for (const char16_t* sub : {u"Fonts/", u"Support/"}) {
      const CString candidate = joined(acad, CString(sub) + name);
      if (readable(*this, candidate))
        return OdString(candidate.GetString());
    }
  return OdString();
}

// Pattern, TrueType and collection names are answered TRUE without looking at the disk. Other
// names are checked as shape files, first in the font folder and then in the Fonts and Support
// folders below g_acadLocation. Unlike findFile, this neither reads the registry nor goes through
// the search paths.
BOOL CLumdexApp::FindSupportFile(const CString& fileName) {
  const CString extension = upperExtension(fileName);
  if (extension == u".PAT" || extension == u".TTF" || extension == u".TTC")
    return TRUE;
  CString name = fileName;
  if (extension != u".SHX")
    name += u".shx";
  if (!g_fontFolder.isEmpty() && exists(CString(g_fontFolder.wideChars()) + name))
    return TRUE;
  if (!g_acadLocation.isEmpty()) {
    const CString acad(g_acadLocation.wideChars());
    if (exists(joined(acad, u"Fonts/" + name)) || exists(joined(acad, u"Support/" + name)))
      return TRUE;
  }
  return FALSE;
}

// The threads of the batch conversion, several at a time, leave the meter to the user interface.

void CLumdexApp::startMeter(const OdString& text) {
  if (s_nConversionsHere > 0)
    return;
  m_strMeterText = text.wideChars();
  m_nMeterCount = 0;
  // -1 equals no real percentage, so the first step is reported even at 0.
  m_nMeterPercent = -1;
  if (!m_bConverting)
    if (CMainFrame* frame = mainFrame())
      frame->ShowProgress(TRUE);
}

void CLumdexApp::stepMeter() {
  if (s_nConversionsHere > 0)
    return;
  // Uses the count before this step: with a limit of 200, the first two steps give 0 and the third
  // gives 1. The double keeps a large count times 100 from overflowing.
  const int percent = static_cast<int>(static_cast<double>(m_nMeterCount) * 100.0 / m_nMeterLimit);
  ++m_nMeterCount;
  // The display is touched only when the whole percentage changes, not on each step.
  if (percent == m_nMeterPercent)
    return;
  m_nMeterPercent = percent;
  // Steps beyond the limit start the display over: 103 is shown as 3, while 100 itself stays 100.
  const int shown = percent > 100 ? percent - 100 : percent;
  CString text;
  text.Format(IDS_METER_TEXT, shown);
  if (m_bConverting)
    return;
  if (CMainFrame* frame = mainFrame()) {
    ShowStatusText(text);
    frame->SetProgress(shown);
  }
}

void CLumdexApp::stopMeter() {
  if (s_nConversionsHere > 0)
    return;
  // With the count at the limit, the step works out to exactly 100; if 100 was reported last,
  // nothing is redrawn.
  m_nMeterCount = m_nMeterLimit;
  stepMeter();
}

void CLumdexApp::setMeterLimit(int count) {
  if (s_nConversionsHere > 0)
    return;
  // stepMeter divides by the limit, so it must not be 0.
  m_nMeterLimit = count == 0 ? 1 : count;
}

// One counter per thread: a value above 0 silences the meter and the warnings on that thread
// alone, while the other threads go on reporting.
thread_local int CLumdexApp::s_nConversionsHere = 0;
thread_local OdDbHostAppProgressMeter* CLumdexApp::s_pThreadMeter = nullptr;

namespace {

// One line: the line breaks of an engine text (a record's description after its message) become
// blanks.
CString oneLine(const OdString& text) {
  CString line(text.wideChars());
  // The pair must be replaced before its single characters, or one line break would become two
  // blanks.
  line.Replace(u"\r\n", u" ");
  line.Replace(u"\r", u" ");
  line.Replace(u"\n", u" ");
  return line;
}

// The path of a font-path warning ("  (font path: \"%ls\")"); false for another text.
bool fontPathOf(OdDbHostAppServices& host, const CString& line, CString& path) {
  // Formats the message with a marker character as its path and splits it there, so the test
  // follows the message's actual wording. What the line holds between the two halves is the path.
  const CString sample(host.formatMessage(eFontPath, OdString(u"\x01")).wideChars());
  const int mark = sample.Find(u'\x01');
  if (mark < 0)
    return false;
  const CString before = sample.Left(mark);
  const CString after = sample.Mid(mark + 1);
  // The length test keeps the two halves from matching overlapping parts of a short line.
  if (line.GetLength() < before.GetLength() + after.GetLength() || line.Left(mark) != before ||
      line.Right(after.GetLength()) != after)
    return false;
  path = line.Mid(mark, line.GetLength() - mark - after.GetLength());
  return true;
}

// Whether the path lies in the program's own installation (its data folder).
bool inProgramData(const CString& path) {
  const std::filesystem::path data(lumdex::programDataFolder());
  if (data.empty() || path.IsEmpty())
    return false;
  std::error_code error;
  const std::filesystem::path file(path.toNarrow(65001));
  // Compares the paths as written first, then with links and dot segments resolved. If resolving
  // fails, the folder is empty and that pair is skipped.
  for (const auto& [folder, inside] :
       {std::pair{data, file}, std::pair{std::filesystem::weakly_canonical(data, error),
                                         std::filesystem::weakly_canonical(file, error)}}) {
    // The closing "/" keeps a sibling out: "/opt/data2/a.shx" does not lie in "/opt/data".
    const std::string prefix = folder.generic_string() + "/";
    if (!folder.empty() && inside.generic_string().rfind(prefix, 0) == 0)
      return true;
  }
  return false;
}

// The substitution a thread reported last: its font path follows on the same line.
thread_local CString t_lastSubstitution;

} // namespace

// Collects warnings for FlushWarnings to write later. m_pendingWarnings keeps each text with its
// count in order of first arrival, and m_pendingIndex maps a text to its position there. Both
// change together under m_warningLock. A repeated text only raises its count.
void CLumdexApp::warning(const char* group, const OdString& text) {
  if (s_nConversionsHere > 0 || text.isEmpty())
    return;
  CString line = oneLine(text);
  const bool substitution = group && std::strcmp(group, "FNTSUBST") == 0;
  CString path;
  if (substitution && fontPathOf(*this, line, path)) {
    // Taking the remembered text also clears it, so one substitution is joined with at most one
    // path.
    const CString substituted = std::exchange(t_lastSubstitution, CString());
    // The program's own fonts need no path; another joins its substitution's line.
    if (inProgramData(path))
      return;
    line.Trim();
    std::lock_guard<std::mutex> lock(m_warningLock);
    const auto at = m_pendingIndex.find(substituted);
    // Joined only while the substitution is still pending and was reported once; an entry counted
    // several times cannot take the path of a single report.
    if (!substituted.IsEmpty() && at != m_pendingIndex.end() &&
        m_pendingWarnings[at->second].second == 1) {
      const std::size_t index = at->second;
      const CString joined = substituted + u" " + line;
      // The text is the index key, so it has to be re-entered under the joined line; the entry
      // keeps its position in the list.
      m_pendingIndex.erase(at);
      if (m_pendingIndex.emplace(joined, index).second) {
        m_pendingWarnings[index].first = joined;
        return;
      }
      // The joined line is already pending, so the substitution gets its old key back, and the
      // path is queued as a line of its own below.
      m_pendingIndex.emplace(substituted, index);
    }
    // The size before appending is the position the new entry will get, so nothing may be added in
    // between.
    const auto [added, fresh] = m_pendingIndex.emplace(line, m_pendingWarnings.size());
    if (!fresh)
      ++m_pendingWarnings[added->second].second;
    else
      m_pendingWarnings.emplace_back(line, 1);
    return;
  }
  // Any other kind of warning clears the memory, so a path joins only the substitution reported
  // directly before it on the same thread.
  t_lastSubstitution = substitution ? line : CString();
  std::lock_guard<std::mutex> lock(m_warningLock);
  const auto [at, added] = m_pendingIndex.emplace(line, m_pendingWarnings.size());
  if (!added) {
    ++m_pendingWarnings[at->second].second;
    return;
  }
  m_pendingWarnings.emplace_back(line, 1);
}

CString CLumdexApp::WarningLine(const CString& text, int count) {
  CString line;
  // The count is shown from 2 upwards.
  if (count > 1)
    line.Format(IDS_WARNING_LINE_COUNTED, text.GetString(), count);
  else
    line.Format(IDS_WARNING_LINE, text.GetString());
  return line;
}

int CLumdexApp::FlushWarnings(std::vector<CString>* written) {
  std::vector<std::pair<CString, int>> pending;
  {
    std::lock_guard<std::mutex> lock(m_warningLock);
    // Swapping empties the queue at once, so the lock is not held during output; warnings that
    // arrive meanwhile wait for the next flush.
    pending.swap(m_pendingWarnings);
    m_pendingIndex.clear();
  }
  int lines = 0;
  for (const auto& [text, count] : pending) {
    // Texts are remembered without their count, so one written by an earlier flush is not written
    // again, even if it has since recurred.
    if (!m_writtenWarnings.insert(text).second)
      continue;
    const CString line = WarningLine(text, count);
    WriteOutputLine(line);
    // Lines are appended; what the caller's list already holds stays.
    if (written)
      written->push_back(line);
    ++lines;
  }
  return lines;
}

void CLumdexApp::ForgetWarnings() {
  std::lock_guard<std::mutex> lock(m_warningLock);
  // List and index must be emptied together, since the index holds positions in the list. Clearing
  // the written texts as well lets the same warnings appear again.
  m_pendingWarnings.clear();
  m_pendingIndex.clear();
  m_writtenWarnings.clear();
}
