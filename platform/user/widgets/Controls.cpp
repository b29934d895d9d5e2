// The plain controls on Qt widgets: "Edit", "Static", "Button", "ComboBox", "ListBox",
// "msctls_progress32" and "msctls_updown32". Each answers the messages of its kind, notifies
// its parent with WM_COMMAND (or WM_NOTIFY) and asks the parent for its colours before it paints.

#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinPaintTarget.h"
#include "platform/user/WinControls.h"
#include "platform/user/WinCursor.h"
#include "platform/user/WinResources.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/internal/BindingWidgets.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace lumdex::widgets {
namespace {

// A null pointer gives a null QString, so callers can hand on an lParam or a window name without
// testing it. The text must end in a zero unit, since no length is passed.
QString qText(LPCWSTR text) {
  return text ? QString::fromUtf16(text) : QString();
}

// A static control's text as its label shows it: "&&" is one "&", and "&" before a character
// marks that character as the mnemonic, drawn underlined (rich text then, the rest escaped).
// SS_NOPREFIX (0x80) shows every "&" as it is.
void setStaticText(QLabel* label, const QString& text, bool noPrefix) {
  if (noPrefix) {
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return;
  }
  QString plain;
  QString rich;
  bool marked = false;
  // Both forms are built side by side, because only the end of the loop tells which one is wanted.
  // For "&Save && exit" the plain form is "Save & exit"; the rich form has the S underlined and
  // the remaining "&" escaped.
  for (qsizetype i = 0; i < text.size(); ++i) {
    QString unit(text[i]);
    // An "&" at the very end has nothing to mark and stays as it is. Otherwise the index moves on,
    // so the pair is used up in one turn and the second "&" of "&&" is not read as a new mark.
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
      unit = QString(text[++i]);
      // Only the first mark is underlined; a later one loses its "&" and its character goes on as
      // ordinary text.
      if (unit != QLatin1String("&") && !marked) {
        marked = true;
        plain += unit;
        rich += QStringLiteral("<u>") + unit.toHtmlEscaped() + QStringLiteral("</u>");
        continue;
      }
    }
    plain += unit;
    // Rich text treats a newline as a space, so it needs a break tag, and escaping keeps a "<" in
    // the text from being read as a tag.
    rich += unit == QLatin1String("\n") ? QStringLiteral("<br>") : unit.toHtmlEscaped();
  }
  // The format is set in both cases, since a QLabel otherwise guesses it from the text.
  label->setTextFormat(marked ? Qt::RichText : Qt::PlainText);
  label->setText(marked ? rich : plain);
}

// Read afresh at each call, so a style changed later, for example by BM_SETSTYLE, counts from then
// on.
DWORD styleOf(HWND window) {
  return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}

// Notifications go to the parent with the control's id.
void notifyParent(HWND control, int code) {
  // The id goes in the low word of wParam and the code in the high word: id 5 with code 3 gives
  // 0x00030005. SendMessageW returns after the parent has handled the message, so the control may
  // have changed by then.
  HWND parent = GetParent(control);
  if (parent)
    SendMessageW(parent, WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), static_cast<WORD>(code)),
                 reinterpret_cast<LPARAM>(control));
}

// Copies text into a caller's buffer of `capacity` units; the length copied.
LRESULT copyText(const QString& text, WPARAM capacity, LPARAM buffer) {
  // The capacity includes the ending zero: with capacity 4, "Hello" is copied as "Hel" and the
  // answer is 3. A null buffer or a capacity of 0 writes nothing, which also keeps the subtraction
  // below from going under zero.
  auto* out = reinterpret_cast<char16_t*>(buffer);
  if (!out || capacity == 0)
    return 0;
  const auto length = std::min<qsizetype>(static_cast<qsizetype>(capacity) - 1, text.size());
  std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), length, out);
  out[length] = 0;
  return static_cast<LRESULT>(length);
}

// The Qt font of a GDI font: the family and pixel size the fonts layer resolved for it.
QFont qtFont(HFONT font) {
  QFont result;
  // The font is measured by selecting it into a memory device context. The old object is selected
  // back before the context is deleted, so that the font is not left in use.
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, font);
  TEXTMETRICW metrics{};
  // Height less internal leading is the em height, which is what a Qt pixel size means: 16 with a
  // leading of 3 gives 13. The floor of 1 is there because Qt does not accept a size of 0 or less.
  if (GetTextMetricsW(hdc, &metrics))
    result.setPixelSize(std::max<LONG>(1, metrics.tmHeight - metrics.tmInternalLeading));
  // The structure is followed by its strings, so the first call asks for the full size and the
  // second one fills the buffer. If the size is too small for the structure, the family stays Qt's
  // default.
  const UINT size = GetOutlineTextMetricsW(hdc, 0, nullptr);
  if (size >= sizeof(OUTLINETEXTMETRICW)) {
    std::vector<char> buffer(size);
    auto* outline = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (GetOutlineTextMetricsW(hdc, size, outline)) {
      // otmpFamilyName holds a byte offset from the start of the structure, not an address, and is
      // checked against the size of the buffer before use.
      const auto offset = reinterpret_cast<std::uintptr_t>(outline->otmpFamilyName);
      if (offset > 0 && offset < size)
        result.setFamily(
            QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data() + offset)));
    }
    // Normal is 400 and bold 700; a semi-bold 600 already counts as bold here.
    if (metrics.tmWeight >= 600)
      result.setBold(true);
  }
  SelectObject(hdc, old);
  DeleteDC(hdc);
  return result;
}

// The parent's colours for the control (WM_CTLCOLOR*), applied to the widget's palette.
void askColours(HWND control, QWidget* widget, UINT message) {
  HWND parent = GetParent(control);
  if (!parent)
    return;
  HDC hdc = GetDC(control);
  // The defaults are set before the parent is asked, so a parent that leaves the colours alone
  // gets the system ones. It can answer in two ways: by the colours it sets in hdc and by the
  // brush it returns.
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(hdc, GetSysColor(message == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE));
  const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
      parent, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control)));
  // The colours live in the context, so they are read before it is released.
  const COLORREF text = GetTextColor(hdc);
  const COLORREF back = GetBkColor(hdc);
  ReleaseDC(control, hdc);
  LOGBRUSH description{};
  // A solid brush decides the background; with no brush, or a patterned one, the background colour
  // of the context is used.
  const bool filled = brush && GetObjectW(brush, sizeof description, &description) &&
                      description.lbStyle == BS_SOLID;
  const COLORREF fill = filled ? description.lbColor : back;
  const auto qColour = [](COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  };
  QPalette palette = widget->palette();
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    palette.setColor(role, qColour(text));
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
    palette.setColor(role, qColour(fill));
  // Setting the palette brings another paint, which asks the parent again. The comparison ends the
  // circle: when the answer is the same as before, nothing is set and no further paint is
  // requested.
  if (palette != widget->palette()) {
    // The background of this paint is already drawn: the next one shows the new colours.
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    widget->update();
  }
}

