#pragma once
// Automation clients: COleDispatchDriver calls members of an IDispatch by number, and a failed call
// raises COleException. Controls are created by CWnd::CreateControl (platform/mfc/AfxWin.h).

#include "platform/mfc/AfxCore.h"
#include "platform/win32/com/WinAutomation.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

// The argument kinds of InvokeHelper, one byte a parameter (its VARTYPE), strung together:
// static BYTE parameters[] = VTS_BSTR VTS_I4;
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_UNKNOWN "\x0D"

class COleException : public CException {
  DECLARE_DYNAMIC(COleException)
public:
  explicit COleException(SCODE code = E_FAIL) : m_sc(code) {}
  SCODE m_sc;
};

[[noreturn]] void AfxThrowOleException(SCODE code);

namespace lumdex::mfc {

// The arguments of one call, as VARIANTs in the order given; cleared at the end.
class DispatchArguments {
public:
  DispatchArguments(const BYTE* kinds, std::size_t count);
  ~DispatchArguments();
  DispatchArguments(const DispatchArguments&) = delete;
  DispatchArguments& operator=(const DispatchArguments&) = delete;

  // Argument `index` as its kind says; COleException DISP_E_TYPEMISMATCH when the value cannot be
  // one (a string for a number, a number for a string).
  void setInteger(std::size_t index, long long value);
  void setReal(std::size_t index, double value);
  void setString(std::size_t index, const OLECHAR* value);
  void setDispatch(std::size_t index, IDispatch* value);
  void setUnknown(std::size_t index, IUnknown* value);

  template <class T>
  void set(std::size_t index, const T& value) {
    using Plain = std::decay_t<T>;
    if constexpr (std::is_same_v<Plain, bool>)
      setInteger(index, value ? 1 : 0);
    else if constexpr (std::is_integral_v<Plain> || std::is_enum_v<Plain>)
      setInteger(index, static_cast<long long>(value));
    else if constexpr (std::is_floating_point_v<Plain>)
      setReal(index, static_cast<double>(value));
    else if constexpr (std::is_convertible_v<const T&, const OLECHAR*>)
      setString(index, static_cast<const OLECHAR*>(value));
    else if constexpr (std::is_convertible_v<const T&, IDispatch*>)
      setDispatch(index, static_cast<IDispatch*>(value));
    else if constexpr (std::is_convertible_v<const T&, IUnknown*>)
      setUnknown(index, static_cast<IUnknown*>(value));
    else
      static_assert(sizeof(T) == 0, "InvokeHelper takes numbers, strings and interfaces");
  }

  VARIANT* data() { return m_values; }
  std::size_t size() const { return m_count; }

private:
  const BYTE* m_kinds;
  std::size_t m_count;
  VARIANT* m_values;
  VARIANT m_local[4];
};

// Calls `member` with the arguments (the first given first) and converts the result into
// `result` of `resultType` (VT_EMPTY: none; VT_I4 LONG, VT_R4 float, VT_BOOL BOOL, VT_BSTR
// CString). Raises COleException with the member's code when it fails.
void invokeDispatch(IDispatch* dispatch, DISPID member, WORD flags, VARTYPE resultType,
                    void* result, DispatchArguments& arguments);

} // namespace lumdex::mfc

class COleDispatchDriver {
public:
  IDispatch* m_lpDispatch = nullptr;
  BOOL m_bAutoRelease = TRUE;

  COleDispatchDriver() = default;
  explicit COleDispatchDriver(IDispatch* dispatch, BOOL autoRelease = TRUE)
      : m_lpDispatch(dispatch), m_bAutoRelease(autoRelease) {}
  ~COleDispatchDriver() { ReleaseDispatch(); }
  COleDispatchDriver(const COleDispatchDriver&) = delete;
  COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;

  // Takes `dispatch` (releasing the one held before); with `autoRelease` the driver releases it.
  void AttachDispatch(IDispatch* dispatch, BOOL autoRelease = TRUE);
  // Gives the interface up without releasing it.
  IDispatch* DetachDispatch();
  // Releases the interface when the driver owns it, and forgets it.
  void ReleaseDispatch();

  // Calls a member: `flags` DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT (its
  // value named DISPID_PROPERTYPUT), the arguments' kinds in `parameterKinds` (VTS_… bytes, one for
  // each argument after it). Raises COleException with the code of a failed call, E_POINTER with
  // no interface attached, DISP_E_BADPARAMCOUNT when the kinds and arguments differ in number.
  template <class... Args>
  void InvokeHelper(DISPID member, WORD flags, VARTYPE resultType, void* result,
                    const BYTE* parameterKinds, const Args&... args) {
    lumdex::mfc::DispatchArguments arguments(parameterKinds, sizeof...(Args));
    std::size_t index = 0;
    (arguments.set(index++, args), ...);
    lumdex::mfc::invokeDispatch(m_lpDispatch, member, flags, resultType, result, arguments);
  }
  template <class... Args>
  void InvokeHelper(DISPID member, WORD flags, VARTYPE resultType, void* result,
                    const char* parameterKinds, const Args&... args) {
    InvokeHelper(member, flags, resultType, result,
                 reinterpret_cast<const BYTE*>(parameterKinds ? parameterKinds : ""), args...);
  }
};
