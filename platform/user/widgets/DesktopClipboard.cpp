// The desktop's clipboard on QClipboard, with file lists in the desktop's own formats.

#include "platform/user/widgets/internal/DesktopClipboard.h"

#include "platform/win32/WinFileName.h"
#include "platform/win32/text/WinCase.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <QUrl>

#include <cstring>

namespace lumdex::widgets {
namespace {

// The list formats other programs read and write; desktopFiles() tries them in a fixed order, and
// putFileList() writes them together so that they agree.
const QString kUriList = QStringLiteral("text/uri-list");
const QString kGnomeFiles = QStringLiteral("x-special/gnome-copied-files");
const QString kKdeCut = QStringLiteral("application/x-kde-cutselection");
// Not a type of its own here: desktopFiles() looks for it as the first line of plain text.
const QByteArray kNautilus = QByteArrayLiteral("x-special/nautilus-clipboard");

QString qString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Ignores case, so "preferred dropeffect" matches as well; the -1 stands for a zero-terminated
// second string.
bool isDropEffect(const std::u16string& name) {
  return lumdex::compareNoCase(name.data(), static_cast<std::ptrdiff_t>(name.size()),
                               u"Preferred DropEffect", -1) == 0;
}

// Formats without a desktop meaning travel under a type of their own (a registered format's
// under its name, the drop effect's in one spelling).
QString ownType(UINT format, const std::u16string& name) {
  // An unnamed format goes by its decimal number: format 8 becomes "application/x-lumdex-cf-8".
  if (name.empty())
    return QStringLiteral("application/x-lumdex-cf-%1").arg(format);
  // MIME types are looked up by exact text, so one spelling lets an effect stored under one casing
  // be found under another.
  return QStringLiteral("application/x-lumdex-cf-") +
         (isDropEffect(name) ? QStringLiteral("Preferred DropEffect") : qString(name));
}

// The clipboard owns the result, which may go stale once the event loop runs: use it within the
// call and don't keep it. Null means no data.
const QMimeData* currentMime() {
  QClipboard* board = QGuiApplication::clipboard();
  return board ? board->mimeData() : nullptr;
}

// The file URI of a path's bytes: every byte but the unreserved ones and "/" percent-encoded.
QByteArray fileUri(const std::string& path) {
  return QByteArrayLiteral("file://") +
         QByteArray::fromStdString(path).toPercentEncoding(QByteArrayLiteral("/"));
}

// The system path of a file URI (the local host's only); empty for any other URI.
std::string pathOfUri(const QByteArray& text) {
  const QUrl url = QUrl::fromEncoded(text.trimmed());
  if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
    return {};
  if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
    return {};
  // Taken still encoded and decoded to bytes here; decoding through a QString would lose bytes
  // that aren't UTF-8.
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// The files another program (or this one) put on the clipboard, and whether they were cut.
struct DesktopFiles {
  std::vector<std::string> paths;
  bool cut = false;
};

// `first` skips the header lines of the format. Blank lines, "#" comment lines and URIs that
// pathOfUri() refuses add nothing.
void addUris(const QByteArrayList& lines, qsizetype first, DesktopFiles& files) {
  for (qsizetype i = first; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (line.isEmpty() || line.startsWith('#'))
      continue;
    std::string path = pathOfUri(line);
    if (!path.empty())
      files.paths.push_back(std::move(path));
  }
}

DesktopFiles desktopFiles(const QMimeData* mime) {
  DesktopFiles files;
  if (!mime)
    return files;
  if (mime->hasFormat(kGnomeFiles)) {
    const QByteArrayList lines = mime->data(kGnomeFiles).split('\n');
    files.cut = !lines.isEmpty() && lines.front().trimmed() == "cut";
    addUris(lines, 1, files);
  } else if (mime->hasFormat(kUriList)) {
    addUris(mime->data(kUriList).split('\n'), 0, files);
  } else if (mime->hasText()) {
    const QByteArrayList lines = mime->text().toUtf8().split('\n');
    // Needs the marker and the verb line, with URIs from the third line on; ordinary text
    // therefore yields no files.
    if (lines.size() >= 2 && lines[0].trimmed() == kNautilus) {
      files.cut = lines[1].trimmed() == "cut";
      addUris(lines, 2, files);
    }
  }
  // This mark can turn a list into a cut but does not undo a "cut" read above.
  if (mime->hasFormat(kKdeCut) && mime->data(kKdeCut).trimmed() == "1")
    files.cut = true;
  return files;
}

// Writes the desktop's file-list formats for the paths.
void putFileList(QMimeData& mime, const std::vector<std::string>& paths, bool cut) {
  // The verb comes first and each URI follows after a newline, with none at the end, while the URI
  // list ends each entry with CR LF.
  QByteArray uris, gnome = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
  QStringList text;
  for (const std::string& path : paths) {
    const QByteArray uri = fileUri(path);
    uris += uri + "\r\n";
    gnome += '\n' + uri;
    text << QFile::decodeName(QByteArray::fromStdString(path));
  }
  mime.setData(kUriList, uris);
  mime.setData(kGnomeFiles, gnome);
  // Replaces text set earlier; a text entry added after the list replaces this in turn.
  mime.setText(text.join(QLatin1Char('\n')));
  // The mark has to go for a copy: `mime` may hold one from an earlier list, and desktopFiles()
  // would then report a cut.
  if (cut)
    mime.setData(kKdeCut, QByteArrayLiteral("1"));
  else
    mime.removeFormat(kKdeCut);
}

// Fewer than four bytes count as no cut. The move bit decides, so 2 (move) and 3 (copy and move)
// are cuts and 1 (copy) is not.
bool cutEffect(const QByteArray& bytes) {
  DWORD effect = 0;
  if (bytes.size() < static_cast<qsizetype>(sizeof effect))
    return false;
  std::memcpy(&effect, bytes.constData(), sizeof effect);
  return effect & DROPEFFECT_MOVE;
}

// Absolute system paths of a CF_HDROP list's names (written with "\" or "/").
std::vector<std::string> systemPaths(const std::vector<BYTE>& data) {
  DROPFILES header{};
  std::vector<std::u16string> names;
  std::vector<std::string> paths;
  if (!user::readDropFiles(data.data(), data.size(), header, names))
    return paths;
  for (const std::u16string& name : names) {
    // A file URI needs an absolute path, so a relative name is resolved against the current
    // directory.
    std::string path = lumdex::systemPath(name.c_str());
    if (!path.starts_with('/'))
      path = QFile::encodeName(QDir::current().absoluteFilePath(QFile::decodeName(path.c_str())))
                 .toStdString();
    paths.push_back(std::move(path));
  }
  return paths;
}

// Adds one format a session set.
void add(QMimeData& mime, const user::ClipboardEntry& entry) {
  const std::vector<BYTE>& data = entry.data;
  if (entry.format == CF_UNICODETEXT) {
    const auto* units = reinterpret_cast<const char16_t*>(data.data());
    // Stops at the first zero or at the end of the data, so a missing terminator does no harm; an
    // odd last byte is ignored (7 bytes give at most 3 units).
    std::size_t length = 0;
    while (length < data.size() / 2 && units[length] != 0)
      ++length;
    mime.setText(QString::fromUtf16(units, static_cast<qsizetype>(length)));
  } else if (entry.format == CF_HDROP) {
    // An effect already in `mime` decides between cut and copy; without one the list is a copy.
    const QString effect = ownType(0, u"Preferred DropEffect");
    putFileList(mime, systemPaths(data), mime.hasFormat(effect) && cutEffect(mime.data(effect)));
  } else {
    const QByteArray bytes(reinterpret_cast<const char*>(data.data()),
                           static_cast<qsizetype>(data.size()));
    mime.setData(ownType(entry.format, entry.name), bytes);
    // The effect set after the list turns it into a cut or a copy.
    if (isDropEffect(entry.name) && mime.hasFormat(kGnomeFiles)) {
      // The cut state is spread over several formats, so the paths are read back and the whole
      // list is written again.
      DesktopFiles files = desktopFiles(&mime);
      putFileList(mime, files.paths, cutEffect(bytes));
    }
  }
}

} // namespace

void DesktopClipboard::clear() {
  if (QClipboard* board = QGuiApplication::clipboard())
    board->clear();
}

void DesktopClipboard::publish(const std::vector<user::ClipboardEntry>& entries) {
  QClipboard* board = QGuiApplication::clipboard();
  if (!board)
    return;
  // Starts from a copy of what is on the clipboard, so formats not set this time stay. The copy
  // must be finished before setMimeData(), which takes ownership of `mime` and drops the old
  // object.
  auto* mime = new QMimeData;
  if (const QMimeData* old = board->mimeData()) {
    for (const QString& type : old->formats())
      mime->setData(type, old->data(type));
  }
  // In the order given: for the same type the later entry wins.
  for (const user::ClipboardEntry& entry : entries)
    add(*mime, entry);
  board->setMimeData(mime);
}

bool DesktopClipboard::hasData(UINT format, const std::u16string& name) {
  const QMimeData* mime = currentMime();
  if (!mime)
    return false;
  if (format == CF_UNICODETEXT)
    return mime->hasText();
  // Keep these cases in step with data(), so that a format reported here can also be fetched.
  if (format == CF_HDROP)
    return !desktopFiles(mime).paths.empty();
  if (mime->hasFormat(ownType(format, name)))
    return true;
  // A file list alone is enough, because data() derives the effect from its cut state.
  return isDropEffect(name) && !desktopFiles(mime).paths.empty();
}

bool DesktopClipboard::data(UINT format, const std::u16string& name, std::vector<BYTE>& data) {
  const QMimeData* mime = currentMime();
  if (!mime)
    return false;
  if (format == CF_UNICODETEXT) {
    if (!mime->hasText())
      return false;
    const QString text = mime->text();
    // One unit more for the terminating zero: "ab" takes 3 units, 6 bytes.
    data.resize(static_cast<std::size_t>(text.size() + 1) * 2);
    std::memcpy(data.data(), text.utf16(), static_cast<std::size_t>(text.size()) * 2);
    data[data.size() - 2] = data[data.size() - 1] = 0;
    return true;
  }
  if (format == CF_HDROP) {
    const DesktopFiles files = desktopFiles(mime);
    if (files.paths.empty())
      return false;
    std::vector<std::u16string> paths;
    for (const std::string& path : files.paths)
      paths.push_back(lumdex::utf16FromSystemName(path));
    data = user::dropFilesBytes(paths, POINT{0, 0}, false);
    return true;
  }
  // Stored bytes go back unchanged and come before the derived effect below.
  const QString own = ownType(format, name);
  if (mime->hasFormat(own)) {
    const QByteArray bytes = mime->data(own);
    data.assign(bytes.begin(), bytes.end());
    return true;
  }
  if (!isDropEffect(name))
    return false;
  const DesktopFiles files = desktopFiles(mime);
  if (files.paths.empty())
    return false;
  // No effect was stored, so a list put there by another program answers with 2 (move) when cut
  // and 1 (copy) otherwise.
  const DWORD effect = files.cut ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  data.resize(sizeof effect);
  std::memcpy(data.data(), &effect, sizeof effect);
  return true;
}

} // namespace lumdex::widgets
