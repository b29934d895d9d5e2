/*
 * Finds and loads the fonts a text or shape style needs, and reads family names out of TrueType
 * files. A style is resolved through the shared font table first, then through the host's font
 * map, the file search, the system's TrueType faces and the host's alternate font, with the
 * built-in fonts last. What is found is stored in the table under a key made from the style, so
 * later styles reuse it. Loading holds the table's mutex across resolving and attaching the
 * fallback fonts. The path finders follow a similar order without loading a font.
 */
#include "database/entities/fonts/OdDbFontServices.h"

#include "database/core/OdDbBaseDatabasePE.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/entities/fonts/OdFontTable.h"
#include "database/entities/fonts/OdShxFont.h"
#include "database/entities/fonts/OdTrueTypeFont.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExFontLookup.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/OdTtfFaceDescriptor.h"
#include "runtime/text/OdCaseFold.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
OdRxObjectPtr newFontServices() {
  return OdRxObjectImpl<OdDbFontServices>::createObject();
}

// Turns a table that does not exist yet into an eNotInitializedYet error, so callers can work with
// a reference and need no null check.
OdFontTable& fontTable() {
  OdFontTable* table = odGetFontTable();
  if (!table)
    throw OdError(eNotInitializedYet);
  return *table;
}

OdString withoutLeadingSpaces(const OdString& text) {
  OdString result = text;
  result.trimLeadingSpaces();
  return result;
}

bool isGdtName(const OdString& name) {
  return name.compareIgnoringCase(u"gdt") == 0 || name.compareIgnoringCase(u"gdt.shx") == 0;
}

// The flags, file name and face together identify a style's font; the table's key is built from
// this descriptor.
OdFontDescriptor descriptorOf(const OdGiTextStyle& style) {
  return OdFontDescriptor(style.descriptorFlags(), style.fontFileName(), style.typeface());
}

// The host's font map. The host answers the asked name itself when the map has none: that is
// no mapping.
OdString mappedName(OdDbHostAppServices* host, const OdString& name, OdInt32 kind) {
  if (name.isEmpty())
    return OdString();
  const OdString mapped = host->mappedFontName(name, kind);
  return mapped.compareIgnoringCase(name) == 0 ? OdString() : mapped;
}

// An empty name gives an empty path without asking the host. Callers rely on this to pass on the
// result of a mapping or substitution unchecked: no mapping simply means no file.
OdString findFile(OdDbHostAppServices* host, const OdString& name, OdRxObject* database,
                  OdInt32 hint) {
  return name.isEmpty() ? OdString() : host->findFile(name, database, hint);
}

OdString trueTypeFileByFace(const OdGiTextStyle& style) {
  OdString file;
  if (!exFindTrueTypeFile(OdTtfFaceDescriptor(style.typeface(), style.descriptorFlags()), file))
    return OdString();
  return file;
}

// Names a loaded SHX font after its file; the shared built-in fonts keep theirs.
void setShxFileName(OdFont* font, const OdString& name) {
  // The table is asked for directly, so that a missing table skips the comparison instead of
  // throwing. Built-in fonts are shared between styles, and renaming one for a single style would
  // show in the others.
  OdFontTable* table = odGetFontTable();
  if (table && (font == table->defaultFont().get() || font == table->defaultGdtFont().get() ||
                font == table->blankFont().get()))
    return;
  // A TrueType font or a null pointer fails the cast and is left alone.
  if (auto* shx = dynamic_cast<OdShxFont*>(font))
    shx->setFileName(name);
}

// The font file name alone changes; the face, its descriptor bits and the SHX flag stay.
void renameFontFile(OdGiTextStyle& style, const OdString& fileName) {
  // The three values are taken before the file name is set and written back after it, so whatever
  // the setter does to them is undone. The face is a copy for the same reason.
  const OdString typeface = style.typeface();
  const OdUInt32 descriptorFlags = style.descriptorFlags();
  const bool shx = style.isShxFont();
  style.setFontFileName(fileName);
  style.setFontDescriptor(descriptorFlags, typeface);
  style.setIsShxFont(shx);
}

