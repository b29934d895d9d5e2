// The file dialog on Qt's QFileDialog, and the colour dialog on QColorDialog; both answered by the
// answer script under test.

#include "platform/mfc/dialogs/AfxDlgs.h"

#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace {

// Shows the file and colour choosers and carries their results through the OPENFILENAME and
// CHOOSECOLOR structures. DoModal asks either the answer script or a Qt dialog, then writes the
// outcome into m_ofn or m_cc. For files, the path getters afterwards only decode the buffer at
// m_ofn.lpstrFile, so they mean something only once that buffer holds a name. Both DoModal methods
// clear the error code below on entry, and it is kept per thread, so a failure is seen by the
// thread that ran the dialog.
thread_local DWORD tlsDialogError = 0;

QString qText(const char16_t* text) {
  return text ? QString::fromUtf16(text) : QString();
}

// The length is passed along with the pointer, so zeros inside the text survive the copy.
std::u16string u16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

// The pairs of an OPENFILENAME filter: texts and patterns ended by 0, the list by two.
struct Filter {
  QString text;
  QStringList patterns;
};

// Walks text and pattern pairs until an empty text. "Drawings", 0, "*.dwg;*.dxf", 0, 0 gives one
// Filter with the patterns *.dwg and *.dxf. A text with no pattern after it is dropped, null gives
// an empty list, and at most 256 pairs are read.
std::vector<Filter> parseFilter(LPCWSTR filter) {
  std::vector<Filter> result;
  if (!filter)
    return result;
  // Each part is bounded; a filter without its final zeros ends at the first empty part.
  const char16_t* at = filter;
  for (int pairs = 0; *at && pairs < 256; ++pairs) {
    const QString text = QString::fromUtf16(at);
    // The step of one more than the length passes the ending zero, so the pointer stands on the
    // next part or on the list's final zero.
    at += text.size() + 1;
    if (!*at)
      break;
    const QString patterns = QString::fromUtf16(at);
    at += patterns.size() + 1;
    result.push_back({text, patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)});
  }
  return result;
}

// "text (patterns)" as Qt's file dialog names a filter. A text that already ends with patterns
// in parentheses ("Drawings (*.dwg)") shows them once: that group becomes the filter's patterns.
QString nameFilter(const Filter& filter) {
  QString text = filter.text;
  const qsizetype open = text.lastIndexOf(QLatin1Char('('));
  // The group is cut only when it holds a star, so "Drawings (old)" with *.dwg stays whole and
  // becomes "Drawings (old) (*.dwg)". The patterns printed come from filter.patterns, not from the
  // text that was cut.
  if (text.endsWith(QLatin1Char(')')) && open >= 0 && text.indexOf(QLatin1Char('*'), open) >= 0)
    text = text.left(open).trimmed();
  return text + QStringLiteral(" (") + filter.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// Goes up to the top-level widget, so a dialog asked for by a child control belongs to the whole
// window. Null leaves the dialog without a parent.
QWidget* ownerWidget(HWND owner) {
  QWidget* widget = owner ? lumdex::widgets::widgetOf(owner) : nullptr;
  return widget ? widget->window() : nullptr;
}

// A script line: its button (IDOK, IDCANCEL) and the other fields.
int scriptAnswer(const std::u16string& line, QStringList& fields) {
  fields = QString::fromUtf16(line.data(), static_cast<qsizetype>(line.size()))
               .split(QLatin1Char('\t'), Qt::SkipEmptyParts);
  if (fields.isEmpty())
    return IDCANCEL;
  // The first field is taken off only if it reads as one of the two buttons. Otherwise it stays as
  // data and the line counts as IDOK, so a line holding just a path accepts that path.
  const int button = lumdex::user::messageBoxAnswer(u16(fields.front()));
  if (button == IDOK || button == IDCANCEL) {
    fields.removeFirst();
    return button;
  }
  return IDOK;
}

bool exists(const QString& path) {
  return QFileInfo::exists(path);
}

} // namespace

