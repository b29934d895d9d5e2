// Automation clients and control containment: COleDispatchDriver, COleException and the controls
// CWnd::CreateControl makes from the shell's control table.

#include "platform/mfc/AfxDisp.h"

#include "platform/mfc/AfxWin.h"
#include "platform/shell/pdfctrl/ControlTable.h"

#include <atomic>
#include <cstring>
#include <memory>

IMPLEMENT_DYNAMIC(COleException, CException)

void AfxThrowOleException(SCODE code) {
  throw new COleException(code);
}

namespace {

// CreateControl returns FALSE until AfxEnableControlContainer sets this. Being atomic, it can be
// set and read on different threads without a lock.
std::atomic<bool> containmentEnabled{false};

} // namespace

void AfxEnableControlContainer() {
  containmentEnabled = true;
}

namespace lumdex::mfc {

// kinds is a zero-terminated string with one VARTYPE byte for each argument: VT_I4 then VT_BSTR
// needs a count of 2. The pointer is kept, so the string must outlive this object. The count is
// checked before anything is allocated.
DispatchArguments::DispatchArguments(const BYTE* kinds, std::size_t count)
    : m_kinds(kinds), m_count(count), m_values(m_local) {
  const std::size_t given = kinds ? std::strlen(reinterpret_cast<const char*>(kinds)) : 0;
  if (given != count)
    AfxThrowOleException(DISP_E_BADPARAMCOUNT);
  if (count > std::size(m_local))
    m_values = new VARIANT[count];
  // The destructor clears each entry, including those that were never set, so they all have to
  // start as VT_EMPTY.
  for (std::size_t i = 0; i < count; ++i)
    VariantInit(&m_values[i]);
}

DispatchArguments::~DispatchArguments() {
  for (std::size_t i = 0; i < m_count; ++i)
    VariantClear(&m_values[i]);
  if (m_values != m_local)
    delete[] m_values;
}

// The declared kind picks the field, and the value is converted to it: 70000 as VT_I2 keeps its
// low 16 bits, 4464. VT_BOOL needs VARIANT_TRUE, which is -1, not 1.
void DispatchArguments::setInteger(std::size_t index, long long value) {
  VARIANT& out = m_values[index];
  switch (m_kinds[index]) {
  case VT_I2:
    out.iVal = static_cast<std::int16_t>(value);
    break;
  case VT_I4:
    out.lVal = static_cast<LONG>(value);
    break;
  case VT_R4:
    out.fltVal = static_cast<float>(value);
    break;
  case VT_R8:
    out.dblVal = static_cast<double>(value);
    break;
  case VT_BOOL:
    out.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    break;
  default:
    AfxThrowOleException(DISP_E_TYPEMISMATCH);
  }
  // Set last, so that an entry whose kind was refused stays VT_EMPTY.
  out.vt = m_kinds[index];
}

void DispatchArguments::setReal(std::size_t index, double value) {
  VARIANT& out = m_values[index];
  switch (m_kinds[index]) {
  case VT_R4:
    out.fltVal = static_cast<float>(value);
    break;
  case VT_R8:
    out.dblVal = value;
    break;
  default:
    AfxThrowOleException(DISP_E_TYPEMISMATCH);
  }
  out.vt = m_kinds[index];
}

// The entry owns the new BSTR, which VariantClear frees in the destructor.
void DispatchArguments::setString(std::size_t index, const OLECHAR* value) {
  if (m_kinds[index] != VT_BSTR)
    AfxThrowOleException(DISP_E_TYPEMISMATCH);
  BSTR text = SysAllocString(value ? value : u"");
  if (!text)
    AfxThrowOleException(E_OUTOFMEMORY);
  m_values[index].bstrVal = text;
  m_values[index].vt = VT_BSTR;
}

// VT_UNKNOWN is accepted too, since IDispatch derives from IUnknown. The AddRef balances the
// Release that VariantClear makes in the destructor.
void DispatchArguments::setDispatch(std::size_t index, IDispatch* value) {
  if (m_kinds[index] != VT_DISPATCH && m_kinds[index] != VT_UNKNOWN)
    AfxThrowOleException(DISP_E_TYPEMISMATCH);
  if (value)
    value->AddRef();
  if (m_kinds[index] == VT_DISPATCH)
    m_values[index].pdispVal = value;
  else
    m_values[index].punkVal = value;
  m_values[index].vt = m_kinds[index];
}

void DispatchArguments::setUnknown(std::size_t index, IUnknown* value) {
  if (m_kinds[index] != VT_UNKNOWN)
    AfxThrowOleException(DISP_E_TYPEMISMATCH);
  if (value)
    value->AddRef();
  m_values[index].punkVal = value;
  m_values[index].vt = VT_UNKNOWN;
}

// result must point to the type that belongs to resultType: LONG, float, BOOL or CString. With
// VT_EMPTY the answer is not asked for and result is not used.
void invokeDispatch(IDispatch* dispatch, DISPID member, WORD flags, VARTYPE resultType,
                    void* result, DispatchArguments& arguments) {
  if (!dispatch)
    AfxThrowOleException(E_POINTER);
  // IDispatch takes the arguments last first.
  const std::size_t count = arguments.size();
  // These are plain bitwise copies, and arguments still owns the strings and interfaces; clearing
  // the copies as well would free them twice. Arguments 1, 2, 3 are passed as 3, 2, 1.
  std::unique_ptr<VARIANT[]> reversed(new VARIANT[count ? count : 1]);
  for (std::size_t i = 0; i < count; ++i)
    reversed[i] = arguments.data()[count - 1 - i];
  // A property put has to name its new value with this id. Named arguments come first, and the
  // reversal has put the last argument, the new value, there.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{reversed.get(), nullptr, static_cast<UINT>(count), 0};
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    parameters.rgdispidNamedArgs = &named;
    parameters.cNamedArgs = 1;
  }
  VARIANT answer;
  VariantInit(&answer);
  UINT argumentError = 0;
  const HRESULT code =
      dispatch->Invoke(member, IID_NULL, 0, flags, &parameters,
                       resultType == VT_EMPTY ? nullptr : &answer, nullptr, &argumentError);
  if (FAILED(code))
    AfxThrowOleException(code);
  if (resultType == VT_EMPTY)
    return;
  // Frees the answer on each way out, including the throws below.
  struct Clear {
    VARIANT& value;
    ~Clear() { VariantClear(&value); }
  } clear{answer};
  if (!result)
    AfxThrowOleException(E_POINTER);
  // The type must match exactly: a VT_I2 answer is refused where VT_I4 was asked for.
  if (answer.vt != resultType)
    AfxThrowOleException(DISP_E_TYPEMISMATCH);
  switch (resultType) {
  case VT_I4:
    *static_cast<LONG*>(result) = answer.lVal;
    break;
  case VT_R4:
    *static_cast<float*>(result) = answer.fltVal;
    break;
  case VT_BOOL:
    *static_cast<BOOL*>(result) = answer.boolVal ? TRUE : FALSE;
    break;
  case VT_BSTR:
    *static_cast<CString*>(result) = CString(answer.bstrVal ? answer.bstrVal : u"",
                                             static_cast<int>(SysStringLen(answer.bstrVal)));
    break;
  default:
    AfxThrowOleException(DISP_E_BADVARTYPE);
  }
}

} // namespace lumdex::mfc