// Null counts as no big font, so the result of a failed load can be tested directly.
bool isBigFont(const OdFont* font) {
  return font && (font->flags() & OdFont::kBigFont) != 0;
}

bool isTrueTypeFileName(const OdString& name) {
  return odrxEndsWithNoCase(name, u".TTF") || odrxEndsWithNoCase(name, u".TTC") ||
         odrxEndsWithNoCase(name, u".OTF");
}

// The face a TrueType file name stands for: the name without its folder and extension.
OdString faceOfFileName(const OdString& fileName) {
  // The later of the two separators wins, so mixed paths work. For "C:\Fonts\arial.ttf" the cut is
  // 8, the name is "arial.ttf", and dropping four characters leaves "arial".
  int cut = fileName.findLastChar(u'\\');
  if (const int slash = fileName.findLastChar(u'/'); slash > cut)
    cut = slash;
  const OdString name = fileName.midPart(cut + 1);
  // Valid only for names that end in a dot and three letters; the caller checks that with
  // isTrueTypeFileName first.
  return name.leftPart(name.length() - 4);
}

// The host's alternate big font (kind 4, the font a missing big font becomes) draws what the
// font and the big font of an SHX style lack; it is found and loaded once under its name.
void attachFallbackFont(OdGiTextStyle& style, OdRxObject* database, OdFontTable& table,
                        OdDbHostAppServices* host) {
  const OdFont* font = style.font();
  if (!font || !font->isShxFont())
    return;
  OdString name = withoutLeadingSpaces(host->substituteFontName(OdString(), 4));
  if (name.isEmpty())
    return;
  if (name.findChar(u'.') < 0)
    name += u".shx";
  // The key has the same form as the one for big fonts in resolveStyleFonts, so a font loaded for
  // one use is found again by the other.
  const OdString key = OdFontTable::fontKey(OdFontDescriptor(0, name, OdString()));
  OdString path;
  OdFontPtr fallback = table.lookup(key, path);
  if (fallback.isNull()) {
    path = findFile(host, name, database, kFontFile);
    if (path.isEmpty())
      return;
    fallback = table.loadFont(path);
    // A file that is no big font is not stored either, so the next style looks for it again.
    if (!isBigFont(fallback))
      return;
    table.add(key, fallback, path);
    setShxFileName(fallback, name);
  }
  // A fallback that is already the style's own big font would add no characters and is not
  // attached.
  if (isBigFont(fallback) && fallback.get() != style.bigFont())
    style.setFallbackFont(fallback);
}

// The face Chinese drawings name, SimSun of the GB 2312 character set, as the system matches it
// for TrueType styles (the installed CJK face) draws the East Asian characters that an SHX
// style's fonts and its fallback font lack; it is made once. Its height is the advance of an
// ideograph (a character of a big font fills a square of the text's height), the font's own
// height when it has none.
void attachTypefaceFallback(OdGiTextStyle& style, OdFontTable& table) {
  const OdFont* font = style.font();
  if (!font || !font->isShxFont())
    return;
  constexpr OdUInt32 kGb2312Charset = 134;
  // The character set sits in bits 8 to 15 of the descriptor flags: 134 << 8 is 34304.
  const OdFontDescriptor descriptor(kGb2312Charset << 8, OdString(), u"SimSun");
  // The suffix keeps this entry apart from that of a style which names the same face itself.
  const OdString key = OdFontTable::fontKey(descriptor) + u"|fallback";
  OdString path;
  OdFontPtr fallback = table.lookup(key, path);
  if (fallback.isNull()) {
    fallback = table.createTrueTypeFont(descriptor, OdString());
    if (fallback.isNull())
      return;
    table.add(key, fallback, OdString());
  }
  OdGePoint2d advance(0.0, 0.0);
  OdGeBoundBlock3d extents;
  auto* trueType = dynamic_cast<OdTrueTypeFontWin*>(fallback.get());
  // A failed measurement may have touched the advance, so it is set back to zero, which selects
  // the font's own height below.
  if (!trueType || trueType->measureGlyph(0x56FD, extents, advance) != eOk)
    advance.set(0.0, 0.0);
  style.setTypefaceFallbackFont(fallback, advance.x > 0.0 ? advance.x : fallback->getAbove());
}
} // namespace