// DoModal returns IDCANCEL both when the user cancels and when the buffer is too small; this code
// tells them apart, being 0 in the first case and FNERR_BUFFERTOOSMALL in the second.
DWORD CommDlgExtendedError() {
  return tlsDialogError;
}

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName,
                         DWORD flags, LPCTSTR filter, CWnd* parent, DWORD, BOOL)
    : m_bOpenFileDialog(openFileDialog) {
  m_pParentWnd = parent;
  // The buffer starts as 260 zeros and at most 259 characters are copied in, so a longer name is
  // cut and the last zero remains.
  m_fileName.assign(260, u'\0');
  if (fileName) {
    const std::u16string name = fileName;
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 259), m_fileName.begin());
  }
  m_strDefExt = defaultExtension ? defaultExtension : u"";
  m_ofn.lStructSize = sizeof(OPENFILENAMEW);
  m_ofn.Flags = flags | OFN_EXPLORER;
  // The structure points into members of this object: m_fileName, m_strDefExt and m_strFilter.
  // Changing one of them later can move its storage and leave the pointer stale.
  m_ofn.lpstrFile = m_fileName.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_fileName.size());
  m_ofn.lpstrDefExt = defaultExtension ? m_strDefExt.GetString() : nullptr;
  m_ofn.nFilterIndex = 1;
  if (filter) {
    m_strFilter = filter;
    // Turns "Drawings|*.dwg||" into the zero-separated list that parseFilter reads. It must come
    // before GetString, whose pointer is what the structure keeps.
    m_strFilter.Replace(u'|', u'\0');
    m_ofn.lpstrFilter = m_strFilter.GetString();
  }
}

