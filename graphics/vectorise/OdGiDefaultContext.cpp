/*
 * Draws and measures text and single shapes one glyph at a time, using the fonts of a text style.
 * A call first makes sure the style's fonts are loaded, then builds a run that holds the fonts,
 * one placing matrix for each font and the drawing flags, and feeds its characters to a glyph
 * target. The targets differ in where a glyph goes: a conveyor chain, a draw context or an extents
 * box. A drawn glyph gives back a step that moves the matrices on, so the main font's matrix ends
 * at the end point. Measured texts are kept in a shared cache.
 */
#include "graphics/vectorise/OdGiDefaultContext.h"

#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "graphics/vectorise/conveyor/AddExtrusion.h"
#include "graphics/vectorise/extents/OdGiExtCalc.h"
#include "graphics/vectorise/extents/OdGiFastExtCalc.h"
#include "graphics/vectorise/text/OdGiTextExtentsCache.h"
#include "graphics/vectorise/xform/OdGiXformImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdCodePage.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

OD_RX_DEFINE_CLASS(OdGiDefaultContext, OdGiContext, nullptr)

namespace {

constexpr double kMaxObliquing = 1.4835298641951802; // 85 degrees
constexpr double kZeroHeight = 1e-10;
constexpr OdUInt16 kLineFlags = OdGiTextDrawParams::kUnderlined | OdGiTextDrawParams::kOverlined |
                                OdGiTextDrawParams::kStrikethrough;

// The font's height in its own units (its above); 1 for a height within 1e-10 of 0.
double heightOf(const OdFont* font) {
  // No font counts as height 1 too, so setFonts can ask for fonts the style lacks and the matrices
  // built for them stay finite.
  const double height = font ? font->getAbove() : 1.0;
  return std::fabs(height) <= kZeroHeight ? 1.0 : height;
}

// Shapes are numbered 1 to 0xFFFF.
bool isShapeNumber(int shapeNumber) {
  // 0 is left out because code 0 is what the fonts get as start and closing call, see
  // TextRun::start and TextRun::close.
  return shapeNumber > 0 && shapeNumber <= 0xFFFF;
}

OdGeMatrix3d translation(double x, double y) {
  return OdGeMatrix3d::translation(OdGeVector3d(x, y, 0.0));
}

// The style as given when its fonts are loaded, else a copy with its fonts loaded for the
// database.
class LoadedStyle {
public:
  // Only a pointer to the caller's style is kept when its main font is present, so that style has
  // to outlive this object. The test looks at the main font alone.
  LoadedStyle(const OdGiTextStyle& style, OdRxObject* database) : m_pStyle(&style) {
    if (!style.font()) {
      m_copy = style;
      m_copy.loadFonts(database);
      // From here the pointer leads into this same object, so the object has to stay where it was
      // built. Callers test font() again afterwards, as loading need not yield one.
      m_pStyle = &m_copy;
    }
  }
  const OdGiTextStyle& operator*() const { return *m_pStyle; }
  const OdGiTextStyle* operator->() const { return m_pStyle; }

private:
  const OdGiTextStyle* m_pStyle;
  OdGiTextStyle m_copy;
};

// Glyph units of a font of that height to text space in the draw-context form: the style's size
// and width, obliquing within 85 degrees of upright, backward and upside down as mirrors.
OdGeMatrix3d glyphTransform(const OdGiTextStyle& style, double height) {
  // Size 2.5 with a font height of 10 gives s = 0.25; a width factor of 0.8 then makes x scale by
  // 0.2 while y keeps 0.25.
  const double s = style.textSize() / height;
  OdGeMatrix3d transform = OdGeMatrix3d::scaling(OdGeScale3d(s * style.xScale(), s, s));
  // A slant to the left can arrive near the top of the circle: 350 degrees is 6.109, above 2 pi -
  // 1.4835 = 4.800, and its tangent of -0.176 leans the glyph left. An angle between the two
  // limits, such as 90 degrees, leaves the text upright, as the tangent has no bound there.
  const double angle = style.obliquingAngle();
  if (angle != 0.0 && (angle <= kMaxObliquing || angle >= 2.0 * std::numbers::pi - kMaxObliquing)) {
    OdGeMatrix3d shear;
    // x grows by tan(angle) times y: at 15 degrees a point 1 above the baseline moves 0.268 to the
    // right. Points on the baseline stay where they are.
    shear(0, 1) = std::tan(angle);
    transform = shear * transform;
  }
  // The mirrors come last, on the left, so they flip the slanted glyph as a whole. They work about
  // the text origin, so backward text runs towards negative x.
  if (style.isBackward() || style.isUpsideDown()) {
    OdGeMatrix3d mirror;
    if (style.isBackward())
      mirror(0, 0) = -1.0;
    if (style.isUpsideDown())
      mirror(1, 1) = -1.0;
    transform = mirror * transform;
  }
  return transform;
}

// Where the glyphs of one text go, each placed by its matrix.
class GlyphTarget {
public:
  virtual ~GlyphTarget() = default;
  // advance comes back as the font's step in its own glyph units; the target does not move the
  // matrices, the caller does that from the step.
  virtual void draw(OdFont& font, const OdGeMatrix3d& placing, OdChar code, OdGePoint2d& advance,
                    const OdGiTextDrawParams& params) = 0;
  virtual void drawPair(OdFont& font, const OdGeMatrix3d& placing, OdChar high, OdChar low,
                        OdGePoint2d& advance, const OdGiTextDrawParams& params) = 0;
};

// The conveyor form: a local entry point, a transform node that places each glyph and the
// extrusion node (bypassed without an extrusion) in front of the geometry.
class ConveyorTarget : public GlyphTarget {
public:
  ConveyorTarget(OdGiConveyorGeometry& geometry, const OdGeVector3d* extrusion) {
    m_xform.input().addSourceNode(m_entryPoint);
    m_extrusion.setExtrusion(extrusion);
    m_extrusion.input().addSourceNode(m_xform.output());
    m_extrusion.output().setDestGeometry(geometry);
  }
  ConveyorTarget(const ConveyorTarget&) = delete;
  ConveyorTarget& operator=(const ConveyorTarget&) = delete;