OD_RX_DEFINE_CLASS(OdDbFontServices, OdFontServices, newFontServices)

OdDbHostAppServices* OdDbFontServices::hostServices(OdRxObject* database) {
  // Both objects are made on the first call and live until the program ends, so the returned
  // default host stays valid for callers that keep the pointer.
  static OdStaticRxObject<OdDbHostAppServices> s_defaultHost;
  static OdStaticRxObject<OdDbBaseDatabasePE> s_basePE;
  if (database) {
    OdDbBaseDatabasePEPtr pe;
    // The cast is tried only when the protocol class has a descriptor. Without one, or when the
    // database offers no protocol of its own, the default protocol below answers.
    if (OdDbBaseDatabasePE::classDescriptor())
      pe = OdDbBaseDatabasePE::cast(database);
    const OdDbBaseDatabasePE* protocol = pe.isNull() ? &s_basePE : pe.get();
    // A null or foreign services object fails the cast and falls through to the default host, so
    // callers never get a null pointer.
    if (auto* host = dynamic_cast<OdDbHostAppServices*>(protocol->appServices(database)))
      return host;
  }
  return &s_defaultHost;
}

OdFontPtr OdDbFontServices::defaultFont() {
  return fontTable().defaultFont();
}

// Clears the old fallbacks first, so a style loaded again with other fonts does not keep them,
// then resolves the fonts and attaches new fallbacks. The order matters: the attaching steps look
// at the font that resolving has set. Shape styles get no fallbacks.
void OdDbFontServices::loadStyleFonts(OdGiTextStyle& style, OdRxObject* database) {
  OdFontTable& table = fontTable();
  // Held to the end of the method, because the steps below look a key up and add it later; another
  // thread must not change the table in between.
  OdMutexAutoLock<OdMutex> lock(table.mutex());
  style.setFallbackFont(nullptr);
  style.setTypefaceFallbackFont(nullptr, 1.0);
  resolveStyleFonts(style, database);
  if (!style.isShapeStyle()) {
    attachFallbackFont(style, database, table, hostServices(database));
    attachTypefaceFallback(style, table);
  }
}

