/*
 * Creates random GUIDs and writes them as text. CoCreateGuid fills the structure from the kernel
 * and then sets the version and variant bits; StringFromCLSID allocates its result with
 * CoTaskMemAlloc and fills it group by group through putHex, which returns the next position to
 * write.
 */
#include "platform/win32/guid/WinGuid.h"

#include <cerrno>
#include <cstdlib>

#include <sys/random.h>

namespace {

constexpr int kGuidTextLength = 38; // braces, 32 digits, 4 hyphens

// Appends `digits` upper-case hexadecimal digits of `value`, most significant first.
WCHAR* putHex(WCHAR* out, std::uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Four digits of 0x1F use the shifts 12, 8, 4 and 0 and give "001F", leading zeros included.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    *out++ = static_cast<WCHAR>(kDigits[(value >> shift) & 0xF]);
  return out;
}

} // namespace

void* CoTaskMemAlloc(std::size_t bytes) {
  // malloc(0) may return null, which a caller would take for lack of memory, so at least one byte
  // is requested.
  return std::malloc(bytes != 0 ? bytes : 1);
}

void CoTaskMemFree(void* block) {
  std::free(block);
}

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid)
    return E_POINTER;
  auto* bytes = reinterpret_cast<unsigned char*>(guid);
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from what is already filled.
  while (filled < sizeof(GUID)) {
    const ssize_t got = ::getrandom(bytes + filled, sizeof(GUID) - filled, 0);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return E_FAIL;
    }
    filled += static_cast<std::size_t>(got);
  }
  // Version 4 (random) in the top nibble of Data3, variant 10xx in the top bits of Data4[0].
  guid->Data3 = static_cast<std::uint16_t>((guid->Data3 & 0x0FFF) | 0x4000);
  // The mask keeps the low six random bits: 0xFF becomes 0xBF.
  guid->Data4[0] = static_cast<std::uint8_t>((guid->Data4[0] & 0x3F) | 0x80);
  return S_OK;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (!text)
    return E_POINTER;
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc((kGuidTextLength + 1) * sizeof(WCHAR)));
  if (!*text)
    return E_OUTOFMEMORY;
  WCHAR* out = *text;
  *out++ = u'{';
  out = putHex(out, clsid.Data1, 8);
  *out++ = u'-';
  out = putHex(out, clsid.Data2, 4);
  *out++ = u'-';
  out = putHex(out, clsid.Data3, 4);
  *out++ = u'-';
  // The first two bytes of Data4 form the fourth group, the other six the last.
  out = putHex(out, clsid.Data4[0], 2);
  out = putHex(out, clsid.Data4[1], 2);
  *out++ = u'-';
  for (int i = 2; i < 8; ++i)
    out = putHex(out, clsid.Data4[i], 2);
  *out++ = u'}';
  *out = 0;
  return S_OK;
}