// Asks, completes and checks the names, and asks again when a check refuses them. Only an accepted
// choice reaches the buffer; a cancel leaves the buffer and the filter index as they were.
INT_PTR CFileDialog::DoModal() {
  tlsDialogError = 0;
  CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  HWND owner = m_ofn.hwndOwner ? m_ofn.hwndOwner : AfxHwndOf(parent);
  const std::vector<Filter> filters = parseFilter(m_ofn.lpstrFilter);
  QStringList names;
  for (const Filter& filter : filters)
    names << nameFilter(filter);
  // Filter indexes count from 1, and 0 here means there are no filters. With three filters, an
  // index of 0 becomes 1 and 9 becomes 3, which keeps names[filterIndex - 1] in range below.
  const int filterIndex = filters.empty() ? 0
                                          : std::clamp<int>(static_cast<int>(m_ofn.nFilterIndex), 1,
                                                            static_cast<int>(filters.size()));
  const bool multiple = m_bOpenFileDialog && (m_ofn.Flags & OFN_ALLOWMULTISELECT);
  const QString title = qText(m_ofn.lpstrTitle);
  // The name given in the buffer (a path or a name), and the folder to start in.
  QString given =
      m_ofn.lpstrFile && m_ofn.nMaxFile > 0
          ? QString::fromUtf16(m_ofn.lpstrFile,
                               std::find(m_ofn.lpstrFile, m_ofn.lpstrFile + m_ofn.nMaxFile, u'\0') -
                                   m_ofn.lpstrFile)
          : QString();
  given.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QString folder = qText(m_ofn.lpstrInitialDir).replace(QLatin1Char('\\'), QLatin1Char('/'));

  QStringList chosen;
  int chosenFilter = filterIndex;
  while (true) {
    chosen.clear();
    if (lumdex::user::responderActive()) {
      // Each round takes a new answer, so a script whose name is refused by the checks needs
      // another line. When there is none, the dialog is cancelled.
      const auto answer = lumdex::user::takeAnswer(m_bOpenFileDialog ? u"FileOpen" : u"FileSave",
                                                   u16(title), u16(names.join(QLatin1Char('\n'))));
      QStringList fields;
      if (!answer || scriptAnswer(*answer, fields) != IDOK)
        return IDCANCEL;
      // Fields are names except for "filter=2", which picks the second filter. Text that is not a
      // number gives 0, which the range check after the loop ignores.
      for (const QString& field : fields) {
        if (field.startsWith(QLatin1String("filter=")))
          chosenFilter = field.mid(7).toInt();
        else
          chosen << field;
      }
      if (chosen.isEmpty())
        return IDCANCEL;
    } else {
      QFileDialog dialog(ownerWidget(owner), title);
      dialog.setOption(QFileDialog::DontUseNativeDialog, true);
      dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
      dialog.setFileMode(multiple ? QFileDialog::ExistingFiles
                         : m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST)
                             ? QFileDialog::ExistingFile
                             : QFileDialog::AnyFile);
      // The overwrite question is asked below, as the flag says.
      dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
      if (!names.isEmpty()) {
        dialog.setNameFilters(names);
        dialog.selectNameFilter(names[filterIndex - 1]);
      }
      const QFileInfo start(given);
      // The initial folder wins over the folder of the given name, and a relative name sets no
      // folder. In either case only the file name part is selected.
      if (!folder.isEmpty())
        dialog.setDirectory(folder);
      else if (!given.isEmpty() && start.isAbsolute())
        dialog.setDirectory(start.absolutePath());
      if (!given.isEmpty())
        dialog.selectFile(start.fileName());
      if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
      chosen = dialog.selectedFiles();
      // A filter name that isn't found gives -1 + 1 = 0, which leaves nFilterIndex unchanged
      // later.
      if (!names.isEmpty())
        chosenFilter = static_cast<int>(names.indexOf(dialog.selectedNameFilter())) + 1;
    }
    if (!multiple && chosen.size() > 1)
      chosen = QStringList{chosen.front()};
    // A name without an extension takes the default one.
    if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt) {
      for (QString& path : chosen) {
        // The suffix is what follows the last dot: "plan" with the default "dwg" becomes
        // "plan.dwg", while "plan.v2" already counts as having one. This runs before the checks so
        // that they test the final name.
        if (QFileInfo(path).suffix().isEmpty())
          path += QLatin1Char('.') + QString::fromUtf16(m_ofn.lpstrDefExt);
      }
    }
    // The checks the flags ask for; a refusal shows the question again.
    bool again = false;
    // The first refusal ends the checks for the whole choice, so the user sees one message and
    // then chooses all the names again.
    for (const QString& path : chosen) {
      const QFileInfo info(path);
      if ((m_ofn.Flags & OFN_PATHMUSTEXIST) && !QFileInfo(info.absolutePath()).isDir()) {
        AfxMessageBox(u16(info.absolutePath() + QStringLiteral("\n路径不存在。")).c_str(),
                      MB_OK | MB_ICONWARNING);
        again = true;
        break;
      }
      if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !exists(path)) {
        AfxMessageBox(
            u16(info.fileName() + QStringLiteral("\n找不到文件。请检查文件名是否正确。")).c_str(),
            MB_OK | MB_ICONWARNING);
        again = true;
        break;
      }
      if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && exists(path) &&
          AfxMessageBox(u16(info.fileName() + QStringLiteral(" 已存在。\n要替换它吗？")).c_str(),
                        MB_YESNO | MB_ICONWARNING) != IDYES) {
        again = true;
        break;
      }
    }
    if (!again)
      break;
  }
  if (chosenFilter >= 1 && chosenFilter <= static_cast<int>(filters.size()))
    m_ofn.nFilterIndex = static_cast<DWORD>(chosenFilter);

  // The names into the caller's buffer: one path, or the folder and the names, each ended by 0
  // and the list by another.
  std::u16string names16;
  // For one path, "C:/a/b.dwg" takes 10 characters and two zeros, 12 in all. For two files in
  // C:/a, the buffer gets "C:/a", "b.dwg", "c.dwg", each with its zero, and the final zero: 5 + 6
  // + 6 + 1 = 18. The list form has room for one folder, taken from the first path.
  if (chosen.size() == 1) {
    names16 =
        u16(QDir::toNativeSeparators(chosen.front()).replace(QLatin1Char('\\'), QLatin1Char('/')));
    names16.push_back(u'\0');
  } else {
    names16 = u16(QFileInfo(chosen.front()).absolutePath());
    names16.push_back(u'\0');
    for (const QString& path : chosen) {
      names16 += u16(QFileInfo(path).fileName());
      names16.push_back(u'\0');
    }
  }
  names16.push_back(u'\0');
  // The size compared includes the zeros. On failure the first character of the buffer receives
  // the needed size, capped at 65535, instead of a name, so the path getters must not be used
  // after it.
  if (!m_ofn.lpstrFile || names16.size() > m_ofn.nMaxFile) {
    tlsDialogError = FNERR_BUFFERTOOSMALL;
    if (m_ofn.lpstrFile && m_ofn.nMaxFile >= 1)
      m_ofn.lpstrFile[0] = static_cast<char16_t>(std::min<std::size_t>(names16.size(), 0xFFFF));
    return IDCANCEL;
  }
  std::copy(names16.begin(), names16.end(), m_ofn.lpstrFile);
  const QString first = QString::fromUtf16(m_ofn.lpstrFile);
  const qsizetype slash = first.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = first.lastIndexOf(QLatin1Char('.'));
  // Reading stops at the first zero, so first is the whole path or just the folder. "C:/a/b.dwg"
  // gives offset 5 and extension 7; a list starting with "C:/a" gives offset 4 + 1 = 5, past the
  // folder's zero, and extension 0.
  m_ofn.nFileOffset = static_cast<WORD>(chosen.size() == 1 ? slash + 1 : first.size() + 1);
  m_ofn.nFileExtension = static_cast<WORD>(chosen.size() == 1 && dot > slash ? dot + 1 : 0);
  return IDOK;
}

