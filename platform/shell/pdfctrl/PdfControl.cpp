// The PDF control: a QPdfView over a QPdfDocument in a child window, driven through IDispatch.

#include "platform/shell/pdfctrl/ControlTable.h"

#include "platform/user/WinCursor.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/win32/WinFileName.h"
#include "platform/win32/com/ComObject.h"
#include "platform/win32/com/WinAutomation.h"
#include "platform/win32/text/WinCase.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

namespace lumdex::shell {
namespace {

constexpr const char16_t* kWindowClass = u"LumdexPdfControl";

// The members the control answers.
enum : DISPID { kSource = 1, kShowToolbar = 3, kZoom = 16, kView = 18 };

constexpr float kMinimumZoom = 10.0f;
constexpr float kMaximumZoom = 6400.0f;

// The texts the control shows in its pane.
enum class Text { CannotOpen, NotFound, NotPdf, Encryption, Unknown, AskPassword, WrongPassword };

QString textOf(Text text) {
  static const char16_t* const table[] = {
      u"无法打开此PDF文件",        u"找不到文件。", u"文件不是PDF文件，或已损坏。",
      u"不支持此文件的加密方式。", u"未知错误。",   u"此PDF文件受密码保护，请输入密码：",
      u"密码不正确，请重新输入：",
  };
  return QString::fromStdU16String(table[static_cast<int>(text)]);
}

// A message over the view: the reason a file is not shown, or the question for its password.
class MessagePane final : public QWidget {
public:
  explicit MessagePane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pdfMessage"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("pdfMessageText"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("pdfPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_password, 0, Qt::AlignHCenter);
    layout->addStretch();
    hide();
  }

  QLineEdit* password() const { return m_password; }

  void showText(const QString& text, bool askPassword) {
    m_label->setText(text);
    m_password->clear();
    m_password->setVisible(askPassword);
    setGeometry(parentWidget()->rect());
    raise();
    show();
    if (askPassword)
      m_password->setFocus();
  }

  // Follows the size of the view.
  void follow() {
    if (isVisible())
      setGeometry(parentWidget()->rect());
  }

private:
  QLabel* m_label;
  QLineEdit* m_password;
};

// Keeps the message over the whole view as the view is resized.
class ResizeFollower final : public QObject {
public:
  ResizeFollower(QWidget* view, MessagePane* pane) : QObject(view), m_pane(pane) {
    view->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize && m_pane)
      m_pane->follow();
    return false;
  }

private:
  QPointer<MessagePane> m_pane;
};

class PdfControl final : public lumdex::com::RefCounted<IDispatch> {
public:
  PdfControl(QPdfView* view, QPdfDocument* document) : m_view(view), m_document(document) {
    m_message = new MessagePane(view);
    new ResizeFollower(view, m_message);
    QObject::connect(m_message->password(), &QLineEdit::returnPressed, m_message,
                     [this] { tryPassword(); });
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return answer(riid, {&IID_IDispatch}, object);
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count)
      *count = 0;
    return E_NOTIMPL;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info)
      *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

  HRESULT Invoke(DISPID member, REFIID riid, LCID, std::uint16_t flags, DISPPARAMS* parameters,
                 VARIANT* result, EXCEPINFO*, UINT* argumentError) override {
    if (!(riid == IID_NULL))
      return DISP_E_UNKNOWNINTERFACE;
    if (result)
      VariantInit(result);
    const bool put = member == kSource;
    if (member != kSource && member != kShowToolbar && member != kZoom && member != kView)
      return DISP_E_MEMBERNOTFOUND;
    if (put ? !(flags & DISPATCH_PROPERTYPUT) : !(flags & DISPATCH_METHOD))
      return DISP_E_MEMBERNOTFOUND;
    if (!parameters || parameters->cArgs != 1 || !parameters->rgvarg)
      return DISP_E_BADPARAMCOUNT;
    // A put names its value DISPID_PROPERTYPUT; a method takes its argument by position.
    if (put ? parameters->cNamedArgs != 1 || !parameters->rgdispidNamedArgs ||
                  parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT
            : parameters->cNamedArgs != 0)
      return DISP_E_BADPARAMCOUNT;
    const VARIANT& argument = parameters->rgvarg[0];
    const VARTYPE wanted = member == kShowToolbar ? VT_BOOL : member == kZoom ? VT_R4 : VT_BSTR;
    if (argument.vt != wanted) {
      if (argumentError)
        *argumentError = 0;
      return DISP_E_TYPEMISMATCH;
    }
    if (!m_view || !m_document)
      return E_FAIL; // the window is gone
    switch (member) {
    case kSource:
      return load(argument.bstrVal);
    case kShowToolbar:
      return S_OK; // the view has no toolbar
    case kZoom:
      return zoom(argument.fltVal);
    default:
      return view(argument.bstrVal);
    }
  }