  void draw(OdFont& font, const OdGeMatrix3d& placing, OdChar code, OdGePoint2d& advance,
            const OdGiTextDrawParams& params) override {
    // The matrix has to be set before the font draws, because the strokes pass through the node
    // while the call runs.
    m_xform.setTransform(placing);
    font.drawCharacterToConveyor(code, advance, &m_entryPoint.destGeometry(), params);
  }
  void drawPair(OdFont& font, const OdGeMatrix3d& placing, OdChar high, OdChar low,
                OdGePoint2d& advance, const OdGiTextDrawParams& params) override {
    m_xform.setTransform(placing);
    font.drawSurrogatePair(high, low, advance, &m_entryPoint.destGeometry(), params);
  }

private:
  OdGiConveyorEntryPoint m_entryPoint;
  OdStaticRxObject<OdGiXformImpl> m_xform;
  OdStaticRxObject<AddExtrusion> m_extrusion;
};

// The draw-context form: each glyph drawn between a push of its matrix and the pop.
class DrawTarget : public GlyphTarget {
public:
  explicit DrawTarget(OdGiCommonDraw& draw) : m_draw(draw), m_geometry(draw.geometry()) {}

  // A glyph the font cannot draw (a damaged definition) costs its character, not the text.
  void draw(OdFont& font, const OdGeMatrix3d& placing, OdChar code, OdGePoint2d& advance,
            const OdGiTextDrawParams& params) override {
    // Declared outside the try, so the matrix is popped on every way out, also when an exception
    // of another type leaves the function.
    Placed placed(m_geometry, placing);
    try {
      font.drawCharacter(code, advance, &m_draw, params);
    } catch (const OdError&) {
      advance.set(0.0, 0.0);
    }
  }
  void drawPair(OdFont& font, const OdGeMatrix3d& placing, OdChar high, OdChar low,
                OdGePoint2d& advance, const OdGiTextDrawParams& params) override {
    Placed placed(m_geometry, placing);
    try {
      font.drawSurrogatePair(high, low, advance, &m_draw, params);
    } catch (const OdError&) {
      advance.set(0.0, 0.0);
    }
  }

private:
  struct Placed {
    Placed(OdGiGeometry& geometry, const OdGeMatrix3d& placing) : geometry(geometry) {
      geometry.pushModelTransform(placing);
    }
    ~Placed() { geometry.popModelTransform(); }
    OdGiGeometry& geometry;
  };

  OdGiCommonDraw& m_draw;
  OdGiGeometry& m_geometry;
};

} // namespace

// Centres each character of vertical typeface text on its column and stacks the characters
// downwards, one font height apart.
class OdGiVerticalTextAdjuster {
public:
  // params is kept by reference, so the metrics of each character are asked with the line flags
  // drawCharacters has just set for it.
  OdGiVerticalTextAdjuster(OdFont& font, double height, const OdGiTextDrawParams& params)
      : m_font(font), m_height(height), m_params(params) {}