// Sets the style's font, font path and big font. It takes no lock itself and relies on
// loadStyleFonts for that. Each search step runs only while nothing has been found, so their order
// is their priority. The key is built before any step can change the style's file name, so the
// entry is stored under the names the style came with.
void OdDbFontServices::resolveStyleFonts(OdGiTextStyle& style, OdRxObject* database) {
  OdFontTable& table = fontTable();
  OdDbHostAppServices* host = hostServices(database);
  // Shape styles keep entries of their own: the blank font of a missing shape file must not
  // reach a text style of the same file name, nor the default font of a missing text font a
  // shape style. A text key ends in digits, so the suffix never meets one.
  OdString key = OdFontTable::fontKey(descriptorOf(style));
  if (style.isShapeStyle())
    key += u"|shape";

  // A font file that turns out to be a big font: the default font draws and the file becomes the
  // big font.
  const auto takeAsBigFont = [&](OdFont* bigFont, const OdString& path, const OdString& name) {
    // The big-font step further down starts by clearing the big font, so a caller of this lambda
    // has to return right after it.
    style.setBigFont(bigFont);
    style.setBigFontPath(path);
    setShxFileName(bigFont, name);
    style.setFont(table.defaultFont());
  };

  bool found = false;
  OdString name;
  OdString cachedPath;
  if (OdFontPtr cached = table.lookup(key, cachedPath); !cached.isNull()) {
    // A cached big font came from a font slot: the same substitution as when it was loaded.
    if (isBigFont(cached) && !style.isShapeStyle()) {
      takeAsBigFont(cached, cachedPath, withoutLeadingSpaces(style.fontFileName()));
      return;
    }
    style.setFont(cached);
    style.setFontPath(cachedPath);
    // Skips the searches, but not the big-font step below: the table entry holds one font, and
    // styles that share it may name different big fonts.
    found = true;
    if (style.isShapeStyle())
      style.setShapeFileResolved(true);
  } else if (style.isShapeStyle()) {
    // A shape style resolved earlier whose entry is no longer in the table keeps the font it has.
    if (style.isShapeFileResolved())
      return;
    // Must come before the style is marked as resolved: findFontFile searches for compiled shape
    // files only while the flag is off.
    const OdString path = findFontFile(style, database);
    OdFontPtr font;
    if (!path.isEmpty()) {
      font = table.loadFont(path);
      style.setShapeFileResolved(true);
    }
    if (font.isNull())
      font = table.blankFont();
    style.setFont(font);
    style.setFontPath(path);
    style.setFontsLoaded(true);
    // The blank font is stored as well, so the next shape style with this key takes it from the
    // table instead of searching for the missing file again.
    table.add(key, font, path);
    if (font->isShxFont())
      setShxFileName(font, path);
    return;
  } else {
    name = withoutLeadingSpaces(style.fontFileName());
    // A style may name the shape source; the compiled file is the one to load, so "symbols.shp" is
    // looked up as "symbols.shx".
    name.replaceSubstring(u".shp", u".shx");
    const OdString& typeface = style.typeface();

    // The host's font map.
    const OdString mapped =
        !name.isEmpty() ? mappedName(host, name, 1) : mappedName(host, typeface, 2);
    // A mapping counts only when its file is found and loads. Otherwise the name stays as it was
    // and the next steps search for it.
    if (!mapped.isEmpty()) {
      const OdString path = findFile(host, mapped, database, kFontFile);
      if (!path.isEmpty()) {
        if (OdFontPtr font = table.loadFont(path); !font.isNull()) {
          odReportFontSubstitution(host, name.isEmpty() ? typeface : name, mapped, path);
          style.setFont(font);
          style.setFontPath(path);
          // The loaded font is later named after the mapped file, since that is the one it came
          // from.
          name = mapped;
          found = true;
        }
      }
    }

    // The file search.
    if (!found && !name.isEmpty()) {
      const OdString path = findFile(host, name, database, kFontFile);
      if (!path.isEmpty()) {
        // Without a face the file alone decides what is loaded, and it may prove to be a big font.
        // With a face the file is opened as TrueType.
        if (typeface.isEmpty()) {
          OdFontPtr font = table.loadFont(path);
          if (isBigFont(font)) {
            takeAsBigFont(font, path, name);
            // Stored under the text key, though it is a big font; the branch for cached big fonts
            // above repeats the substitution for the next style.
            table.add(key, font, path);
            return;
          }
          if (!font.isNull()) {
            style.setFont(font);
            style.setFontPath(path);
            found = true;
          }
        } else {
          OdFontDescriptor descriptor = descriptorOf(style);
          OdFontPtr font = table.createTrueTypeFont(descriptor, path);
          if (font.isNull()) {
            // The file may not contain the face the style names. The second try drops the face, so
            // that the file itself can still be used.
            descriptor.setTypeface(OdString());
            font = table.createTrueTypeFont(descriptor, path);
          }
          if (!font.isNull()) {
            style.setFont(font);
            style.setFontPath(path);
            found = true;
          }
        }
      }
    }

    // The TrueType file registered for the face.
    if (!found && !typeface.isEmpty()) {
      const OdString file = trueTypeFileByFace(style);
      const OdString path = findFile(host, file, database, kTrueTypeFontFile);
      // Tried even when the path is empty: the face and flags alone may be enough for the system
      // to supply a font. In that case the style keeps its own file name.
      if (OdFontPtr font = table.createTrueTypeFont(descriptorOf(style), path); !font.isNull()) {
        // The name without its folder, after the last "\" or "/".
        int cut = file.findLastChar(u'\\');
        if (const int slash = file.findLastChar(u'/'); slash > cut)
          cut = slash;
        const OdString fileOnly = file.midPart(cut + 1);
        style.setFont(font);
        style.setFontPath(path);
        if (!path.isEmpty())
          renameFontFile(style, fileOnly);
        name = path.isEmpty() ? file : fileOnly;
        found = true;
      }
    }

    // A face name in the file-name field; a TrueType file that is not found names its face.
    const OdString& fileName = style.fontFileName();
    // Names ending in .shx are left out, as they stand for files and not faces. "Arial" is used as
    // the face as it is, while "arial.ttf" becomes the face "arial".
    if (!found && !fileName.isEmpty() && typeface.isEmpty() &&
        !odrxEndsWithNoCase(fileName, u".SHX")) {
      OdFontDescriptor descriptor = descriptorOf(style);
      descriptor.setTypeface(isTrueTypeFileName(fileName) ? faceOfFileName(fileName) : fileName);
      if (OdFontPtr font = table.createTrueTypeFont(descriptor, fileName); !font.isNull()) {
        style.setFont(font);
        found = true;
      }
    }

    // The host's alternate font.
    if (!found) {
      // The kind tells the host what sort of name it gets: 2 for a face or a .ttf or .ttc file, 1
      // for an SHX name, 0 when the style names nothing. A bare "txt" is asked for as "txt.shx"
      // with kind 1.
      OdString lookupName;
      OdInt32 kind = 0;
      if (!typeface.isEmpty()) {
        lookupName = typeface;
        kind = 2;
      } else if (!fileName.isEmpty()) {
        lookupName = fileName;
        if (odrxEndsWithNoCase(fileName, u".TTF") || odrxEndsWithNoCase(fileName, u".TTC")) {
          kind = 2;
        } else {
          kind = 1;
          if (!odrxEndsWithNoCase(fileName, u".SHX"))
            lookupName += u".shx";
        }
      }
      const OdString alternate = host->substituteFontName(lookupName, kind);
      const OdString path = findFile(host, alternate, database, kFontFile);
      if (!path.isEmpty()) {
        if (OdFontPtr font = table.loadFont(path); !font.isNull()) {
          odReportFontSubstitution(host, lookupName, alternate, path);
          style.setFont(font);
          style.setFontPath(path);
          // Unlike a mapped font, the alternate takes the name that was asked for, not that of the
          // file it was loaded from.
          name = lookupName;
          found = true;
        }
      }
    }

    if (found) {
      // This also runs for a font that came from the table, where the name is still empty unless a
      // search step has set it.
      table.add(key, style.font(), style.fontPath(database));
      setShxFileName(style.font(), name);
    }
  }

  // The big font.
  style.setBigFont(nullptr);
  if (found) {
    OdString bigName = withoutLeadingSpaces(style.bigFontFileName());
    // A big font only accompanies an SHX font; for TrueType styles the name is ignored.
    if (style.font() && style.font()->isShxFont() && !bigName.isEmpty()) {
      if (bigName.findChar(u'.') < 0)
        bigName += u".shx";
      const OdString bigKey = OdFontTable::fontKey(OdFontDescriptor(0, bigName, OdString()));
      OdString bigPath;
      if (OdFontPtr cached = table.lookup(bigKey, bigPath); !cached.isNull()) {
        // A style without flags or face that names the same file as its font uses an equal key, so
        // the entry may be an ordinary font. It then replaces the style's font, just as a freshly
        // loaded file that is no big font does below.
        if (isBigFont(cached)) {
          style.setBigFont(cached);
          style.setBigFontPath(bigPath);
        } else {
          style.setFont(cached);
        }
      } else {
        bigPath = findBigFontFile(style, database);
        if (!bigPath.isEmpty()) {
          OdFontPtr font = table.loadFont(bigPath);
          if (isBigFont(font)) {
            style.setBigFont(font);
            style.setBigFontPath(bigPath);
            table.add(bigKey, font, bigPath);
          } else if (!font.isNull()) {
            style.setFont(font);
          }
        }
      }
    }
    if (OdFont* bigFont = style.bigFont()) {
      setShxFileName(bigFont, bigName);
      auto* bigShx = dynamic_cast<OdShxFont*>(bigFont);
      // The two fonts are linked only when both are SHX, after either branch above has settled
      // which font the style draws with.
      if (bigShx && style.font() && style.font()->isShxFont())
        bigShx->setCompanionFont(style.font());
    }
    return;
  }

  // Nothing found: the built-in fonts, reported once per name.
  const bool gdt = isGdtName(style.fontFileName());
  style.setFont(gdt ? table.defaultGdtFont() : table.defaultFont());
  const OdString reported =
      style.fontFileName().isEmpty() ? style.typeface() : style.fontFileName();
  if (!reported.isEmpty() && odFontReportedOnce(reported)) {
    host->warning("FNTSUBST", host->formatMessage(gdt ? eSubstitutingFontByDefaultGdtFont
                                                      : eSubstitutingFontByDefaultFont,
                                                  reported));
  }
  // The built-in font is stored under the style's key, so the next style with these names does not
  // repeat the searches.
  table.add(key, style.font(), style.fontPath(database));
}

