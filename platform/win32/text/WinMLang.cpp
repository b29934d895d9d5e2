/*
 * Answers which code pages can hold a character and finds a fallback font for one. A single table
 * ties code pages to mask bits; its order also decides which page is chosen from a mask. MapFont
 * reduces its mask to one code page through CodePagesToCodePage, turns that into a language, and
 * leaves the search for a face to the font system.
 */
#include "platform/win32/text/WinMLang.h"

#include "platform/fonts/WinDC.h"
#include "platform/fonts/internal/FontObject.h"
#include "platform/fonts/internal/FontSystem.h"
#include "platform/win32/com/ComObject.h"
#include "platform/win32/text/WinText.h"

const CLSID CLSID_CMultiLanguage = {
    0x275C23E2, 0x3747, 0x11D0, {0x9F, 0xEA, 0x00, 0xAA, 0x00, 0x3F, 0x86, 0x46}};
const IID IID_IMLangFontLink2 = {
    0xDCCFC162, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};

namespace {

struct CodePageBit {
  UINT codePage;
  DWORD bit;
};

// The order in which code pages are offered after the ANSI code page.
constexpr CodePageBit kCodePageBits[] = {
    {1252, FS_LATIN1},     {1250, FS_LATIN2},     {1251, FS_CYRILLIC}, {1253, FS_GREEK},
    {1254, FS_TURKISH},    {1255, FS_HEBREW},     {1256, FS_ARABIC},   {1257, FS_BALTIC},
    {1258, FS_VIETNAMESE}, {874, FS_THAI},        {932, FS_JISJAPAN},  {936, FS_CHINESESIMP},
    {949, FS_WANSUNG},     {950, FS_CHINESETRAD}, {1361, FS_JOHAB},
};

// 0 means that the code page has no bit, as for 65001; callers treat that as not being in the
// mask.
DWORD bitOf(UINT codePage) {
  for (const CodePageBit& entry : kCodePageBits)
    if (entry.codePage == codePage)
      return entry.bit;
  return 0;
}

// The way back catches a conversion that gives a merely similar character without reporting the
// default one.
bool roundTrips(WCHAR unit, UINT codePage) {
  char bytes[4];
  BOOL defaultUsed = FALSE;
  const int count =
      WideCharToMultiByte(codePage, 0, &unit, 1, bytes, sizeof(bytes), nullptr, &defaultUsed);
  if (count <= 0 || defaultUsed)
    return false;
  WCHAR back[2];
  return MultiByteToWideChar(codePage, 0, bytes, count, back, 2) == 1 && back[0] == unit;
}

class MultiLanguage final : public lumdex::com::RefCounted<IMLangFontLink2> {
public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return answer(riid, {&IID_IMLangFontLink2}, object);
  }

  HRESULT GetCharCodePages(WCHAR chSrc, DWORD* codePages) override {
    if (!codePages)
      return E_INVALIDARG;
    DWORD mask = 0;
    for (const CodePageBit& entry : kCodePageBits)
      if (roundTrips(chSrc, entry.codePage))
        mask |= entry.bit;
    *codePages = mask;
    return S_OK;
  }

  HRESULT CodePagesToCodePage(DWORD codePages, UINT defaultCodePage, UINT* codePage) override {
    if (!codePage)
      return E_INVALIDARG;
    *codePage = 0;
    // A preferred page counts only if its bit is in the mask. With the Cyrillic and Greek bits set
    // and 1252 as both default and ANSI page, neither pass matches and the table below yields
    // 1251.
    for (UINT preferred : {defaultCodePage, GetACP()}) {
      const DWORD bit = bitOf(preferred);
      if (bit && (codePages & bit)) {
        *codePage = preferred;
        return S_OK;
      }
    }
    for (const CodePageBit& entry : kCodePageBits) {
      if (codePages & entry.bit) {
        *codePage = entry.codePage;
        return S_OK;
      }
    }
    return E_FAIL;
  }

  HRESULT MapFont(HDC hdc, DWORD codePages, UINT character, HFONT* font) override {
    if (!font)
      return E_INVALIDARG;
    *font = nullptr;
    // Surrogate halves and values past the last code point are no characters.
    if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
      return E_INVALIDARG;
    UINT codePage = 0;
    const char* language = nullptr;
    // A mask without a known bit is no error here: the language stays null and no language is
    // preferred.
    if (codePages != 0 && SUCCEEDED(CodePagesToCodePage(codePages, GetACP(), &codePage)))
      language = lumdex::fonts::languageOfCodePage(codePage);
    *font = lumdex::fonts::linkedFont(hdc, character, language);
    return *font ? S_OK : E_FAIL;
  }

  HRESULT ReleaseFont(HFONT font) override { return DeleteObject(font) ? S_OK : E_FAIL; }

private:
  ~MultiLanguage() = default;
};

} // namespace

// The Release gives up the creator's reference, so the object lives on only through the one that a
// successful QueryInterface hands out.
HRESULT createMultiLanguage(REFIID riid, void** object) {
  auto* created = new MultiLanguage;
  const HRESULT result = created->QueryInterface(riid, object);
  created->Release();
  return result;
}