  // Moves the matrix to where the character is drawn.
  void before(OdChar code, OdGeMatrix3d& placing) {
    // With a height of 10 and a character 6 wide the shift is 5 - 3 = 2, which puts the middle of
    // the character at 5, the centre of a column one font height wide.
    OdGePoint2d advance(0.0, 0.0);
    m_font.getCharMetrics(code, advance, nullptr, nullptr, m_params);
    m_shift = m_height * 0.5 - advance.x * 0.5;
    // The first character also drops by one height, so that its top rather than its baseline lies
    // at the text position. For height 10 the baselines are at -10, -20, -30, the later drops
    // coming from after().
    placing = placing * translation(m_shift, m_first ? -m_height : 0.0);
    m_first = false;
  }
  // Back on the column; the next character goes one height down.
  void after(OdGeMatrix3d& placing, OdGePoint2d& advance) {
    // Only the sideways shift is undone; the drop of the first character stays. The font's own
    // step is replaced, and TextRun::advance then carries out the downward one.
    placing = placing * translation(-m_shift, 0.0);
    advance.set(0.0, -m_height);
  }

private:
  OdFont& m_font;
  double m_height;
  const OdGiTextDrawParams& m_params;
  double m_shift = 0.0;
  bool m_first = true;
};

namespace {

// One text's fonts, matrices (f for the font, b for the big font, k for the fallback font, t for
// the typeface fallback font) and drawing parameters.
struct TextRun {
  enum Source { kFont, kBigFont, kFallbackFont, kTypefaceFallbackFont };

  // The fonts are borrowed from the style, so the LoadedStyle they came from has to outlive the
  // run.
  OdFont* font = nullptr;
  OdFont* bigFont = nullptr;
  // Only beside an SHX font.
  OdFont* fallbackFont = nullptr;
  OdFont* typefaceFont = nullptr;
  double height = 1.0;
  double bigHeight = 1.0;
  double fallbackHeight = 1.0;
  double typefaceHeight = 1.0;
  // The matrices of the fonts in use stand at the same pen position, each scaled for the height of
  // its own font, so the text can change font at any character.
  OdGeMatrix3d f;
  OdGeMatrix3d b;
  OdGeMatrix3d k;
  OdGeMatrix3d t;
  OdGiTextDrawParams params;

  // Every matrix moves on by a step drawn in the units of the source's font.
  void advance(Source source, const OdGePoint2d& step) {
    const double from = source == kBigFont        ? bigHeight
                        : source == kFont         ? height
                        : source == kFallbackFont ? fallbackHeight
                                                  : typefaceHeight;
    // A step of 6 in a font of height 10 is 6 * 20 / 10 = 12 in a big font of height 20, the same
    // distance in text space. The source's own matrix takes the step as it is, without rounding
    // through the ratio.
    const auto move = [&](OdGeMatrix3d& matrix, double to, bool own) {
      matrix = own ? matrix * translation(step.x, step.y)
                   : matrix * translation(step.x * to / from, step.y * to / from);
    };
    // f moves whichever font drew, because its origin is read as the end point of the text.
    move(f, height, source == kFont);
    if (bigFont)
      move(b, bigHeight, source == kBigFont);
    if (fallbackFont)
      move(k, fallbackHeight, source == kFallbackFont);
    if (typefaceFont)
      move(t, typefaceHeight, source == kTypefaceFallbackFont);
  }

  // The start call of shape fonts (code 0 on the font, then on the big and fallback fonts).
  void start(GlyphTarget& target) {
    // Runs before the first character. Other fonts take no start call, and the typeface fallback
    // font gets neither this nor the closing one.
    if (!font->isShxFont())
      return;
    OdGePoint2d ignored(0.0, 0.0);
    target.draw(*font, f, 0, ignored, params);
    if (bigFont)
      target.draw(*bigFont, b, 0, ignored, params);
    if (fallbackFont)
      target.draw(*fallbackFont, k, 0, ignored, params);
  }

  // The closing call that finishes pending underline, overline and strike-through lines.
  void close(GlyphTarget& target) {
    // The end flag goes on a copy, so the run's own parameters stay as they were. Code 0 goes to a
    // main font of either kind here, and each font gets it at the place its matrix has reached.
    OdGiTextDrawParams closing = params;
    closing.flags |= OdGiTextDrawParams::kEndOfText;
    OdGePoint2d ignored(0.0, 0.0);
    target.draw(*font, f, 0, ignored, closing);
    if (bigFont)
      target.draw(*bigFont, b, 0, ignored, closing);
    if (fallbackFont)
      target.draw(*fallbackFont, k, 0, ignored, closing);
  }