// Takes over the caller's reference without an AddRef. With autoRelease FALSE the pointer is just
// borrowed, and ReleaseDispatch drops it without a Release.
void COleDispatchDriver::AttachDispatch(IDispatch* dispatch, BOOL autoRelease) {
  ReleaseDispatch();
  m_lpDispatch = dispatch;
  m_bAutoRelease = autoRelease;
}

IDispatch* COleDispatchDriver::DetachDispatch() {
  IDispatch* dispatch = m_lpDispatch;
  m_lpDispatch = nullptr;
  return dispatch;
}

void COleDispatchDriver::ReleaseDispatch() {
  if (m_lpDispatch && m_bAutoRelease)
    m_lpDispatch->Release();
  m_lpDispatch = nullptr;
}

BOOL CWnd::CreateControl(LPCTSTR progId, LPCTSTR windowName, DWORD style, const RECT& rect,
                         CWnd* parent, UINT id) {
  if (!containmentEnabled || m_hWnd || !progId)
    return FALSE;
  HWND window = lumdex::shell::createControl(progId, windowName, style, rect,
                                             parent ? parent->m_hWnd : nullptr, id);
  if (!window)
    return FALSE;
  // The object follows the window: the control's own procedure keeps running after its messages
  // passed the framework's.
  if (!SubclassWindow(window)) {
    ::DestroyWindow(window);
    // The window was destroyed first, so a failed call leaves no control without an object.
    return FALSE;
  }
  return TRUE;
}

IUnknown* CWnd::GetControlUnknown() {
  return lumdex::shell::controlOf(m_hWnd);
}
