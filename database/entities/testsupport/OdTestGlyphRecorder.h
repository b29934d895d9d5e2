#pragma once
// Text drawn glyph by glyph, for tests of what fonts a drawing's texts reach. The recorder's world
// draw hands every text primitive to the drawing context's text vectorisation, as a vectoriser
// does, and keeps each glyph's polylines in the glyph's own units (the font's grid), so a test
// can tell which font drew a character. OdTestFontFolderHost gives host services the program's
// font folder; OdTestFontMappingHost adds font substitution for hosts below the program's own
// services: a font file the search does not find is replaced by "txt.shx", a big font by
// "hztxt.shx", as those services replace them.

#include "database/core/host/OdDbHostAppServices.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdString.h"

#include <vector>

class OdDbDatabase;
class OdFont;
class OdShxFont;

// The polylines of one glyph, in the order drawn.
struct OdTestDrawnGlyph {
  std::vector<std::vector<OdGePoint3d>> polylines;
};

// The polylines the font draws for the character code (none when it has no such character).
OdTestDrawnGlyph odTestGlyphOf(OdFont& font, OdUInt16 code);
// The drawn glyph begins with the glyph's polylines (a text's lines may follow them).
bool odTestDrawsGlyph(const OdTestDrawnGlyph& drawn, const OdTestDrawnGlyph& glyph);
// The SHX font file read through the engine's reader; null when it is no SHX file.
OdSmartPtr<OdShxFont> odTestReadShxFont(const OdString& path);
// A character's code in code page 936, the code of a Chinese big font; 0 when it has none.
OdUInt16 odTestGbkCode(OdChar character);

class OdTestGlyphRecorder {
public:
  explicit OdTestGlyphRecorder(OdDbDatabase* database);
  OdTestGlyphRecorder(const OdTestGlyphRecorder&) = delete;
  OdTestGlyphRecorder& operator=(const OdTestGlyphRecorder&) = delete;

  // setAttributes, then worldDraw.
  void draw(const OdGiDrawable* drawable);
  // Every model transform pushed starts a glyph; the glyphs that drew polylines, in order.
  std::vector<OdTestDrawnGlyph> glyphs() const;

private:
  class Geometry : public OdGiWorldGeometry {
  public:
    explicit Geometry(OdTestGlyphRecorder& owner) : m_owner(owner) {}
    void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
    void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                     OdGiArcType) override {}
    void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&,
                     OdGiArcType) override {}
    void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d*,
                  OdGsMarker) override;
    void polygon(OdInt32, const OdGePoint3d*) override {}
    void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
    void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
    void draw(const OdGiDrawable* drawable) override { m_owner.draw(drawable); }
    void text(const OdGePoint3d& position, const OdGeVector3d& normal,
              const OdGeVector3d& direction, const OdChar* text, OdInt32 length, bool raw,
              const OdGiTextStyle* style) override;
    void pushModelTransform(const OdGeMatrix3d&) override;
    void popModelTransform() override;
    void setExtents(const OdGeExtents3d&) override {}
    void beginAttributeSegment() override {}

  private:
    OdTestGlyphRecorder& m_owner;
  };

  class Draw : public OdGiWorldDraw {
  public:
    explicit Draw(OdTestGlyphRecorder& owner) : m_owner(owner) {}
    OdGiWorldGeometry& geometry() const override { return m_owner.m_geometry; }
    OdGiSubEntityTraits& subEntityTraits() const override { return m_owner.m_traits; }
    OdGiRegenType regenType() const override { return kOdGiRegenStandardDisplay; }
    bool regenAbort() const override { return false; }
    OdGiContext* context() const override { return &m_owner.m_context; }

  private:
    OdTestGlyphRecorder& m_owner;
  };

  OdStaticRxObject<OdGiContextForDbDatabase> m_context;
  OdStaticRxObject<OdTestSubEntityTraits> m_traits;
  OdStaticRxObject<Geometry> m_geometry{*this};
  OdStaticRxObject<Draw> m_draw{*this};
  std::vector<OdTestDrawnGlyph> m_glyphs;
  std::vector<std::size_t> m_open; // the glyph of each pushed transform
};

// Host services that search the program's font folder after their own search, as the
// application's file search does.
template <class Base>
class OdTestFontFolderHost : public Base {
public:
  void setFontFolder(const OdString& folder) { m_fontFolder = folder; }

  OdString findFile(const OdString& fileName, OdRxObject* database, OdInt32 hint) override {
    const OdString found = Base::findFile(fileName, database, hint);
    if (!found.isEmpty() || m_fontFolder.isEmpty() || fileName.isEmpty() || !isFontKind(hint))
      return found;
    OdString name = fileName;
    OdString tail = name.rightPart(4);
    tail.convertToUpper();
    if (tail != u".SHX" && tail != u".PAT" && tail != u".TTF" && tail != u".TTC")
      name += u".shx";
    return Base::findFile(m_fontFolder + u"/" + name, database, hint);
  }

private:
  static bool isFontKind(OdInt32 hint) {
    return hint == kFontFile || hint == kCompiledShapeFile || hint == kTrueTypeFontFile;
  }

  OdString m_fontFolder;
};

// The same, substituting fonts the search does not find as the program's own services do.
template <class Base>
class OdTestFontMappingHost : public OdTestFontFolderHost<Base> {
public:
  // A font file (kind 1) becomes "txt.shx", a big font (kind 4) "hztxt.shx"; "gdt" and TrueType
  // faces keep the base's answer.
  OdString substituteFontName(const OdString& fontName, OdInt32 fontKind) override {
    if (fontKind == 4)
      return OdString(u"hztxt.shx");
    const OdString alternate = Base::substituteFontName(fontName, fontKind);
    return fontKind == 1 && !alternate.isEmpty() ? OdString(u"txt.shx") : alternate;
  }
};
