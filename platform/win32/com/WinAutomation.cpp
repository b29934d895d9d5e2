/*
 * Allocates and frees BSTR strings and empties VARIANT values. A BSTR points at its text, four
 * bytes into the malloc block, so reading the length and freeing both step back to the block's
 * start first. VariantClear frees a string or releases an interface according to the type tag,
 * then lets VariantInit reset the value.
 */
#include "platform/win32/com/WinAutomation.h"

#include <cstdlib>
#include <cstring>

const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

// The byte length lies in the four bytes before the text.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

char* blockOf(BSTR text) {
  return reinterpret_cast<char*>(text) - kPrefix;
}

} // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (!text)
    return nullptr;
  std::size_t length = 0;
  while (text[length])
    ++length;
  // Checked before the cast, which would cut a longer length to 32 bits.
  if (length > 0x7FFFFFFFu / sizeof(OLECHAR))
    return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The byte length must fit its 32 bits.
  if (length > 0x7FFFFFFFu / sizeof(OLECHAR))
    return nullptr;
  const std::uint32_t bytes = length * sizeof(OLECHAR);
  // Three units take 4 + 6 + 2 = 12 bytes: length, text and NUL.
  auto* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (!block)
    return nullptr;
  std::memcpy(block, &bytes, kPrefix);
  auto* result = reinterpret_cast<BSTR>(block + kPrefix);
  if (text)
    std::memcpy(result, text, bytes);
  else
    std::memset(result, 0, bytes);
  result[length] = 0;
  return result;
}

void SysFreeString(BSTR text) {
  if (text)
    std::free(blockOf(text));
}

UINT SysStringByteLen(BSTR text) {
  if (!text)
    return 0;
  std::uint32_t bytes = 0;
  std::memcpy(&bytes, blockOf(text), kPrefix);
  return bytes;
}

UINT SysStringLen(BSTR text) {
  return SysStringByteLen(text) / sizeof(OLECHAR);
}

void VariantInit(VARIANT* value) {
  if (!value)
    return;
  value->vt = VT_EMPTY;
  value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
  // llVal covers the whole union, so the pointer members become null too.
  value->llVal = 0;
}

HRESULT VariantClear(VARIANT* value) {
  if (!value)
    return E_INVALIDARG;
  switch (value->vt) {
  case VT_EMPTY:
  case VT_NULL:
  case VT_I2:
  case VT_I4:
  case VT_R4:
  case VT_R8:
  case VT_BOOL:
    break;
  case VT_BSTR:
    SysFreeString(value->bstrVal);
    break;
  case VT_DISPATCH:
    if (value->pdispVal)
      value->pdispVal->Release();
    break;
  case VT_UNKNOWN:
    if (value->punkVal)
      value->punkVal->Release();
    break;
  default:
    return DISP_E_BADVARTYPE;
  }
  // With the type back at VT_EMPTY, a second VariantClear releases nothing twice.
  VariantInit(value);
  return S_OK;
}