// Asks for colours before each paint of the control's widget.
class ColourFilter : public QObject {
public:
  ColourFilter(HWND control, UINT message, QObject* parent)
      : QObject(parent), m_control(control), m_message(message) {}
  bool eventFilter(QObject* object, QEvent* event) override {
    // m_asking stops a second question while the first is still open, since the parent's handler
    // may itself make this widget paint. IsWindow covers a widget that outlives its window.
    if (event->type() == QEvent::Paint && !m_asking && IsWindow(m_control)) {
      m_asking = true;
      askColours(m_control, static_cast<QWidget*>(object), m_message);
      m_asking = false;
    }
    // The paint goes on to the widget in either case; true would swallow it.
    return false;
  }

private:
  HWND m_control;
  UINT m_message;
  bool m_asking = false;
};

// A bitmap static control: the resource's picture scaled to fill the control, made again from
// the file at each change of size, so that only the scaled copy is held.
class BitmapLabel : public QLabel {
public:
  explicit BitmapLabel(QString path) : m_path(std::move(path)) {}

protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    const qreal ratio = devicePixelRatioF();
    // The size is in device pixels: a label of 100 by 50 at ratio 1.5 gets a picture of 150 by 75,
    // and setDevicePixelRatio below makes that cover 100 by 50 again.
    const QSize size = contentsRect().size() * ratio;
    if (size.isEmpty()) {
      setPixmap(QPixmap());
      return;
    }
    // The held picture already fits, so the file is not read again.
    if (pixmap().size() == size)
      return;
    QPixmap scaled = QPixmap::fromImage(
        QImage(m_path).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    scaled.setDevicePixelRatio(ratio);
    setPixmap(scaled);
  }

private:
  QString m_path;
};

template <class Widget>
Widget* widgetAs(HWND window) {
  // Null when the window has no widget yet, as in WM_CREATE, or has one of another type; the
  // procedures test for it before use.
  return dynamic_cast<Widget*>(widgetOf(window));
}

// Messages every control answers the same way.
bool commonMessage(HWND window, QWidget* widget, UINT message, WPARAM wParam, LRESULT& result) {
  // True means the message is answered, with the answer in result. A null widget skips just the
  // widget's part.
  switch (message) {
  case WM_SETFONT:
    if (widget)
      widget->setFont(qtFont(reinterpret_cast<HFONT>(wParam)));
    // The default procedure gets the font too, with 0 as the redraw flag; setFont has already
    // scheduled a repaint.
    DefWindowProcW(window, message, wParam, 0);
    result = 0;
    return true;
  case WM_ENABLE:
    if (widget)
      widget->setEnabled(wParam != 0);
    result = 0;
    return true;
  default:
    return false;
  }
}