// Returns the path of the style's font file, or an empty string when not even the host's alternate
// is found. Text styles and resolved shape styles try the map, the name itself, the file
// registered for the face and then the alternate. Unresolved shape styles try the map, the name
// and the alternate, with kind 3 and the hint for compiled shapes.
OdString OdDbFontServices::findFontFile(const OdGiTextStyle& style, OdRxObject* database) {
  OdDbHostAppServices* host = hostServices(database);
  const OdString name = withoutLeadingSpaces(style.fontFileName());
  const OdString& typeface = style.typeface();
  if (!style.isShapeStyle() || style.isShapeFileResolved()) {
    const OdString mapped =
        !name.isEmpty() ? mappedName(host, name, 1) : mappedName(host, typeface, 2);
    if (OdString path = findFile(host, mapped, database, kFontFile); !path.isEmpty())
      return path;
    if (OdString path = findFile(host, name, database, kFontFile); !path.isEmpty())
      return path;
    if (!typeface.isEmpty()) {
      const OdString file = trueTypeFileByFace(style);
      if (OdString path = findFile(host, file, database, kTrueTypeFontFile); !path.isEmpty())
        return path;
    }
    // A face takes precedence over the file name here, while the font map above looks at the file
    // name first.
    const OdString alternate = !typeface.isEmpty() ? host->substituteFontName(typeface, 2)
                               : !name.isEmpty()   ? host->substituteFontName(name, 1)
                                                   : host->substituteFontName(OdString(), 0);
    return findFile(host, alternate, database, kFontFile);
  }
  // A shape file not yet resolved.
  if (OdString path = findFile(host, mappedName(host, name, 3), database, kCompiledShapeFile);
      !path.isEmpty())
    return path;
  if (OdString path = findFile(host, name, database, kCompiledShapeFile); !path.isEmpty())
    return path;
  return findFile(host, host->substituteFontName(name, 3), database, kCompiledShapeFile);
}