  // The style's fonts with their heights; the fallback fonts only beside an SHX font.
  void setFonts(const OdGiTextStyle& style) {
    font = style.font();
    bigFont = style.bigFont();
    const bool shx = font && font->isShxFont();
    fallbackFont = shx ? style.fallbackFont() : nullptr;
    typefaceFont = shx ? style.typefaceFallbackFont() : nullptr;
    height = heightOf(font);
    bigHeight = heightOf(bigFont);
    fallbackHeight = heightOf(fallbackFont);
    typefaceHeight = typefaceFont && std::fabs(style.typefaceFallbackHeight()) > kZeroHeight
                         ? style.typefaceFallbackHeight()
                         : heightOf(typefaceFont);
  }
};

// The characters of the text, one glyph at a time.
void drawCharacters(GlyphTarget& target, TextRun& run, const OdGiContext& context,
                    const OdChar* text, OdInt32 length, bool raw, OdInt32 codePage) {
  OdFont& font = *run.font;
  OdTextIterator iterator(text, length, raw, codePage, run.font, run.bigFont);
  iterator.setFallbackFont(run.fallbackFont);
  iterator.setTypefaceFallbackFont(run.typefaceFont);
  run.start(target);
  if (!font.isShxFont() && font.needsReordering()) {
    // The whole text turned into the font's glyph codes, placed one after the other.
    OdArray<OdUInt16> codes;
    iterator.collectChars(codes);
    OdString characters;
    for (OdUInt32 i = 0; i < codes.length() && codes[i] != 0; ++i)
      characters += OdChar(codes[i]);
    OdArray<OdUInt16> glyphs;
    // The font is given the whole text at once because the glyphs and their order can depend on
    // neighbouring characters. The line flags stay those the run started with, as the iterator is
    // not asked for each character.
    font.getCharacterPlacement(characters, glyphs, nullptr);
    for (OdUInt32 i = 0; i < glyphs.length(); ++i) {
      OdGePoint2d step(0.0, 0.0);
      target.draw(font, run.f, glyphs[i], step, run.params);
      run.f = run.f * translation(step.x, step.y);
    }
    return;
  }
  // Stays null unless a typeface font, vertical text and contextFlagK come together; without it
  // the vertical flag alone reaches the font.
  std::unique_ptr<OdGiVerticalTextAdjuster> vertical;
  if (!font.isShxFont() && (run.params.flags & OdGiTextDrawParams::kVertical) &&
      context.contextFlagK())
    vertical = std::make_unique<OdGiVerticalTextAdjuster>(font, run.height, run.params);
  for (;;) {
    const OdUInt16 code = iterator.nextChar();
    // Raw text keeps the flags it started with. Otherwise the iterator decides for each character,
    // and clearing first lets a line end where the text switches it off. This happens before the
    // test for code 0, so the closing call sees the state at the end of the text.
    if (!raw) {
      run.params.flags &= OdUInt16(~kLineFlags);
      if (iterator.isUnderlined())
        run.params.flags |= OdGiTextDrawParams::kUnderlined;
      if (iterator.isOverlined())
        run.params.flags |= OdGiTextDrawParams::kOverlined;
      if (iterator.isStrikethrough())
        run.params.flags |= OdGiTextDrawParams::kStrikethrough;
    }
    if (code == 0)
      break;
    // These answers belong to the code just read, so they are taken before a second nextChar for
    // the partner moves the iterator on.
    const bool visible = iterator.isVisible();
    // At most one of the three is true: the big font comes first, then the fallback font, then the
    // typeface one, and the main font takes what is left.
    const bool big = iterator.isFromBigFont() && run.bigFont;
    const bool fallback = !big && iterator.isFromFallbackFont() && run.fallbackFont;
    const bool typeface =
        !big && !fallback && iterator.isFromTypefaceFallbackFont() && run.typefaceFont;
    // A character beyond 16 bits comes as two codes from 0xD800 to 0xDFFF: U+1F600 arrives as
    // 0xD83D and 0xDE00 and is drawn as one glyph with one step. With nothing left to read,
    // partner stays 0 and the code is drawn alone.
    OdUInt16 partner = 0;
    if (code >= 0xD800 && code <= 0xDFFF && !font.isShxFont() && font.supportsSurrogates() &&
        !iterator.isEndOfText())
      partner = iterator.nextChar();
    if (visible) {
      if (vertical)
        vertical->before(code, run.f);
      OdGePoint2d step(0.0, 0.0);
      if (partner != 0)
        target.drawPair(font, run.f, code, partner, step, run.params);
      else if (big)
        target.draw(*run.bigFont, run.b, code, step, run.params);
      else if (fallback)
        target.draw(*run.fallbackFont, run.k, code, step, run.params);
      else if (typeface)
        target.draw(*run.typefaceFont, run.t, code, step, run.params);
      else
        target.draw(font, run.f, code, step, run.params);
      if (vertical)
        vertical->after(run.f, step);
      // The source has to name the font that drew, because step is in that font's units; a wrong
      // one would scale the move for all the others.
      run.advance(partner != 0 ? TextRun::kFont
                  : big        ? TextRun::kBigFont
                  : fallback   ? TextRun::kFallbackFont
                  : typeface   ? TextRun::kTypefaceFallbackFont
                               : TextRun::kFont,
                  step);
    }
    if (iterator.isEndOfText())
      break;
  }
  run.close(target);
}

// One code drawn as the only character of a raw text: no decoding, no mapping.
void drawOneCode(GlyphTarget& target, TextRun& run, OdChar code) {
  run.start(target);
  OdGePoint2d step(0.0, 0.0);
  target.draw(*run.font, run.f, code, step, run.params);
  run.advance(TextRun::kFont, step);
  run.close(target);
}

// The style's underline, overline and strike-through as parameter flags.
void addStyleLines(OdGiTextDrawParams& params, const OdGiTextStyle& style) {
  if (style.isUnderlined())
    params.flags |= OdGiTextDrawParams::kUnderlined;
  if (style.isOverlined())
    params.flags |= OdGiTextDrawParams::kOverlined;
  if (style.isStrikethrough())
    params.flags |= OdGiTextDrawParams::kStrikethrough;
}

// The parameters the conveyor form hands the fonts.
OdGiTextDrawParams conveyorParams(const OdGiContext& context, const OdGiTextStyle& style,
                                  bool raw) {
  OdGiTextDrawParams params;
  if (style.isVertical())
    params.flags |= OdGiTextDrawParams::kVertical;
  if (context.contextFlagJ())
    params.flags |= OdGiTextDrawParams::kContextSwitch1;
  if (context.contextFlagE())
    params.flags |= OdGiTextDrawParams::kContextSwitch2;
  params.tracking = style.trackingPercent();
  params.quality = OdInt16(context.databaseSettingB());
  // Raw text gets no line flags from the iterator in drawCharacters, so the style's lines are put
  // in for the whole text.
  if (raw)
    addStyleLines(params, style);
  return params;
}

// F = S × C: the coordinate system of position, u, v and u × v, scaled by 1/h about the
// position, so the font's full height maps onto v.
OdGeMatrix3d conveyorPlacing(const OdGePoint3d& position, const OdGeVector3d& u,
                             const OdGeVector3d& v, double height) {
  // With height 10 the glyph point (5, 10) goes to position + 5u + 10v and, shrunk by 1/10 about
  // position, to position + 0.5u + v. Size, width and slant come from u and v alone; the style's
  // own values are not read here.
  OdGeMatrix3d system;
  system.setCoordSystem(position, u, v, u.crossProduct(v));
  return OdGeMatrix3d::scaling(1.0 / height, position) * system;
}

TextRun conveyorRun(const OdGiContext& context, const OdGiTextStyle& style,
                    const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                    bool raw) {
  TextRun run;
  run.setFonts(style);
  run.f = conveyorPlacing(position, u, v, run.height);
  run.b = conveyorPlacing(position, u, v, run.bigHeight);
  run.k = conveyorPlacing(position, u, v, run.fallbackHeight);
  run.t = conveyorPlacing(position, u, v, run.typefaceHeight);
  run.params = conveyorParams(context, style, raw);
  return run;
}

// Sets a trait for the duration of a text and back on every way out.
template <class Value, class Getter, class Setter>
class TraitScope {
public:
  TraitScope(OdGiSubEntityTraits& traits, Getter getter, Setter setter)
      : m_traits(traits), m_setter(setter), m_saved((traits.*getter)()) {}
  ~TraitScope() {
    if (m_changed)
      (m_traits.*m_setter)(m_saved);
  }
  // A copy would write the saved value back a second time, perhaps after a later change.
  TraitScope(const TraitScope&) = delete;
  TraitScope& operator=(const TraitScope&) = delete;
  const Value& saved() const { return m_saved; }
  void set(const Value& value) {
    (m_traits.*m_setter)(value);
    m_changed = true;
  }

private:
  OdGiSubEntityTraits& m_traits;
  Setter m_setter;
  Value m_saved;
  bool m_changed = false;
};

using ThicknessScope = TraitScope<double, double (OdGiSubEntityTraits::*)() const,
                                  void (OdGiSubEntityTraits::*)(double)>;
using LinetypeScope = TraitScope<OdDbStub*, OdDbStub* (OdGiSubEntityTraits::*)() const,
                                 void (OdGiSubEntityTraits::*)(OdDbStub*)>;

// Minimum and maximum of the extents, or the origin twice when they are not valid.
void answerExtents(const OdGeExtents3d& extents, OdGePoint3d& minPoint, OdGePoint3d& maxPoint) {
  if (extents.isValidExtents()) {
    minPoint = extents.minPoint();
    maxPoint = extents.maxPoint();
  } else {
    minPoint = OdGePoint3d::kOrigin;
    maxPoint = OdGePoint3d::kOrigin;
  }
}

} // namespace