private:
  // The document is the object's, not the view's: a view that deletes its document as a child
  // handles the document's last signal half destroyed.
  ~PdfControl() {
    if (m_view)
      m_view->setDocument(nullptr);
    delete m_document;
  }

  // A file that cannot be shown shows its reason in the pane and answers a failure; one with a
  // password asks for it in the pane and answers S_OK (it shows once the password is given).
  HRESULT load(BSTR path) {
    m_document->close();
    m_document->setPassword(QString());
    m_message->hide();
    m_file.clear();
    if (!path || !*path)
      return S_OK;
    m_file = QFile::decodeName(QByteArray::fromStdString(systemPathForReading(path, false)));
    const QPdfDocument::Error error = m_document->load(m_file);
    setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(1.0);
    switch (error) {
    case QPdfDocument::Error::None:
      return S_OK;
    case QPdfDocument::Error::IncorrectPassword:
      m_message->showText(textOf(Text::AskPassword), true);
      return S_OK;
    case QPdfDocument::Error::FileNotFound:
      showFailure(Text::NotFound);
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case QPdfDocument::Error::InvalidFileFormat:
      showFailure(Text::NotPdf);
      return HRESULT_FROM_WIN32(ERROR_FILE_INVALID);
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      showFailure(Text::Encryption);
      return E_FAIL;
    default:
      showFailure(Text::Unknown);
      return E_FAIL;
    }
  }

  void showFailure(Text cause) {
    m_document->close();
    m_message->showText(textOf(Text::CannotOpen) + u'\n' + textOf(cause), false);
  }

  // The password the user typed: the file shows, or the pane says the password was wrong.
  void tryPassword() {
    if (!m_view || !m_document || m_file.isEmpty())
      return;
    m_document->setPassword(m_message->password()->text());
    const QPdfDocument::Error error = m_document->load(m_file);
    if (error == QPdfDocument::Error::None)
      m_message->hide();
    else if (error == QPdfDocument::Error::IncorrectPassword)
      m_message->showText(textOf(Text::WrongPassword), true);
    else
      showFailure(error == QPdfDocument::Error::FileNotFound ? Text::NotFound : Text::Unknown);
  }

  HRESULT zoom(float percent) {
    if (!std::isfinite(percent))
      return E_INVALIDARG;
    percent = std::clamp(percent, kMinimumZoom, kMaximumZoom);
    setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(percent / 100.0);
    return S_OK;
  }

  HRESULT view(BSTR mode) {
    if (!mode || compareNoCase(mode, -1, u"Fit", -1) != 0)
      return E_INVALIDARG;
    setZoomMode(QPdfView::ZoomMode::FitInView);
    return S_OK;
  }

  // A fitted page needs no scroll bar; with bars shown as needed, the fit and the bars can
  // resize the viewport back and forth for minutes.
  void setZoomMode(QPdfView::ZoomMode mode) {
    const Qt::ScrollBarPolicy bars =
        mode == QPdfView::ZoomMode::FitInView ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    m_view->setHorizontalScrollBarPolicy(bars);
    m_view->setVerticalScrollBarPolicy(bars);
    m_view->setZoomMode(mode);
  }

  QPointer<QPdfView> m_view;
  QPointer<QPdfDocument> m_document;
  QPointer<MessagePane> m_message; // the view's child
  QString m_file;                  // the file last asked for
};

// The control windows and their objects; the user interface thread's alone.
std::map<HWND, PdfControl*>& controls() {
  static std::map<HWND, PdfControl*> map;
  return map;
}

LRESULT controlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) {
    // The window's reference ends with it.
    if (const auto found = controls().find(window); found != controls().end()) {
      PdfControl* control = found->second;
      controls().erase(found);
      control->Release();
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool registerWindowClass() {
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = controlProcedure;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassW(&windowClass) != 0;
  }();
  return registered;
}

bool controlsSwitchedOff() {
  const char* value = std::getenv("LUMDEX_NO_CONTROLS");
  return value && std::strcmp(value, "1") == 0;
}

HWND createPdfControl(LPCWSTR windowName, DWORD style, const RECT& rect, HWND parent, UINT id) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !widgets::bindingInstalled() ||
      !registerWindowClass())
    return nullptr;
  HWND window =
      CreateWindowExW(0, kWindowClass, windowName, style, rect.left, rect.top,
                      rect.right - rect.left, rect.bottom - rect.top, parent,
                      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  if (!window)
    return nullptr;
  auto* view = new QPdfView;
  auto* document = new QPdfDocument;
  view->setPageMode(QPdfView::PageMode::MultiPage);
  view->setDocument(document);
  widgets::hostWidget(window, view); // the binding owns the view from now on
  if (widgets::widgetOf(window) != view) {
    delete document;
    DestroyWindow(window);
    return nullptr;
  }
  controls()[window] = new PdfControl(view, document);
  return window;
}

} // namespace

HWND createControl(LPCWSTR progId, LPCWSTR windowName, DWORD style, const RECT& rect, HWND parent,
                   UINT id) {
  using Factory = HWND (*)(LPCWSTR, DWORD, const RECT&, HWND, UINT);
  static const struct {
    const char16_t* progId;
    Factory create;
  } table[] = {{u"PDF.PdfCtrl.5", createPdfControl},
               {u"PDF.PdfCtrl.6", createPdfControl},
               {u"AcroPDF.PDF.1", createPdfControl}};
  if (!progId || controlsSwitchedOff())
    return nullptr;
  for (const auto& entry : table)
    if (compareNoCase(progId, -1, entry.progId, -1) == 0)
      return entry.create(windowName, style, rect, parent, id);
  return nullptr;
}

IUnknown* controlOf(HWND window) {
  const auto found = controls().find(window);
  return found == controls().end() ? nullptr : static_cast<IDispatch*>(found->second);
}

} // namespace lumdex::shell