// Tries the host's map, then the name itself, then the alternate, the first and last with kind 4.
// An empty name ends the search at once, so the host is not asked to substitute a big font the
// style never named.
OdString OdDbFontServices::findBigFontFile(const OdGiTextStyle& style, OdRxObject* database) {
  OdDbHostAppServices* host = hostServices(database);
  const OdString bigName = withoutLeadingSpaces(style.bigFontFileName());
  if (bigName.isEmpty())
    return OdString();
  if (OdString path = findFile(host, mappedName(host, bigName, 4), database, kFontFile);
      !path.isEmpty())
    return path;
  if (OdString path = findFile(host, bigName, database, kCompiledShapeFile); !path.isEmpty())
    return path;
  return findFile(host, host->substituteFontName(bigName, 4), database, kFontFile);
}

namespace {
// Big-endian reads at checked positions of a file stream.
class FontFileReader {
public:
  // Keeps a plain pointer, so the caller must hold the stream for as long as the reader is used.
  // The length is read once, and later checks compare with that value.
  explicit FontFileReader(OdStreamBuf* stream) : m_stream(stream), m_length(stream->length()) {}

  OdUInt64 length() const { return m_length; }
  // Compares by subtraction because position + size could wrap around. The first test keeps the
  // difference from going below zero. With a length of 100, position 96 and size 4 fit, but size 5
  // does not.
  bool fits(OdUInt64 position, OdUInt64 size) const {
    return position <= m_length && size <= m_length - position;
  }
  // Reports a range outside the file, a seek that lands elsewhere and a stream error all as false,
  // so the parsing code needs no exception handling.
  bool read(OdUInt64 position, void* buffer, OdUInt32 size) {
    if (!fits(position, size))
      return false;
    // An empty vector may hand over a null buffer, so a read of nothing succeeds before the stream
    // is touched.
    if (size == 0)
      return true;
    try {
      if (m_stream->seek(static_cast<OdInt64>(position), OdSeek::kFromStart) != position)
        return false;
      m_stream->getBytes(buffer, size);
    } catch (const OdError&) {
      return false;
    }
    return true;
  }
  bool bytes(OdUInt64 position, std::vector<OdUInt8>& out, OdUInt32 size) {
    // Checked before the resize, so a damaged count in the file cannot ask for more memory than
    // the file is long.
    if (!fits(position, size))
      return false;
    out.resize(size);
    return read(position, out.data(), size);
  }