CString CFileDialog::GetPathName() const {
  if (!m_ofn.lpstrFile)
    return CString();
  const CString first(m_ofn.lpstrFile);
  // With several names the first path is the folder followed by the first name.
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > first.GetLength()) {
    POSITION position = GetStartPosition();
    return position ? GetNextPathName(position) : CString();
  }
  return first;
}

// Accepts both kinds of slash, because the buffer may still hold the name given by the caller.
// With no slash the result is -1 + 1 = 0, so the whole text is the name.
CString CFileDialog::GetFileName() const {
  const CString path = GetPathName();
  const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
  return path.Mid(slash + 1);
}

// Searches the name and not the path, so a dot in a folder's name doesn't count. "a.tar.gz" gives
// "gz" here and "a.tar" from GetFileTitle; without a dot, this is empty and the title is the full
// name.
CString CFileDialog::GetFileExt() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind(u'.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind(u'.');
  return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const {
  const CString path = GetPathName();
  const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
  return slash < 0 ? CString() : path.Left(slash);
}

// A position is a pointer into the name buffer, so it holds only while that buffer stays in place
// and unchanged. An empty buffer gives null, which ends a caller's loop before it starts.
POSITION CFileDialog::GetStartPosition() const {
  if (!m_ofn.lpstrFile || !m_ofn.lpstrFile[0])
    return nullptr;
  return reinterpret_cast<POSITION>(m_ofn.lpstrFile);
}

// Returns one full path and moves the position on. With "C:/a", "b.dwg", "c.dwg" in the buffer,
// the first call returns C:/a/b.dwg and points to c.dwg; the second returns C:/a/c.dwg and sets
// null, as the final zero follows.
CString CFileDialog::GetNextPathName(POSITION& position) const {
  const char16_t* at = reinterpret_cast<const char16_t*>(position);
  const char16_t* buffer = m_ofn.lpstrFile;
  const char16_t* end = buffer ? buffer + m_ofn.nMaxFile : nullptr;
  // A position outside the buffer, such as one kept from a buffer since replaced, ends the walk
  // with an empty path.
  if (!at || !buffer || at < buffer || at >= end) {
    position = nullptr;
    return CString();
  }
  const std::u16string folder = buffer;
  const char16_t* firstName = buffer + folder.size() + 1;
  // One path alone: the whole path.
  if (firstName >= end || !*firstName) {
    position = nullptr;
    return CString(folder);
  }
  // The start position points to the folder, so the first call moves on to the first name.
  if (at == buffer)
    at = firstName;
  const std::u16string name(at, std::find(at, end, u'\0'));
  const char16_t* next = at + name.size() + 1;
  position =
      next < end && *next ? reinterpret_cast<POSITION>(const_cast<char16_t*>(next)) : nullptr;
  return CString(folder + u"/" + name);
}

// The colour dialog.
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) {
  m_pParentWnd = parent;
  m_cc.lStructSize = sizeof(CHOOSECOLORW);
  m_cc.rgbResult = initial;
  // CC_RGBINIT is always added, so the initial colour given here is the one DoModal starts from,
  // unless the caller clears the flag.
  m_cc.Flags = flags | CC_RGBINIT;
  m_cc.lpCustColors = m_customColors;
  for (COLORREF& custom : m_customColors)
    custom = RGB(255, 255, 255);
}