// Edit.
LRESULT editProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // At most one of line and text is set, as WM_CREATE makes either a QLineEdit or, with
  // ES_MULTILINE, a QPlainTextEdit. Both are null until then, so the cases test them before use.
  QWidget* widget = widgetOf(window);
  auto* line = dynamic_cast<QLineEdit*>(widget);
  auto* text = dynamic_cast<QPlainTextEdit*>(widget);
  LRESULT result = 0;
  if (commonMessage(window, widget, message, wParam, result))
    return result;
  switch (message) {
  case WM_CREATE: {
    const DWORD style = styleOf(window);
    QWidget* made = nullptr;
    if (style & ES_MULTILINE) {
      auto* edit = new QPlainTextEdit;
      edit->setReadOnly(style & ES_READONLY);
      edit->setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
      // textChanged fires for changes made by the program as well as by typing, so a WM_SETTEXT
      // that alters the text also sends EN_CHANGE. The widget is the context object, so the
      // connection ends with it.
      QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                       [window] { notifyParent(window, EN_CHANGE); });
      made = edit;
    } else {
      auto* edit = new QLineEdit;
      edit->setReadOnly(style & ES_READONLY);
      // A plain border or the extended client edge asks for Qt's frame.
      edit->setFrame((style & WS_BORDER) ||
                     (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
      if (style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
      edit->setAlignment((style & ES_RIGHT)    ? Qt::AlignRight
                         : (style & ES_CENTER) ? Qt::AlignHCenter
                                               : Qt::AlignLeft);
      QObject::connect(edit, &QLineEdit::textChanged, edit,
                       [window] { notifyParent(window, EN_CHANGE); });
      made = edit;
    }
    made->setFocusPolicy(Qt::StrongFocus);
    // The widget is the filter's Qt parent, so the filter is deleted along with it.
    made->installEventFilter(new ColourFilter(window, WM_CTLCOLOREDIT, made));
    auto* create = reinterpret_cast<LPCREATESTRUCTW>(lParam);
    // The widget must be hosted before the text is sent: WM_SETTEXT looks it up through widgetOf,
    // and without it the starting text would not reach it.
    hostWidget(window, made);
    if (create && create->lpszName && *create->lpszName)
      SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(create->lpszName));
    return 0;
  }
  case WM_SETTEXT:
    if (line) {
      line->setText(qText(reinterpret_cast<LPCWSTR>(lParam)));
      // A new text shows from its start, the caret before it.
      line->setCursorPosition(0);
    } else if (text)
      text->setPlainText(qText(reinterpret_cast<LPCWSTR>(lParam)));
    DefWindowProcW(window, message, wParam, lParam);
    return TRUE;
  case WM_GETTEXT:
    return copyText(line ? line->text() : text ? text->toPlainText() : QString(), wParam, lParam);
  case WM_GETTEXTLENGTH:
    // Counted in UTF-16 units without the ending zero, so WM_GETTEXT needs a capacity one larger
    // to deliver the whole text.
    return line ? line->text().size() : text ? text->toPlainText().size() : 0;
  case WM_CHAR: {
    // Typed or sent, a character goes in at the caret.
    const auto unit = static_cast<char16_t>(wParam);
    // A read-only field drops the character. 8 is backspace, and other control characters are
    // ignored, so Enter (13) does nothing in a single line, while the multi-line branch below
    // turns it into a new line.
    if (line && !line->isReadOnly()) {
      if (unit == 8)
        line->backspace();
      else if (unit >= 0x20 && unit != 0x7F)
        line->insert(QString(QChar(unit)));
    } else if (text && !text->isReadOnly()) {
      if (unit == 8)
        text->textCursor().deletePreviousChar();
      else if (unit == 13 || unit >= 0x20)
        text->insertPlainText(unit == 13 ? QStringLiteral("\n") : QString(QChar(unit)));
    }
    return 0;
  }
  case WM_KEYDOWN: {
    // Keys that make characters wait for WM_CHAR; the others reach the widget.
    const auto* extra = user::currentMessageExtra(window, message, wParam, lParam);
    // A key whose text is printable, backspace or Enter is held back here, because WM_CHAR puts
    // the same character in; passing both on could enter it twice. With the control flag set, the
    // key goes on to the default procedure.
    const bool character = extra && !extra->text.empty() && !extra->control &&
                           (extra->text[0] >= 0x20 || extra->text[0] == 8 || extra->text[0] == 13);
    if (character)
      return 0;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  case EM_SETSEL:
    // A negative start removes the selection, and a negative end means the end of the text. In
    // "Hello", 1 and 3 select two characters, "el"; 0 and -1 select all five; an end of 99 is cut
    // to 5.
    if (line) {
      const int length = static_cast<int>(line->text().size());
      const int start = static_cast<int>(static_cast<LONG_PTR>(wParam));
      const int end = static_cast<int>(lParam);
      if (start < 0)
        line->deselect();
      else
        line->setSelection(start, (end < 0 ? length : std::min(end, length)) - start);
    } else if (text) {
      if (static_cast<LONG_PTR>(wParam) == 0 && lParam == -1)
        text->selectAll();
    }
    return 0;
  case EM_GETSEL: {
    int start = 0;
    int end = 0;
    // With "el" selected in "Hello" the answer is 1 and 3; without a selection both ends are the
    // caret. The return value has 16 bits for each end, so a position beyond 65535 can be read
    // only through the two pointers, either of which may be null.
    if (line) {
      start = line->hasSelectedText() ? static_cast<int>(line->selectionStart())
                                      : static_cast<int>(line->cursorPosition());
      end = start + static_cast<int>(line->selectedText().size());
    } else if (text) {
      start = text->textCursor().selectionStart();
      end = text->textCursor().selectionEnd();
    }
    if (wParam)
      *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
    if (lParam)
      *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
    return MAKELRESULT(static_cast<WORD>(start), static_cast<WORD>(end));
  }
  case EM_REPLACESEL:
    if (line)
      line->insert(qText(reinterpret_cast<LPCWSTR>(lParam)));
    else if (text)
      text->insertPlainText(qText(reinterpret_cast<LPCWSTR>(lParam)));
    return 0;
  case EM_SETREADONLY:
    if (line)
      line->setReadOnly(wParam != 0);
    else if (text)
      text->setReadOnly(wParam != 0);
    return TRUE;
  case EM_LIMITTEXT:
    // 0 lifts the limit. A larger WPARAM is cut down before the cast, since it could turn into a
    // negative int.
    if (line)
      line->setMaxLength(wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE))
                                : 0x7FFFFFFE);
    return 0;
  case EM_GETLINECOUNT:
    return text ? text->document()->blockCount() : 1;
  case EM_LINESCROLL:
    if (text)
      text->verticalScrollBar()->setValue(text->verticalScrollBar()->value() +
                                          static_cast<int>(lParam));
    return TRUE;
  case EM_SCROLLCARET:
    if (text)
      text->ensureCursorVisible();
    return TRUE;
  case EM_GETMODIFY:
    return line ? line->isModified() : text ? text->document()->isModified() : 0;
  case EM_SETMODIFY:
    if (line)
      line->setModified(wParam != 0);
    else if (text)
      text->document()->setModified(wParam != 0);
    return 0;
  case WM_COPY:
    if (line)
      line->copy();
    else if (text)
      text->copy();
    return 0;
  case WM_CLEAR:
    if (line)
      line->del();
    return 0;
  case WM_GETDLGCODE:
    // DLGC_WANTALLKEYS makes a dialog leave Enter and Tab to a multi-line field; with a single
    // line the dialog may use them itself. DLGC_WANTARROWS keeps the arrow keys from moving the
    // focus.
    return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
           ((styleOf(window) & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
  case WM_SETFOCUS:
    notifyParent(window, EN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    notifyParent(window, EN_KILLFOCUS);
    return 0;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Static.
LRESULT staticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* label = widgetAs<QLabel>(window);
  LRESULT result = 0;
  if (commonMessage(window, label, message, wParam, result))
    return result;
  switch (message) {
  case WM_CREATE: {
    const DWORD style = styleOf(window);
    // The type is a number in the low bits and not a set of flags, so it is masked out and
    // compared as a whole.
    const DWORD kind = style & SS_TYPEMASK;
    auto* create = reinterpret_cast<LPCREATESTRUCTW>(lParam);
    // The text of a bitmap control names the bitmap resource ("#371"), which fills the control.
    const auto* bitmap = kind == SS_BITMAP && create
                             ? lumdex::user::findImage(lumdex::user::ImageKind::Bitmap,
                                                       lumdex::user::resourceId(create->lpszName))
                             : nullptr;
    // If no bitmap is found, an empty label takes its place, so the window still gets a widget.
    auto* made = bitmap ? new BitmapLabel(QString::fromUtf8(bitmap->path)) : new QLabel;
    made->setAlignment((kind == SS_RIGHT    ? Qt::AlignRight
                        : kind == SS_CENTER ? Qt::AlignHCenter
                                            : Qt::AlignLeft) |
                       ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
    // The three plain text kinds break long lines at words; a kind such as SS_LEFTNOWORDWRAP does
    // not.
    made->setWordWrap(kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT);
    made->installEventFilter(new ColourFilter(window, WM_CTLCOLORSTATIC, made));
    hostWidget(window, made);
    // The name of a bitmap control names a resource, so it must not go on to WM_SETTEXT as text to
    // show.
    if (kind == SS_BITMAP)
      return 0;
    if (create && create->lpszName)
      SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(create->lpszName));
    return 0;
  }
  case WM_SETTEXT:
    // A label that is given text drops its picture, so a bitmap control leaves its label alone
    // here.
    if (label && (styleOf(window) & SS_TYPEMASK) != SS_BITMAP)
      setStaticText(label, qText(reinterpret_cast<LPCWSTR>(lParam)), (styleOf(window) & 0x80) != 0);
    return DefWindowProcW(window, message, wParam, lParam);
  case WM_LBUTTONUP:
    if (styleOf(window) & SS_NOTIFY)
      notifyParent(window, 0); // STN_CLICKED
    return DefWindowProcW(window, message, wParam, lParam);
  case WM_GETDLGCODE:
    return DLGC_STATIC;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Buttons: push buttons, check boxes, radio buttons, group boxes.
void checkRadio(HWND button) {
  // A radio button of a group unchecks the others of its group (from the WS_GROUP button to the
  // next one).
  HWND first = button;
  // Goes back through the siblings until one has WS_GROUP or there is none before it. With A
  // (WS_GROUP), B, C and D (WS_GROUP), a click on C finds A, and the loop below then visits A, B
  // and C and stops at D.
  while (!(styleOf(first) & WS_GROUP)) {
    HWND previous = GetWindow(first, GW_HWNDPREV);
    if (!previous)
      break;
    first = previous;
  }
  for (HWND other = first; other; other = GetWindow(other, GW_HWNDNEXT)) {
    // The first button usually has WS_GROUP itself, and that must not end its own group.
    if (other != first && (styleOf(other) & WS_GROUP))
      break;
    const DWORD kind = styleOf(other) & BS_TYPEMASK;
    // The low style bits mean something else in other classes, so the class is checked before the
    // kind is trusted.
    if (user::className(other) == u"Button" &&
        (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON))
      SendMessageW(other, BM_SETCHECK, other == button ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

LRESULT buttonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* widget = widgetOf(window);
  auto* button = dynamic_cast<QAbstractButton*>(widget);
  LRESULT result = 0;
  if (commonMessage(window, widget, message, wParam, result))
    return result;
  // The kind is read again at each message, but the widget type is chosen once, in WM_CREATE.
  // BM_SETSTYLE can therefore move the default mark of a push button, but not turn it into a check
  // box.
  const DWORD kind = styleOf(window) & BS_TYPEMASK;
  switch (message) {
  case WM_CREATE: {
    QWidget* made = nullptr;
    switch (kind) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
      auto* box = new QCheckBox;
      box->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
      made = box;
      break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
      auto* radio = new QRadioButton;
      // Groups are the dialog's (WS_GROUP), not the parent's.
      radio->setAutoExclusive(false);
      made = radio;
      break;
    }
    case BS_GROUPBOX:
      made = new QGroupBox;
      break;
    default: {
      auto* push = new QPushButton;
      push->setDefault(kind == BS_DEFPUSHBUTTON);
      made = push;
      break;
    }
    }
    // A group box is not a QAbstractButton, so it gets no click handler, and BM_GETCHECK answers
    // BST_UNCHECKED for it.
    if (auto* clickable = dynamic_cast<QAbstractButton*>(made)) {
      // Qt changes the state of automatic boxes itself; others are set by their owner.
      if (kind == BS_CHECKBOX || kind == BS_3STATE || kind == BS_RADIOBUTTON ||
          kind == BS_AUTORADIOBUTTON)
        clickable->setCheckable(true);
      QObject::connect(clickable, &QAbstractButton::clicked, clickable, [window, kind] {
        if (kind == BS_AUTORADIOBUTTON)
          checkRadio(window);
        else if (kind == BS_CHECKBOX || kind == BS_RADIOBUTTON) {
          // Not automatic: the click does not change the state; the owner does.
          SendMessageW(window, BM_SETCHECK, SendMessageW(window, BM_GETCHECK, 0, 0), 0);
        }
        // Sent after checkRadio, so a parent that reads BM_GETCHECK in its handler sees the group
        // already settled.
        notifyParent(window, BN_CLICKED);
      });
      if (kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE)
        clickable->setCheckable(true);
    }
    made->setFocusPolicy(Qt::StrongFocus);
    made->installEventFilter(new ColourFilter(window, WM_CTLCOLORBTN, made));
    hostWidget(window, made);
    if (auto* create = reinterpret_cast<LPCREATESTRUCTW>(lParam); create && create->lpszName)
      SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(create->lpszName));
    return 0;
  }
  case WM_SETTEXT:
    if (button)
      button->setText(qText(reinterpret_cast<LPCWSTR>(lParam)));
    else if (auto* group = dynamic_cast<QGroupBox*>(widget))
      group->setTitle(qText(reinterpret_cast<LPCWSTR>(lParam)));
    return DefWindowProcW(window, message, wParam, lParam);
  case BM_GETCHECK:
    if (auto* box = dynamic_cast<QCheckBox*>(widget)) {
      switch (box->checkState()) {
      case Qt::Checked:
        return BST_CHECKED;
      case Qt::PartiallyChecked:
        return BST_INDETERMINATE;
      default:
        return BST_UNCHECKED;
      }
    }
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  case BM_SETCHECK:
    // Setting the state does not emit clicked, so no BN_CLICKED follows and checkRadio can send
    // this message from within a click. A push button is not checkable and ignores it.
    if (auto* box = dynamic_cast<QCheckBox*>(widget))
      box->setCheckState(wParam == BST_CHECKED         ? Qt::Checked
                         : wParam == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                       : Qt::Unchecked);
    else if (button && button->isCheckable())
      button->setChecked(wParam == BST_CHECKED);
    return 0;
  case BM_CLICK:
    // This runs the same handler as a click of the mouse, so BN_CLICKED goes to the parent. A
    // disabled button does nothing.
    if (button)
      button->click();
    return 0;
  case BM_SETSTYLE:
    // The old type bits are cleared before the low word of wParam is put in: style 0x50010000 with
    // wParam 1 becomes 0x50010001. The high word of the style, which holds the general window
    // styles, is kept.
    SetWindowLongPtrW(window, GWL_STYLE,
                      static_cast<LONG_PTR>((styleOf(window) & ~BS_TYPEMASK) | (wParam & 0xFFFF)));
    if (auto* push = dynamic_cast<QPushButton*>(widget))
      push->setDefault((wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    return 0;
  case WM_GETDLGCODE:
    // A dialog uses these answers to move the default mark between push buttons and to find radio
    // buttons for the arrow keys. They follow the current style, so they change after BM_SETSTYLE.
    return DLGC_BUTTON | (kind == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                          : kind == BS_PUSHBUTTON  ? DLGC_UNDEFPUSHBUTTON
                          : kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON ? DLGC_RADIOBUTTON
                                                                                 : 0);
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Owner-drawn combo boxes: the parent measures (WM_MEASUREITEM) and paints (WM_DRAWITEM) the
// entries of the list and the edit part through a device context over Qt's painter.
class PainterTarget : public gdi::PainterTarget {
public:
  // The painter is borrowed from a paint in progress, so a context on this target must be gone
  // before that paint ends.
  explicit PainterTarget(QPainter* painter) : m_painter(painter) {}
  QPainter* painter() override { return m_painter; }

private:
  QPainter* m_painter;
};

bool ownerDrawn(HWND window) {
  return (styleOf(window) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

// Asks the parent to paint entry `item` (-1: none) in `rect` of the painter's device.
void drawEntry(HWND combo, QPainter* painter, const QRect& rect, int item, UINT state,
               ULONG_PTR data) {
  HWND parent = GetParent(combo);
  if (!parent)
    return;
  // The target is handed over to the context, while the painter stays with the caller.
  HDC hdc = gdi::createDC(std::make_unique<PainterTarget>(painter));
  if (!hdc)
    return;
  // A parent that draws text without choosing a font of its own gets this one.
  SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  const int id = GetDlgCtrlID(combo);
  // A RECT ends one past its last pixel, while QRect::right is the last pixel itself, so the ends
  // are computed from the size: left 10 and width 100 give 110, where rect.right() would give 109.
  // An item of -1 becomes the largest UINT.
  DRAWITEMSTRUCT draw{
      ODT_COMBOBOX,
      static_cast<UINT>(id),
      static_cast<UINT>(item),
      ODA_DRAWENTIRE,
      state,
      combo,
      hdc,
      {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()},
      data};
  SendMessageW(parent, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&draw));
  // Deleted while the painter is still alive, as the target points to it.
  DeleteDC(hdc);
}

// The heights set with CB_SETITEMHEIGHT (-1 the edit part), else what the parent measures.
struct OwnerHeights {
  // The keys are rows, with -1 for the edit part. A height in set wins over one in measured.
  std::map<int, int> set;
  std::map<int, int> measured;
};

class OwnerDrawCombo : public QComboBox {
public:
  explicit OwnerDrawCombo(HWND window) : m_window(window) {}
  OwnerHeights heights;

  int itemHeight(int row) {
    // Looks in set, then in measured, and asks the parent only when neither has a height. With
    // CBS_OWNERDRAWVARIABLE row 7 has key 7; without it rows 2 and 7 share key 0, so one answer
    // serves all rows.
    const bool variable = (styleOf(m_window) & CBS_OWNERDRAWVARIABLE) != 0;
    const int key = variable ? row : 0;
    if (row >= 0) {
      if (const auto found = heights.set.find(variable ? row : 0); found != heights.set.end())
        return found->second;
    } else if (const auto found = heights.set.find(-1); found != heights.set.end()) {
      return found->second;
    }
    if (const auto found = heights.measured.find(row < 0 ? -1 : key);
        found != heights.measured.end())
      return found->second;
    // The structure starts with a usable answer: a parent that leaves itemHeight alone, or a
    // missing parent, gives the font's height plus 2. The edit part, and a row outside the list,
    // have data 0.
    MEASUREITEMSTRUCT measure{
        ODT_COMBOBOX,
        static_cast<UINT>(GetDlgCtrlID(m_window)),
        static_cast<UINT>(row),
        static_cast<UINT>(width()),
        static_cast<UINT>(fontMetrics().height() + 2),
        row >= 0 && row < count() ? static_cast<ULONG_PTR>(itemData(row).toLongLong()) : 0};
    if (HWND parent = GetParent(m_window))
      SendMessageW(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    // The floor of 1 keeps a parent's answer of 0 from making an entry vanish.
    const int height = std::max<int>(1, static_cast<int>(measure.itemHeight));
    heights.measured[row < 0 ? -1 : key] = height;
    return height;
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With the text and icon taken out, Qt draws just the frame and the arrow; the entry is left
    // to the parent.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The line edit of an editable combo box paints its own text, so the parent is not asked.
    if (isEditable())
      return;
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // ODS_COMBOBOXEDIT tells the parent that this is the closed field and not a row of the list.
    // With nothing chosen the row is -1, and the parent still gets WM_DRAWITEM, with data 0, so
    // that it can paint the empty field.
    UINT state = ODS_COMBOBOXEDIT;
    if (hasFocus())
      state |= ODS_FOCUS | ODS_SELECTED;
    if (!isEnabled())
      state |= ODS_DISABLED;
    const int row = currentIndex();
    drawEntry(m_window, &painter, field, row, state,
              row >= 0 ? static_cast<ULONG_PTR>(itemData(row).toLongLong()) : 0);
  }

private:
  HWND m_window;
};

class OwnerDrawDelegate : public QStyledItemDelegate {
public:
  OwnerDrawDelegate(HWND window, OwnerDrawCombo* combo)
      : QStyledItemDelegate(combo), m_window(window), m_combo(combo) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    UINT state = 0;
    // The row under the mouse counts as selected too, since the highlight of a dropped list
    // follows the pointer.
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
      state |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus)
      state |= ODS_FOCUS;
    if (!(option.state & QStyle::State_Enabled))
      state |= ODS_DISABLED;
    // Qt::UserRole is the role under which insertItem and setItemData of a combo box keep an
    // entry's data.
    drawEntry(m_window, painter, option.rect, index.row(), state,
              static_cast<ULONG_PTR>(index.data(Qt::UserRole).toLongLong()));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The option may come without a width, and then the combo box's own width is used. The height
    // comes from itemHeight, so the list and CB_GETITEMHEIGHT agree.
    return {option.rect.width() > 0 ? option.rect.width() : m_combo->width(),
            m_combo->itemHeight(index.row())};
  }

private:
  HWND m_window;
  OwnerDrawCombo* m_combo;
};

// Combo boxes.
LRESULT comboProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* combo = widgetAs<QComboBox>(window);
  LRESULT result = 0;
  if (commonMessage(window, combo, message, wParam, result))
    return result;
  // After this test combo is null in WM_CREATE alone, so the other cases use it without testing.
  if (!combo && message != WM_CREATE)
    return DefWindowProcW(window, message, wParam, lParam);
  const auto index = static_cast<int>(static_cast<LONG_PTR>(wParam));
  // This must come before the switch: lParam is a plain value here, and the cases below would read
  // it as the address of a text.
  if ((message == CB_ADDSTRING || message == CB_INSERTSTRING) && ownerDrawn(window) &&
      !(styleOf(window) & CBS_HASSTRINGS)) {
    // Without strings an entry is its data.
    const int position =
        message == CB_ADDSTRING || index < 0 || index > combo->count() ? combo->count() : index;
    combo->insertItem(position, QString(), QVariant::fromValue<qlonglong>(lParam));
    // Qt makes the first entry of an empty combo box the current one; here nothing is to be
    // selected until the user or CB_SETCURSEL chooses.
    if (combo->count() == 1)
      combo->setCurrentIndex(-1);
    return position;
  }
  switch (message) {
  case WM_CREATE: {
    QComboBox* made = nullptr;
    if (ownerDrawn(window)) {
      auto* owner = new OwnerDrawCombo(window);
      owner->setItemDelegate(new OwnerDrawDelegate(window, owner));
      made = owner;
    } else {
      made = new QComboBox;
    }
    // The two low bits hold the kind: 1 is CBS_SIMPLE, 2 CBS_DROPDOWN and 3 CBS_DROPDOWNLIST. The
    // first two have a text field to type in.
    const DWORD kind = styleOf(window) & 3;
    made->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    // Qt would otherwise add the typed text to the list on Enter.
    made->setInsertPolicy(QComboBox::NoInsert);
    // A chosen entry notifies as the list closes on it.
    QObject::connect(made, QOverload<int>::of(&QComboBox::activated), made, [window](int) {
      // activated comes from a choice by the user, so CB_SETCURSEL does not lead here.
      notifyParent(window, CBN_SELCHANGE);
      notifyParent(window, CBN_SELENDOK);
    });
    if (made->isEditable())
      QObject::connect(made, &QComboBox::editTextChanged, made,
                       [window] { notifyParent(window, CBN_EDITCHANGE); });
    made->setFocusPolicy(Qt::StrongFocus);
    made->installEventFilter(new ColourFilter(window, WM_CTLCOLOREDIT, made));
    hostWidget(window, made);
    return 0;
  }
  case CB_ADDSTRING: {
    const QString text = qText(reinterpret_cast<LPCWSTR>(lParam));
    int position = combo->count();
    // The search passes entries that compare equal, so a new text goes after its equals. With
    // "apple" and "Pear" in the list, "banana" passes "apple", stops at "Pear" and gets position
    // 1.
    if (styleOf(window) & CBS_SORT) {
      position = 0;
      while (position < combo->count() &&
             QString::compare(combo->itemText(position), text, Qt::CaseInsensitive) <= 0)
        ++position;
    }
    combo->insertItem(position, text);
    if (combo->count() == 1)
      combo->setCurrentIndex(-1);
    return position;
  }
  case CB_INSERTSTRING: {
    // -1, or an index beyond the end, appends.
    const int position = index < 0 || index > combo->count() ? combo->count() : index;
    combo->insertItem(position, qText(reinterpret_cast<LPCWSTR>(lParam)));
    if (combo->count() == 1)
      combo->setCurrentIndex(-1);
    return position;
  }
  case CB_DELETESTRING:
    if (index < 0 || index >= combo->count())
      return CB_ERR;
    combo->removeItem(index);
    return combo->count();
  case CB_RESETCONTENT:
    combo->clear();
    return 0;
  case CB_GETCOUNT:
    return combo->count();
  case CB_GETCURSEL:
    // Without a selection this is -1, the value of CB_ERR.
    return combo->currentIndex();
  case CB_SETCURSEL:
    // -1 is the usual way to clear the selection, and it answers CB_ERR as well.
    if (index < 0 || index >= combo->count()) {
      combo->setCurrentIndex(-1);
      return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
  case CB_GETLBTEXT:
    if (index < 0 || index >= combo->count())
      return CB_ERR;
    // The message carries no buffer size, so the copy has in effect no limit: the caller must
    // provide one unit more than CB_GETLBTEXTLEN answers.
    return copyText(combo->itemText(index), 0x7FFFFFFF, lParam);
  case CB_GETLBTEXTLEN:
    return index < 0 || index >= combo->count() ? CB_ERR : combo->itemText(index).size();
  case CB_FINDSTRING:
  case CB_FINDSTRINGEXACT:
  case CB_SELECTSTRING: {
    const QString wanted = qText(reinterpret_cast<LPCWSTR>(lParam));
    const int count = combo->count();
    // The search starts after index, wraps round and looks at index last: with 3 entries and index
    // 1 the order is 2, 0, 1, and with index -1 it is 0, 1, 2. In an empty list the loop does not
    // run, so there is no division by zero.
    for (int step = 1; step <= count; ++step) {
      const int candidate = (index + step + count) % count;
      const QString item = combo->itemText(candidate);
      const bool found = message == CB_FINDSTRINGEXACT
                             ? QString::compare(item, wanted, Qt::CaseInsensitive) == 0
                             : item.startsWith(wanted, Qt::CaseInsensitive);
      if (found) {
        // The two find messages leave the selection as it is.
        if (message == CB_SELECTSTRING)
          combo->setCurrentIndex(candidate);
        return candidate;
      }
    }
    return CB_ERR;
  }
  case CB_GETITEMDATA:
    // An entry that was given no data answers 0. Data of -1 cannot be told from CB_ERR.
    return index < 0 || index >= combo->count()
               ? CB_ERR
               : static_cast<LRESULT>(combo->itemData(index).toLongLong());
  case CB_SETITEMDATA:
    if (index < 0 || index >= combo->count())
      return CB_ERR;
    combo->setItemData(index, QVariant::fromValue<qlonglong>(lParam));
    return 0;
  case CB_SHOWDROPDOWN:
    if (wParam)
      combo->showPopup();
    else
      combo->hidePopup();
    return TRUE;
  case CB_SETITEMHEIGHT:
    if (auto* owner = dynamic_cast<OwnerDrawCombo*>(combo)) {
      owner->heights.set[index < 0 ? -1 : index] = static_cast<int>(lParam);
      // The edit part is the closed control itself, so its height becomes the least height of the
      // widget.
      if (index < 0)
        owner->setMinimumHeight(static_cast<int>(lParam));
      owner->update();
      return 0;
    }
    return CB_ERR;
  case CB_GETITEMHEIGHT:
    if (auto* owner = dynamic_cast<OwnerDrawCombo*>(combo))
      return owner->itemHeight(index < 0 ? -1 : index);
    return combo->fontMetrics().height() + 2;
  case CB_GETDROPPEDSTATE:
    return combo->view() && combo->view()->isVisible();
  case CB_LIMITTEXT:
    // A combo box that is not editable has no line edit. A limit of 0 stands for no limit.
    if (combo->lineEdit())
      combo->lineEdit()->setMaxLength(wParam ? static_cast<int>(wParam) : 0x7FFFFFFE);
    return TRUE;
  case WM_SETTEXT:
    if (combo->isEditable())
      combo->setEditText(qText(reinterpret_cast<LPCWSTR>(lParam)));
    return TRUE;
  case WM_GETTEXT:
    return copyText(combo->currentText(), wParam, lParam);
  case WM_GETTEXTLENGTH:
    return combo->currentText().size();
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

// List boxes.
LRESULT listProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* list = widgetAs<QListWidget>(window);
  LRESULT result = 0;
  if (commonMessage(window, list, message, wParam, result))
    return result;
  if (!list && message != WM_CREATE)
    return DefWindowProcW(window, message, wParam, lParam);
  const auto index = static_cast<int>(static_cast<LONG_PTR>(wParam));
  switch (message) {
  case WM_CREATE: {
    auto* made = new QListWidget;
    const DWORD style = styleOf(window);
    // LBS_EXTENDEDSEL is tested first, so it wins when both styles are set.
    made->setSelectionMode((style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                       : QAbstractItemView::SingleSelection);
    QObject::connect(made, &QListWidget::itemSelectionChanged, made, [window] {
      // The signal also comes when the program changes the selection. The cases below that change
      // rows or selection therefore block the list's signals, so that LBN_SELCHANGE reports what
      // the user did.
      if (styleOf(window) & LBS_NOTIFY)
        notifyParent(window, LBN_SELCHANGE);
    });
    QObject::connect(made, &QListWidget::itemDoubleClicked, made, [window] {
      if (styleOf(window) & LBS_NOTIFY)
        notifyParent(window, LBN_DBLCLK);
    });
    made->installEventFilter(new ColourFilter(window, WM_CTLCOLORLISTBOX, made));
    hostWidget(window, made);
    return 0;
  }
  case LB_ADDSTRING:
  case LB_INSERTSTRING: {
    const QString text = qText(reinterpret_cast<LPCWSTR>(lParam));
    int position =
        message == LB_INSERTSTRING && index >= 0 && index <= list->count() ? index : list->count();
    // As in the combo box, equal texts are passed: a new "pear" goes after an existing "Pear".
    // LBS_SORT has no effect on LB_INSERTSTRING, which names its own row.
    if (message == LB_ADDSTRING && (styleOf(window) & LBS_SORT)) {
      position = 0;
      while (position < list->count() &&
             QString::compare(list->item(position)->text(), text, Qt::CaseInsensitive) <= 0)
        ++position;
    }
    // This silences the list widget until the end of the case. Its model is a separate object and
    // still signals, so the view keeps up with the rows.
    QSignalBlocker quiet(list);
    list->insertItem(position, text);
    return position;
  }
  case LB_DELETESTRING: {
    if (index < 0 || index >= list->count())
      return LB_ERR;
    QSignalBlocker quiet(list);
    // takeItem gives the item to the caller, so it has to be deleted here.
    delete list->takeItem(index);
    return list->count();
  }
  case LB_RESETCONTENT: {
    QSignalBlocker quiet(list);
    list->clear();
    return 0;
  }
  case LB_GETCOUNT:
    return list->count();
  case LB_GETCURSEL:
    // The current row can be unselected, for example after clearSelection, and then it does not
    // count as the selection.
    return list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : LB_ERR;
  case LB_SETCURSEL: {
    QSignalBlocker quiet(list);
    if (index < 0 || index >= list->count()) {
      list->clearSelection();
      return index == -1 ? 0 : LB_ERR;
    }
    list->setCurrentRow(index);
    return index;
  }
  case LB_GETSEL:
    return index < 0 || index >= list->count() ? LB_ERR : list->item(index)->isSelected();
  case LB_SETSEL: {
    QSignalBlocker quiet(list);
    const int item = static_cast<int>(lParam);
    for (int row = 0; row < list->count(); ++row) {
      // wParam is the new state and lParam the row; -1 means every row, and a row outside the list
      // changes nothing.
      if (item == -1 || row == item)
        list->item(row)->setSelected(wParam != 0);
    }
    return 0;
  }
  case LB_GETSELCOUNT:
    return list->selectedItems().size();
  case LB_GETSELITEMS: {
    auto* rows = reinterpret_cast<int*>(lParam);
    int count = 0;
    // wParam is the number of rows the buffer can take. With rows 1, 3 and 4 selected and room for
    // 2, it writes 1 and 3 and answers 2. A null buffer answers 0.
    for (int row = 0; row < list->count() && count < index; ++row) {
      if (list->item(row)->isSelected() && rows)
        rows[count++] = row;
    }
    return count;
  }
  case LB_GETTEXT:
    return index < 0 || index >= list->count()
               ? LB_ERR
               : copyText(list->item(index)->text(), 0x7FFFFFFF, lParam);
  case LB_GETTEXTLEN:
    return index < 0 || index >= list->count() ? LB_ERR : list->item(index)->text().size();
  case LB_FINDSTRING:
  case LB_FINDSTRINGEXACT: {
    const QString wanted = qText(reinterpret_cast<LPCWSTR>(lParam));
    const int count = list->count();
    // The same circular search as in the combo box: it starts after index and comes to index last.
    for (int step = 1; step <= count; ++step) {
      const int candidate = (index + step + count) % count;
      const QString item = list->item(candidate)->text();
      if (message == LB_FINDSTRINGEXACT ? QString::compare(item, wanted, Qt::CaseInsensitive) == 0
                                        : item.startsWith(wanted, Qt::CaseInsensitive))
        return candidate;
    }
    return LB_ERR;
  }
  case LB_GETITEMDATA:
    return index < 0 || index >= list->count()
               ? LB_ERR
               : static_cast<LRESULT>(list->item(index)->data(Qt::UserRole).toLongLong());
  case LB_SETITEMDATA:
    if (index < 0 || index >= list->count())
      return LB_ERR;
    list->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(lParam));
    return 0;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Progress bars.
LRESULT progressProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* bar = widgetAs<QProgressBar>(window);
  if (!bar && message != WM_CREATE)
    return DefWindowProcW(window, message, wParam, lParam);
  // A QProgressBar has no step of its own, so each bar's step is kept here under its window,
  // starting at 10.
  static std::map<HWND, int> steps;
  switch (message) {
  case WM_CREATE: {
    auto* made = new QProgressBar;
    made->setRange(0, 100);
    made->setValue(0);
    made->setTextVisible(false);
    if (styleOf(window) & PBS_VERTICAL)
      made->setOrientation(Qt::Vertical);
    hostWidget(window, made);
    steps[window] = 10;
    return 0;
  }
  case PBM_SETRANGE: {
    const LRESULT old =
        MAKELRESULT(static_cast<WORD>(bar->minimum()), static_cast<WORD>(bar->maximum()));
    // Both limits are unsigned words, so a negative limit needs PBM_SETRANGE32.
    bar->setRange(LOWORD(lParam), HIWORD(lParam));
    return old;
  }
  case PBM_SETRANGE32: {
    // Read before setRange replaces the limits. The answer has room for 16 bits of each, so larger
    // old limits come back cut.
    const LRESULT old =
        MAKELRESULT(static_cast<WORD>(bar->minimum()), static_cast<WORD>(bar->maximum()));
    bar->setRange(static_cast<int>(static_cast<LONG_PTR>(wParam)), static_cast<int>(lParam));
    return old;
  }
  case PBM_GETRANGE:
    return wParam ? bar->minimum() : bar->maximum();
  case PBM_SETPOS: {
    const int old = bar->value();
    // A QProgressBar ignores a value outside its range, so it is clamped first: 150 in a range of
    // 0 to 100 shows a full bar instead of leaving the old position.
    bar->setValue(std::clamp(static_cast<int>(wParam), bar->minimum(), bar->maximum()));
    return old;
  }
  case PBM_DELTAPOS: {
    const int old = bar->value();
    bar->setValue(std::clamp(old + static_cast<int>(wParam), bar->minimum(), bar->maximum()));
    return old;
  }
  case PBM_SETSTEP: {
    const int old = steps[window];
    steps[window] = static_cast<int>(wParam);
    return old;
  }
  case PBM_STEPIT: {
    const int old = bar->value();
    int next = old + steps[window];
    // A step past the end starts again from the low end with what is left over: 95 and a step of
    // 10 make 105, 5 too many, so the bar shows 5.
    if (next > bar->maximum())
      next = bar->minimum() + (next - bar->maximum());
    bar->setValue(next);
    return old;
  }
  case PBM_GETPOS:
    return bar->value();
  case WM_NCDESTROY:
    steps.erase(window);
    return DefWindowProcW(window, message, wParam, lParam);
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Up-down controls: two arrows that step a position within a range and show it in their buddy.
struct UpDown {
  // The limits are kept as given, and low may be the greater one; the range then runs downwards.
  // Code that clamps must put the two in order first.
  int low = 0;
  int high = 100;
  int position = 0;
  HWND buddy = nullptr;
};
std::map<HWND, UpDown>& upDowns() {
  // An entry is made at the first use of a window's key. References into a std::map stay valid
  // while entries of other windows come and go.
  static std::map<HWND, UpDown> map;
  return map;
}

void showInBuddy(HWND window, const UpDown& state) {
  // The buddy is a separate window and may be destroyed first, so its handle is tested before each
  // use.
  if (state.buddy && (styleOf(window) & UDS_SETBUDDYINT) && IsWindow(state.buddy)) {
    const std::u16string text = QString::number(state.position).toStdU16String();
    SetWindowTextW(state.buddy, text.c_str());
  }
}

void stepUpDown(HWND window, int delta) {
  UpDown& state = upDowns()[window];
  // The parent may change or refuse the step (UDN_DELTAPOS answered non-zero).
  NMUPDOWN notify{
      {window, static_cast<UINT_PTR>(GetDlgCtrlID(window)), static_cast<UINT>(UDN_DELTAPOS)},
      state.position,
      delta};
  if (SendMessageW(GetParent(window), WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID(window)),
                   reinterpret_cast<LPARAM>(&notify)))
    return;
  // The step is read back from notify, where the parent may have changed it. In a range of 0 to 10
  // at position 10, a step of 1 gives 11: with UDS_WRAP that becomes 0, without it the clamp keeps
  // 10.
  int next = state.position + notify.iDelta;
  // std::clamp needs its lower bound first, so a range that runs downwards is put in order here.
  const int low = std::min(state.low, state.high);
  const int high = std::max(state.low, state.high);
  if (styleOf(window) & UDS_WRAP)
    next = next > high ? low : next < low ? high : next;
  state.position = std::clamp(next, low, high);
  showInBuddy(window, state);
  // Sent after the position and the buddy's text are up to date. The message has 16 bits for the
  // position, so a larger one must be read with UDM_GETPOS32.
  SendMessageW(GetParent(window), (styleOf(window) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
               MAKEWPARAM(4, static_cast<WORD>(state.position)), // SB_THUMBPOSITION
               reinterpret_cast<LPARAM>(window));
}

LRESULT upDownProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE: {
    UpDown& state = upDowns()[window];
    // The buddy is the sibling just before this window, so it has to be created before the up-down
    // control.
    if (styleOf(window) & UDS_AUTOBUDDY)
      state.buddy = GetWindow(window, GW_HWNDPREV);
    auto* made = new QWidget;
    auto* layout = new QVBoxLayout(made);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(made);
    auto* down = new QToolButton(made);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    // Holding an arrow repeats clicked, and each repeat is a whole step with its own question to
    // the parent.
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    for (QToolButton* arrow : {up, down}) {
      arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      layout->addWidget(arrow);
    }
    // Up raises the position when the range runs upwards.
    QObject::connect(up, &QToolButton::clicked, up, [window] {
      // The range is read at each click, so a later UDM_SETRANGE counts. Up leads towards high:
      // with low 100 and high 0 it asks for a step of -1.
      const UpDown& current = upDowns()[window];
      stepUpDown(window, current.high >= current.low ? 1 : -1);
    });
    QObject::connect(down, &QToolButton::clicked, down, [window] {
      const UpDown& current = upDowns()[window];
      stepUpDown(window, current.high >= current.low ? -1 : 1);
    });
    hostWidget(window, made);
    return 0;
  }
  case UDM_SETRANGE:
  case UDM_SETRANGE32: {
    UpDown& state = upDowns()[window];
    if (message == UDM_SETRANGE) {
      // The upper limit is in the low word and the lower one in the high word. The casts to SHORT
      // keep the sign, so a word of 0xFFFB is -5.
      state.low = static_cast<SHORT>(HIWORD(lParam));
      state.high = static_cast<SHORT>(LOWORD(lParam));
    } else {
      state.low = static_cast<int>(static_cast<LONG_PTR>(wParam));
      state.high = static_cast<int>(lParam);
    }
    return 0;
  }
  case UDM_GETRANGE: {
    const UpDown& state = upDowns()[window];
    // Packed the way UDM_SETRANGE takes it, with each limit cut to 16 bits.
    return MAKELRESULT(static_cast<WORD>(state.high), static_cast<WORD>(state.low));
  }
  case UDM_GETRANGE32: {
    const UpDown& state = upDowns()[window];
    if (wParam)
      *reinterpret_cast<int*>(wParam) = state.low;
    if (lParam)
      *reinterpret_cast<int*>(lParam) = state.high;
    return 0;
  }
  case UDM_SETPOS:
  case UDM_SETPOS32: {
    UpDown& state = upDowns()[window];
    const int old = state.position;
    const int wanted =
        message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam);
    // A position outside the range moves to the nearer end. The buddy shows the result, but unlike
    // a click on an arrow this sends neither UDN_DELTAPOS nor a scroll message.
    state.position =
        std::clamp(wanted, std::min(state.low, state.high), std::max(state.low, state.high));
    showInBuddy(window, state);
    return old;
  }
  case UDM_GETPOS:
  case UDM_GETPOS32:
    return upDowns()[window].position;
  case UDM_SETBUDDY: {
    UpDown& state = upDowns()[window];
    HWND old = state.buddy;
    state.buddy = reinterpret_cast<HWND>(wParam);
    // A new buddy shows the present position at once, without waiting for the next step.
    showInBuddy(window, state);
    return reinterpret_cast<LRESULT>(old);
  }
  case UDM_GETBUDDY:
    return reinterpret_cast<LRESULT>(upDowns()[window].buddy);
  case WM_NCDESTROY:
    // Without this, a later window that got the same handle would start with the old range,
    // position and buddy.
    upDowns().erase(window);
    return DefWindowProcW(window, message, wParam, lParam);
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

} // namespace

void registerControlClasses() {
  // The initialiser of a static local runs once, so further calls register nothing.
  static const bool registered = [] {
    const struct {
      const char16_t* name;
      WNDPROC procedure;
    } classes[] = {{u"Edit", editProcedure},
                   {u"Static", staticProcedure},
                   {u"Button", buttonProcedure},
                   {u"ComboBox", comboProcedure},
                   {u"ListBox", listProcedure},
                   {u"msctls_progress32", progressProcedure},
                   {u"msctls_updown32", upDownProcedure}};
    for (const auto& entry : classes) {
      WNDCLASSW windowClass{};
      // Without this style the second press of a double click would arrive as an ordinary button
      // press.
      windowClass.style = CS_DBLCLKS;
      windowClass.lpfnWndProc = entry.procedure;
      windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      windowClass.lpszClassName = entry.name;
      RegisterClassW(&windowClass);
    }
    return true;
  }();
  (void)registered;
}

} // namespace lumdex::widgets