  static OdUInt16 u16(const OdUInt8* at) { return static_cast<OdUInt16>((at[0] << 8) | at[1]); }
  // The top byte is widened to unsigned first, because a value of 128 or more shifted by 24 does
  // not fit a signed int.
  static OdUInt32 u32(const OdUInt8* at) {
    return (static_cast<OdUInt32>(at[0]) << 24) | (at[1] << 16) | (at[2] << 8) | at[3];
  }

private:
  OdStreamBuf* m_stream;
  OdUInt64 m_length;
};

// Collects over all faces of a file: families are joined into one string, and a bold or italic
// found in one face stays set for the whole result.
struct FaceNames {
  OdString families;
  bool bold = false;
  bool italic = false;
};

// Encoding 1 is read as big-endian 16-bit units, so 00 41 becomes "A" and an odd last byte is
// dropped. Other encodings are taken as narrow text, which ends at the first zero byte.
OdString decodeName(const std::vector<OdUInt8>& raw, OdUInt16 encoding) {
  if (encoding == 1) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
      units.push_back(static_cast<char16_t>((raw[i] << 8) | raw[i + 1]));
    return OdString(units.c_str(), static_cast<int>(units.size()));
  }
  const std::string narrow(raw.begin(), raw.end());
  OdString text;
  text = narrow.c_str();
  return text;
}

