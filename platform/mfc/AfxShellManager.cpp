// The shell manager's folder browser.

#include "platform/mfc/AfxShellManager.h"

#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace {

QString qText(LPCTSTR text) {
  return text ? QString::fromUtf16(text) : QString();
}

std::u16string u16(const QString& text) {
  // The length goes along with the pointer, so the result is a full copy that stays valid after
  // the QString and its buffer are gone.
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

QWidget* ownerWidget(CWnd* parent) {
  // A null parent, or one without a window yet, falls through to the application's active window.
  // A child widget is replaced by its top-level window, over which the dialog opens.
  QWidget* widget = parent && parent->m_hWnd ? lumdex::widgets::widgetOf(parent->m_hWnd) : nullptr;
  return widget ? widget->window() : QApplication::activeWindow();
}

// The folder a script line chooses; empty for a cancel.
QString scriptedFolder(const std::u16string& line) {
  QStringList fields = QString::fromUtf16(line.data(), static_cast<qsizetype>(line.size()))
                           .split(QLatin1Char('\t'), Qt::SkipEmptyParts);
  if (fields.isEmpty())
    return {};
  const int button = lumdex::user::messageBoxAnswer(u16(fields.front()));
  if (button == IDCANCEL)
    return {};
  // A leading "OK" is dropped so that the folder comes first: "OK", tab, "C:/Work" gives
  // "C:/Work". "OK" alone leaves no field and counts as a cancel.
  if (button == IDOK)
    fields.removeFirst();
  return fields.isEmpty() ? QString() : fields.front();
}

} // namespace

BOOL CShellManager::BrowseForFolder(CString& folder, CWnd* parent, LPCTSTR initialFolder,
                                    LPCTSTR title, UINT flags) {
  const QString start = qText(initialFolder).replace(QLatin1Char('\\'), QLatin1Char('/'));
  QString chosen;
  if (lumdex::user::responderActive()) {
    const auto answer =
        lumdex::user::takeAnswer(u"BrowseForFolder", title ? title : u"", u16(start));
    // Without an answer `chosen` stays empty and ends in the same FALSE as a cancel.
    if (answer)
      chosen = scriptedFolder(*answer);
  } else {
    QFileDialog::Options options = QFileDialog::ShowDirsOnly;
    if (!(flags & BIF_NEWDIALOGSTYLE))
      options |= QFileDialog::ReadOnly;
    chosen = QFileDialog::getExistingDirectory(ownerWidget(parent), qText(title), start, options);
  }
  if (chosen.isEmpty())
    return FALSE;
  // Reached only with a choice, which keeps `folder` unchanged on cancel.
  folder = CString(u16(QDir::cleanPath(chosen)));
  return TRUE;
}
