/*
 * Checks the automation strings, variants and constants against the binary contract that COM
 * callers rely on. The string cases read the memory around the text as well as the answers of the
 * length functions, so layout and functions have to agree. The variant cases hand VariantClear a
 * string or a stack object and then look at the type tag and the reference count. The last case
 * compares constants with literal numbers, because they cross the interface as plain values.
 */
#include "platform/win32/com/WinAutomation.h"
#include "platform/win32/guid/WinGuid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// The length lies in the four bytes before the first character, counted in bytes without the NUL.
// memcpy reads it with no demand on alignment. The text must not be null, since the read goes
// through the pointer.
std::uint32_t bytePrefix(BSTR text) {
  std::uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const char*>(text) - 4, 4);
  return bytes;
}

TEST(ComAutomation, StringsCarryTheirByteLengthAndANul) {
  BSTR text = SysAllocString(u"图纸.pdf");
  ASSERT_NE(text, nullptr);
  // Two Chinese characters and ".pdf" are 6 UTF-16 units, hence 12 bytes in the prefix.
  EXPECT_EQ(SysStringLen(text), 6u);
  EXPECT_EQ(SysStringByteLen(text), 12u);
  EXPECT_EQ(bytePrefix(text), 12u);
  EXPECT_EQ(text[6], 0);
  EXPECT_EQ(std::u16string(text), u"图纸.pdf");
  SysFreeString(text);

  // An empty string is a string: length 0 and its NUL.
  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(bytePrefix(empty), 0u);
  EXPECT_EQ(empty[0], 0);
  SysFreeString(empty);

  // A length of its own: embedded NULs kept; no text gives zeros.
  const char16_t withNul[] = u"a\0b";
  BSTR counted = SysAllocStringLen(withNul, 3);
  EXPECT_EQ(SysStringLen(counted), 3u);
  EXPECT_EQ(counted[2], u'b');
  EXPECT_EQ(counted[3], 0);
  SysFreeString(counted);
  BSTR zeros = SysAllocStringLen(nullptr, 4);
  EXPECT_EQ(SysStringLen(zeros), 4u);
  // Index 4 is the terminator after the four units asked for; the OR is 0 only if all five are.
  EXPECT_EQ(zeros[0] | zeros[1] | zeros[2] | zeros[3] | zeros[4], 0);
  SysFreeString(zeros);

  // Null stays null; a length beyond 32 bits of bytes is refused.
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  // 0x80000000 units of 2 bytes are 0x100000000 bytes, one more than the 32-bit prefix can hold.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
}

// An object that counts its references.
class Counted final : public IDispatch {
public:
  // Starts at 1 for the test's own reference. Release only counts and deletes nothing, because the
  // object lives on the stack and its count is read afterwards.
  UINT references = 1;
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  UINT AddRef() override { return ++references; }
  UINT Release() override { return --references; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, std::uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                 UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

TEST(ComAutomation, VariantsFreeWhatTheyOwn) {
  VARIANT value;
  // Filled with a pattern first, so that VT_EMPTY below can only come from VariantInit and not
  // from memory that was zero already.
  std::memset(&value, 0xCD, sizeof(value));
  VariantInit(&value);
  EXPECT_EQ(value.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(&value), S_OK);

  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(u"Fit");
  EXPECT_EQ(VariantClear(&value), S_OK); // AddressSanitizer sees the string freed
  EXPECT_EQ(value.vt, VT_EMPTY);

  Counted object;
  value.vt = VT_DISPATCH;
  value.pdispVal = &object;
  // This reference belongs to the variant; clearing gives it back, so the count goes from 1 to 2
  // to 1.
  object.AddRef();
  EXPECT_EQ(VariantClear(&value), S_OK);
  EXPECT_EQ(object.references, 1u);
  value.vt = VT_UNKNOWN;
  value.punkVal = &object;
  object.AddRef();
  EXPECT_EQ(VariantClear(&value), S_OK);
  EXPECT_EQ(object.references, 1u);

  value.vt = VT_R4;
  value.fltVal = 2.5f;
  EXPECT_EQ(VariantClear(&value), S_OK);
  value.vt = 0x4011; // a by-reference array: unknown here, kept
  EXPECT_EQ(VariantClear(&value), DISP_E_BADVARTYPE);
  EXPECT_EQ(value.vt, 0x4011);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(ComAutomation, NumbersAndIdentitiesAreThePublicOnes) {
  EXPECT_EQ(static_cast<std::uint32_t>(E_NOINTERFACE), 0x80004002u);
  EXPECT_EQ(static_cast<std::uint32_t>(E_POINTER), 0x80004003u);
  EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
  EXPECT_EQ(static_cast<std::uint32_t>(DISP_E_MEMBERNOTFOUND), 0x80020003u);
  EXPECT_EQ(static_cast<std::uint32_t>(DISP_E_TYPEMISMATCH), 0x80020005u);
  // Five values in one sum: 0 + 3*10 + 4*100 + 8*1000 + 9*10000 = 98430.
  EXPECT_EQ(VT_EMPTY + VT_I4 * 10 + VT_R4 * 100 + VT_BSTR * 1000 + VT_DISPATCH * 10000, 98430);
  EXPECT_EQ(VT_BOOL, 11);
  EXPECT_EQ(VARIANT_TRUE, -1);
  EXPECT_EQ(DISPATCH_METHOD, 1);
  EXPECT_EQ(DISPATCH_PROPERTYPUT, 4);
  EXPECT_EQ(DISPID_PROPERTYPUT, -3);
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(IID_IDispatch, &text), S_OK);
  EXPECT_EQ(std::u16string(text), u"{00020400-0000-0000-C000-000000000046}");
  CoTaskMemFree(text);
}

} // namespace