// The names of the font whose offset table starts at `offset`.
void readFaceNames(FontFileReader& file, OdUInt64 offset, FaceNames& names) {
  OdUInt8 header[12];
  // Only fonts with the version number 1.0 are read. Those with another tag, such as "OTTO", add
  // no names.
  if (!file.read(offset, header, sizeof(header)) || FontFileReader::u32(header) != 0x00010000u)
    return;
  const OdUInt16 tableCount = FontFileReader::u16(header + 4);
  std::vector<OdUInt8> records;
  // The table records follow the 12-byte header, 16 bytes each; the largest count, 65535, still
  // fits the 32-bit size.
  if (!file.bytes(offset + 12, records, 16u * tableCount))
    return;
  for (OdUInt16 i = 0; i < tableCount; ++i) {
    const OdUInt8* record = records.data() + 16u * i;
    if (std::memcmp(record, "name", 4) != 0)
      continue;
    // Table offsets count from the start of the file, also inside a collection, so the font's own
    // offset is not added.
    const OdUInt64 tableOffset = FontFileReader::u32(record + 8);
    OdUInt8 naming[6];
    if (!file.read(tableOffset, naming, sizeof(naming)))
      return;
    const OdUInt16 count = FontFileReader::u16(naming + 2);
    const OdUInt64 stringOffset = FontFileReader::u16(naming + 4);
    std::vector<OdUInt8> nameRecords;
    if (!file.bytes(tableOffset + 6, nameRecords, 12u * count))
      return;
    // Each record has 12 bytes, with the encoding at 2, the name's id at 6, its length at 8 and
    // its offset within the string area at 10. Id 1 is the family and id 2 the style, such as
    // "Bold Italic".
    for (OdUInt16 n = 0; n < count; ++n) {
      const OdUInt8* entry = nameRecords.data() + 12u * n;
      const OdUInt16 encoding = FontFileReader::u16(entry + 2);
      const OdUInt16 nameId = FontFileReader::u16(entry + 6);
      const OdUInt16 length = FontFileReader::u16(entry + 8);
      const OdUInt64 position = tableOffset + stringOffset + FontFileReader::u16(entry + 10);
      if ((nameId != 1 && nameId != 2) || encoding == 10)
        continue;
      std::vector<OdUInt8> raw;
      // A string outside the file ends the reading of this font, but the names gathered so far are
      // kept.
      if (!file.bytes(position, raw, length))
        return;
      OdString text = decodeName(raw, encoding);
      if (nameId == 1) {
        // The same family usually appears once per language, so a name already contained in the
        // list is skipped. Different names are joined, as in "One & Two".
        if (!text.isEmpty() && names.families.findSubstring(text.wideChars()) < 0) {
          if (!names.families.isEmpty())
            names.families += u" & ";
          names.families += text;
        }
      } else {
        text.convertToLower();
        if (text.findSubstring(u"bold") >= 0)
          names.bold = true;
        // The second pattern also catches shortened style names such as "Bold It".
        if (text.findSubstring(u"italic") >= 0 || text.findSubstring(u"bold i") >= 0)
          names.italic = true;
      }
    }
    return;
  }
}
} // namespace

// Fills in the face, bold and italic of the descriptor from the file's name table. The descriptor
// is written only at the very end, so when the result is false it is unchanged.
bool OdDbFontServices::typefaceFromFile(const OdString& path, OdFontDescriptor& descriptor) {
  if (path.isEmpty())
    return false;
  OdRxSystemServices* services = odrxSystemServices();
  if (!services)
    return false;
  OdStreamBufPtr stream;
  try {
    stream = services->createFile(path, OdFile::kRead, OdFile::kDenyNo, OdFile::kOpenExisting);
  } catch (const OdError&) {
    return false;
  }
  if (stream.isNull())
    return false;
  FontFileReader file(stream.get());
  OdUInt8 tag[12];
  if (!file.read(0, tag, 4))
    return false;
  FaceNames names;
  // The tag "ttcf" marks a collection; any other file is treated as a single font that starts at
  // position 0.
  if (std::memcmp(tag, "ttcf", 4) != 0) {
    readFaceNames(file, 0, names);
  } else {
    if (!file.read(0, tag, 12))
      return false;
    const OdUInt16 major = FontFileReader::u16(tag + 4);
    const OdUInt16 minor = FontFileReader::u16(tag + 6);
    const OdUInt32 fontCount = FontFileReader::u32(tag + 8);
    // Versions 1.0 and 2.0 share the layout read here: the font count at 8 and the list of offsets
    // from 12.
    if ((major != 1 && major != 2) || minor != 0)
      return false;
    std::vector<OdUInt8> offsets;
    // The count is compared with the file's length before it is multiplied: 0x40000001 times 4
    // would wrap to 4 in 32 bits and pass the size check.
    if (fontCount > file.length() / 4 || !file.bytes(12, offsets, 4 * fontCount))
      return false;
    // All fonts add to the same names, so the families of a collection end up joined. A font that
    // cannot be read adds nothing and does not stop the others.
    for (OdUInt32 i = 0; i < fontCount; ++i)
      readFaceNames(file, FontFileReader::u32(offsets.data() + 4 * i), names);
  }
  if (names.families.isEmpty())
    return false;
  descriptor.setTypeface(names.families);
  descriptor.setBold(names.bold);
  descriptor.setItalic(names.italic);
  return true;
}