INT_PTR CColorDialog::DoModal() {
  tlsDialogError = 0;
  const COLORREF initial = (m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : 0;
  if (lumdex::user::responderActive()) {
    CString current;
    current.Format(u"#%02X%02X%02X", GetRValue(initial), GetGValue(initial), GetBValue(initial));
    const auto answer = lumdex::user::takeAnswer(u"ColorDialog", u"", current.str());
    QStringList fields;
    if (!answer || scriptAnswer(*answer, fields) != IDOK)
      return IDCANCEL;
    // A script that presses IDOK without a colour accepts the current one, and rgbResult stays as
    // it is.
    if (fields.isEmpty())
      return IDOK;
    const QString colour = fields.front().trimmed();
    if (colour.startsWith(QLatin1Char('#')) && colour.size() == 7) {
      bool ok = false;
      const uint value = colour.mid(1).toUInt(&ok, 16);
      if (!ok)
        return IDCANCEL;
      // The text has red first, while a COLORREF keeps red in its lowest byte, so the channels are
      // taken apart and joined by RGB: "#FF8000" becomes RGB(255, 128, 0).
      m_cc.rgbResult = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
      return IDOK;
    }
    // The other form is three decimal channels, such as "255,128,0". A wrong count, or a channel
    // outside 0 to 255, cancels the dialog and leaves rgbResult untouched.
    const QStringList parts = colour.split(QLatin1Char(','));
    if (parts.size() != 3)
      return IDCANCEL;
    int channel[3];
    for (int i = 0; i < 3; ++i) {
      bool ok = false;
      channel[i] = parts[i].trimmed().toInt(&ok);
      if (!ok || channel[i] < 0 || channel[i] > 255)
        return IDCANCEL;
    }
    m_cc.rgbResult = RGB(channel[0], channel[1], channel[2]);
    return IDOK;
  }
  CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  HWND owner = m_cc.hwndOwner ? m_cc.hwndOwner : AfxHwndOf(parent);
  QColorDialog dialog(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)),
                      ownerWidget(owner));
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  // Qt keeps its custom colours for the whole application, so the caller's are loaded before each
  // showing, with white where there is no array. Both loops stop at 16, the size of
  // m_customColors, and at Qt's own count.
  for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
    const COLORREF custom = m_cc.lpCustColors ? m_cc.lpCustColors[i] : RGB(255, 255, 255);
    QColorDialog::setCustomColor(i,
                                 QColor(GetRValue(custom), GetGValue(custom), GetBValue(custom)));
  }
  if (dialog.exec() != QDialog::Accepted)
    return IDCANCEL;
  const QColor chosen = dialog.selectedColor();
  m_cc.rgbResult = RGB(chosen.red(), chosen.green(), chosen.blue());
  // The custom colours go back only on acceptance; after a cancel the caller's array is unchanged.
  for (int i = 0; i < 16 && i < QColorDialog::customCount() && m_cc.lpCustColors; ++i) {
    const QColor custom = QColorDialog::customColor(i);
    m_cc.lpCustColors[i] = RGB(custom.red(), custom.green(), custom.blue());
  }
  return IDOK;
}