void OdGiDefaultContext::defaultTextStyle(OdGiTextStyle& style) const {
  style.set(OdString(u"simplex.shx"), OdString(), 1.0, 1.0, 0.0, 0.0, false, false, false, false,
            false);
}

void OdGiDefaultContext::drawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position,
                                  const OdGeVector3d& direction, const OdGeVector3d& upVector,
                                  const OdChar* text, OdInt32 length, bool raw,
                                  const OdGiTextStyle* style, const OdGeVector3d* extrusion) {
  if (!geometry || !text || length == 0 || !style)
    return;
  // loaded is declared first so that it outlives run, which points to its fonts.
  const LoadedStyle loaded(*style, database());
  if (!loaded->font())
    return;
  TextRun run = conveyorRun(*this, *loaded, position, direction, upVector, raw);
  // Typeface text gets no extrusion, which leaves the extrusion node bypassed.
  ConveyorTarget target(*geometry, loaded->isShxFont() ? extrusion : nullptr);
  drawCharacters(target, run, *this, text, length, raw, loaded->codePage());
}

void OdGiDefaultContext::drawShape(OdGiConveyorGeometry* geometry, const OdGePoint3d& position,
                                   const OdGeVector3d& direction, const OdGeVector3d& upVector,
                                   int shapeNumber, const OdGiTextStyle* style,
                                   const OdGeVector3d* extrusion) {
  if (!geometry || !style || !isShapeNumber(shapeNumber))
    return;
  const LoadedStyle loaded(*style, database());
  if (!loaded->font())
    return;
  TextRun run = conveyorRun(*this, *loaded, position, direction, upVector, true);
  ConveyorTarget target(*geometry, loaded->isShxFont() ? extrusion : nullptr);
  drawOneCode(target, run, OdChar(shapeNumber));
}

