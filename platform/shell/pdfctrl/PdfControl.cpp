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
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>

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

class PdfControl final : public lumdex::com::RefCounted<IDispatch> {
public:
  PdfControl(QPdfView* view, QPdfDocument* document) : m_view(view), m_document(document) {}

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

  HRESULT load(BSTR path) {
    m_document->close();
    if (!path || !*path)
      return S_OK;
    const std::string file = systemPathForReading(path, false);
    // A file that is missing or no PDF leaves the view empty.
    m_document->load(QFile::decodeName(QByteArray::fromStdString(file)));
    setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(1.0);
    return S_OK;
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
