/*
 * Checks the MLang font-link interface, which finds a font for a character the selected one lacks.
 * FontLink starts COM and holds the interface for one test. MapFont takes a context, code pages
 * and a character, and the font it hands back has to be returned through ReleaseFont. What can be
 * found depends on the installed faces, so anyFaceHas asks fontconfig for an independent answer.
 */
#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinFont.h"
#include "platform/win32/com/WinCom.h"
#include "platform/win32/text/WinMLang.h"

#include "platform/fonts/tests/FontTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace fonttest;

// The font-link interface, released with the scope.
class FontLink {
public:
  FontLink() {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // The ASSERT macros cannot be used in a constructor because they return. On failure m_link
    // stays null, which the destructor checks for.
    EXPECT_EQ(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_ALL, IID_IMLangFontLink2,
                               reinterpret_cast<void**>(&m_link)),
              S_OK);
  }
  ~FontLink() {
    // The interface must be released before COM is shut down.
    if (m_link)
      m_link->Release();
    CoUninitialize();
  }
  IMLangFontLink2* operator->() const { return m_link; }

private:
  IMLangFontLink2* m_link = nullptr;
};

// Whether fontconfig knows a face whose character map has the code point.
bool anyFaceHas(char32_t code) {
  FcConfig* config = testConfig();
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* characters = FcCharSetCreate();
  FcCharSetAddChar(characters, code);
  FcPatternAddCharSet(pattern, FC_CHARSET, characters);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  const bool found = set && set->nfont > 0;
  if (set)
    FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcCharSetDestroy(characters);
  FcPatternDestroy(pattern);
  return found;
}

// Cell height less internal leading is the em size, which can be compared between faces with
// different line heights.
LONG emOf(HDC dc) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight - metrics.tmInternalLeading;
}

TEST(FontLink, MapFontFindsAFaceWithTheCharacter) {
  REQUIRE_FONT(liberationSans());
  REQUIRE_FONT(microHei());
  FontLink link;
  const Font latin(logFont(u"Arial", 40));
  Dc dc;
  dc.select(latin);
  WORD index = 0;
  // With this flag a missing character yields 0xFFFF instead of the index of the default glyph.
  GetGlyphIndicesW(dc, u"宋", 1, &index, GGI_MARK_NONEXISTING_GLYPHS);
  ASSERT_EQ(index, 0xFFFF) << "Liberation Sans has no Han characters";

  DWORD codePages = 0;
  ASSERT_EQ(link->GetCharCodePages(u'宋', &codePages), S_OK);
  EXPECT_NE(codePages & FS_CHINESESIMP, 0u);
  HFONT linked = nullptr;
  ASSERT_EQ(link->MapFont(dc, codePages, u'宋', &linked), S_OK);
  ASSERT_NE(linked, nullptr);
  const LONG em = emOf(dc);
  {
    // The inner scope ends before ReleaseFont so that no context still has the font selected when
    // it is deleted.
    Dc linkedDc;
    linkedDc.select(linked);
    GetGlyphIndicesW(linkedDc, u"宋", 1, &index, GGI_MARK_NONEXISTING_GLYPHS);
    EXPECT_NE(index, 0xFFFF);
    EXPECT_EQ(emOf(linkedDc), em) << "the same size";
    TEXTMETRICW metrics;
    GetTextMetricsW(linkedDc, &metrics);
    EXPECT_EQ(metrics.tmWeight, FW_NORMAL);
  }
  EXPECT_EQ(link->ReleaseFont(linked), S_OK);
  EXPECT_EQ(link->ReleaseFont(linked), E_FAIL) << "already deleted";

  // Without a preferred language the character is still found.
  ASSERT_EQ(link->MapFont(dc, 0, u'宋', &linked), S_OK);
  EXPECT_EQ(link->ReleaseFont(linked), S_OK);
  EXPECT_EQ(link->MapFont(dc, 0, u'宋', nullptr), E_INVALIDARG);
  // 0xD800 is a lone surrogate, not a character.
  EXPECT_EQ(link->MapFont(dc, 0, 0xD800, &linked), E_INVALIDARG);
}

TEST(FontLink, CharactersBeyondTheBmpNeedAFaceThatHasThem) {
  FontLink link;
  Dc dc;
  // Starts as a non-null dummy so that the null expected on failure proves MapFont cleared it.
  HFONT linked = reinterpret_cast<HFONT>(1);
  const HRESULT result = link->MapFont(dc, 0, 0x20000, &linked);
  if (anyFaceHas(0x20000)) {
    ASSERT_EQ(result, S_OK);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(link->ReleaseFont(linked), S_OK);
  } else {
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(linked, nullptr);
  }
}

} // namespace