void OdGiDefaultContext::drawText(OdGiCommonDraw* draw, const OdGePoint3d& position, double height,
                                  double, double, const OdString& message) {
  if (!draw)
    return;
  OdGiTextStyle style;
  style.setTextSize(height);
  draw->geometry().text(position, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, message.wideChars(),
                        -1, true, &style);
}

namespace {

// The fonts, matrices and parameters of the draw-context form, for a drawing of that regeneration
// type in that drawing context.
TextRun drawRun(const OdGiContext& context, const OdGiContext* drawContext, OdGiRegenType regenType,
                const OdGiTextStyle& style, OdUInt32 flags) {
  TextRun run;
  run.setFonts(style);
  run.f = glyphTransform(style, run.height);
  run.b = glyphTransform(style, run.bigHeight);
  run.k = glyphTransform(style, run.fallbackHeight);
  run.t = glyphTransform(style, run.typefaceHeight);
  const bool raw = (flags & OdGiContext::kTextRaw) != 0;
  OdGiTextDrawParams& params = run.params;
  // contextFlagJ is asked of the context doing the work, while quality and contextFlagE further
  // down come from the context of the drawing, which may be null and then leaves the defaults.
  if (context.contextFlagJ())
    params.flags |= OdGiTextDrawParams::kContextSwitch1;
  if (style.isVertical())
    params.flags |= OdGiTextDrawParams::kVertical;
  if (flags & OdGiContext::kTextBoxOnly)
    params.flags |= OdGiTextDrawParams::kBoxOnly;
  params.tracking = style.trackingPercent();
  if (raw || regenType == kOdGiRegenForExtents)
    addStyleLines(params, style);
  if (drawContext) {
    params.quality = OdInt16(drawContext->databaseSettingB());
    if (drawContext->contextFlagE())
      params.flags |= OdGiTextDrawParams::kContextSwitch2;
  }
  return run;
}

// The draw-context form of text and shapes: drawn at the origin of the current model space,
// continuous, with the thickness carried into glyph units.
void drawIntoDraw(const OdGiContext& context, OdGiCommonDraw& draw, OdGePoint3d& endPoint,
                  const OdGiTextStyle& style, OdUInt32 flags,
                  const std::function<void(GlyphTarget&, TextRun&)>& body) {
  OdGiSubEntityTraits& traits = draw.subEntityTraits();
  LinetypeScope linetype(traits, &OdGiSubEntityTraits::lineType, &OdGiSubEntityTraits::setLineType);
  linetype.set(nullptr);

  TextRun run = drawRun(context, draw.context(), draw.regenType(), style, flags);
  ThicknessScope thickness(traits, &OdGiSubEntityTraits::thickness,
                           &OdGiSubEntityTraits::setThickness);
  // Glyph matrices scale thickness along with the strokes, so it is divided first: size 2.5 over
  // height 10 gives 0.25, thickness 2 becomes 8, and 8 * 0.25 is 2 again. A text size of 0 would
  // divide by 0 and is kept out by the test.
  const double scale = style.textSize() / run.height;
  if (std::fabs(thickness.saved()) > 1e-10 && std::fabs(scale) > 1e-10)
    thickness.set(thickness.saved() / scale);
  DrawTarget target(draw);
  body(target, run);
  // Read after body has moved the matrix, so it includes size and mirrors: backward text ends at a
  // negative x.
  endPoint = run.f * OdGePoint3d::kOrigin;
}

// Extents without drawing: each glyph's extents points from its font, placed by its matrix; a
// glyph whose font cannot give them is drawn into an extents calculator.
class ExtentsTarget : public GlyphTarget {
public:
  explicit ExtentsTarget(OdGiContext& context) : m_context(context) {}

  void draw(OdFont& font, const OdGeMatrix3d& placing, OdChar code, OdGePoint2d& advance,
            const OdGiTextDrawParams& params) override {
    OdGePoint3d points[OdFont::kMaxExtentsPoints];
    int count = 0;
    bool given = false;
    // An error costs this glyph only, as in DrawTarget: no points are added and the step is 0.
    try {
      given = font.getExtentsPoints(code, advance, points, count, params);
    } catch (const OdError&) {
      advance.set(0.0, 0.0);
      return;
    }
    if (!given) {
      calculator().draw(font, placing, code, advance, params);
      return;
    }
    for (int i = 0; i < count; ++i)
      m_extents.addPoint(placing * points[i]);
  }
  void drawPair(OdFont& font, const OdGeMatrix3d& placing, OdChar high, OdChar low,
                OdGePoint2d& advance, const OdGiTextDrawParams& params) override {
    calculator().drawPair(font, placing, high, low, advance, params);
  }
  void getExtents(OdGeExtents3d& extents) const {
    extents = m_extents;
    if (m_calculator)
      m_calculator->calculator.getExtents(extents);
  }

private:
  struct Calculator {
    explicit Calculator(OdGiContext& context) : target(calculator.worldDraw()) {
      calculator.setContext(&context);
    }
    // Has to stand before target, which is built from its worldDraw().
    OdStaticRxObject<OdGiExtCalc> calculator;
    DrawTarget target;
  };
  // Built at the first glyph that needs it and then shared by the rest, so a text whose fonts give
  // all their points never sets one up.
  DrawTarget& calculator() {
    if (!m_calculator)
      m_calculator = std::make_unique<Calculator>(m_context);
    return m_calculator->target;
  }

  OdGiContext& m_context;
  OdGeExtents3d m_extents;
  std::unique_ptr<Calculator> m_calculator;
};

} // namespace

void OdGiDefaultContext::drawText(OdGiCommonDraw* draw, OdGePoint3d& endPoint, const OdChar* text,
                                  OdInt32 length, const OdGiTextStyle& style, OdUInt32 flags) {
  endPoint = OdGePoint3d::kOrigin;
  if (!draw || !text || length == 0)
    return;
  const LoadedStyle loaded(style, database());
  if (!loaded->font())
    return;
  const bool raw = (flags & kTextRaw) != 0;
  drawIntoDraw(*this, *draw, endPoint, *loaded, flags, [&](GlyphTarget& target, TextRun& run) {
    drawCharacters(target, run, *this, text, length, raw, loaded->codePage());
  });
}

void OdGiDefaultContext::drawShape(OdGiCommonDraw* draw, OdGePoint3d& endPoint, int shapeNumber,
                                   const OdGiTextStyle* style) {
  endPoint = OdGePoint3d::kOrigin;
  if (!draw || !style || !isShapeNumber(shapeNumber))
    return;
  const LoadedStyle loaded(*style, database());
  if (!loaded->font())
    return;
  // No flags are given, so the shape is not raw here: drawRun adds the style's lines only when the
  // drawing is made for extents.
  drawIntoDraw(*this, *draw, endPoint, *loaded, 0, [&](GlyphTarget& target, TextRun& run) {
    drawOneCode(target, run, OdChar(shapeNumber));
  });
}

void OdGiDefaultContext::textExtentsByVectorizing(const OdGiTextStyle& style, const OdChar* text,
                                                  OdInt32 length, OdUInt32 flags,
                                                  OdGePoint3d& minPoint, OdGePoint3d& maxPoint,
                                                  OdGePoint3d* endPoint) {
  if (!text || length == 0) {
    minPoint = maxPoint = OdGePoint3d::kOrigin;
    if (endPoint)
      *endPoint = OdGePoint3d::kOrigin;
    return;
  }
  // The key is made from the style as passed in, before the mirrors are switched off below.
  const OdGiTextExtentsKey key(style, text, length, flags);
  OdGiTextExtentsValue value;
  if (odgiTextExtentsCacheFind(key, value)) {
    minPoint = value.minPoint;
    maxPoint = value.maxPoint;
    if (endPoint)
      *endPoint = value.endPoint;
    return;
  }
  // Measured without mirrors, so box and end point describe the text as it reads unmirrored; a
  // caller that wants the mirrored box has to turn it itself.
  OdGiTextStyle measured = style;
  measured.setUpsideDown(false);
  measured.setBackward(false);
  OdGePoint3d end = OdGePoint3d::kOrigin;
  OdGeExtents3d extents;
  const LoadedStyle loaded(measured, database());
  if (loaded->font() && loaded->font()->isShxFont()) {
    // What the drawing into an extents calculator gives, glyph by glyph from the fonts.
    TextRun run = drawRun(*this, this, kOdGiRegenForExtents, *loaded, flags);
    ExtentsTarget target(*this);
    drawCharacters(target, run, *this, text, length, (flags & kTextRaw) != 0, loaded->codePage());
    end = run.f * OdGePoint3d::kOrigin;
    target.getExtents(extents);
  } else {
    OdStaticRxObject<OdGiExtCalc> calculator;
    calculator.setContext(this);
    drawText(&calculator.worldDraw(), end, text, length, *loaded, flags);
    calculator.getExtents(extents);
  }
  // The cached value is filled first and the answers are copied from it, so a later hit gives the
  // same points. An exception on the way here leaves this text out of the cache.
  answerExtents(extents, value.minPoint, value.maxPoint);
  value.endPoint = end;
  minPoint = value.minPoint;
  maxPoint = value.maxPoint;
  if (endPoint)
    *endPoint = end;
  odgiTextExtentsCacheAdd(key, value);
}

void OdGiDefaultContext::shapeExtentsBox(const OdGiTextStyle& style, int shapeNumber,
                                         OdGePoint3d& minPoint, OdGePoint3d& maxPoint) {
  OdStaticRxObject<OdGiFastExtCalc> calculator;
  calculator.setContext(this);
  OdGiTextStyle measured = style;
  measured.setUpsideDown(false);
  measured.setBackward(false);
  OdGePoint3d end = OdGePoint3d::kOrigin;
  // The calculator is itself the draw context. A number outside 1 to 0xFFFF draws nothing, and the
  // end point is thrown away.
  drawShape(&calculator, end, shapeNumber, &measured);
  OdGeExtents3d extents;
  calculator.getExtents(extents);
  answerExtents(extents, minPoint, maxPoint);
}

const OdChar* odrxCodePageName(OdInt32 codePage) {
  // The sign is tested before the cast, so no negative number reaches the lookup; a number it has
  // no name for gives null and ends in the same error.
  const OdChar* name =
      codePage < 0 ? nullptr : odrxCodePageExternalName(static_cast<OdCodePageIndex>(codePage));
  if (!name)
    throw OdError(eInvalidInput);
  return name;
}
