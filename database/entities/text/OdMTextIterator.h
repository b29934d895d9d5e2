#pragma once
// The MText format-code parser. OdMTextIterator cuts MText contents into TextProps fragments
// (text under one formatting, break fragments for tabs, line, paragraph and column ends, and
// stacked fractions) and fills one OdMTextParagraphProps per paragraph from the \p codes.
// TextProps also carries the fragment's measurement, which the layout reads.

#include "database/entities/text/OdMTextPlacedFragment.h"
#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/OdList.h"
#include "runtime/text/OdString.h"

#include <deque>

class OdRxObject;

// One paragraph's settings. Lengths of the extended \px codes are in drawing units; those of the
// simple \p codes are stored as written.
class OdMTextParagraphProps {
public:
  // The position of the next tab stop after x: the first explicit stop beyond x, else the next
  // multiple of the tab interval.
  double nextTabStop(double x) const;

  double m_firstIndent = 0.0; // relative to the left indent
  double m_leftIndent = 0.0;
  double m_rightIndent = 0.0;
  double m_tabInterval = 0.0;
  OdArray<double> m_tabStops;
  bool m_extendedCodes = false; // later \p codes of the paragraph are extended options
  OdInt32 m_alignment = 0;      // 1 left, 2 centre, 3 right, 4 justified, 5 distributed
  double m_spaceBefore = 0.0;
  double m_spaceAfter = 0.0;
  OdInt32 m_lineSpacingMode = 0; // 1 exactly, 2 at least, 3 multiple
  double m_lineSpacingFactor = 0.0;
  bool m_hasAlignment = false;
  bool m_hasParagraphSpacing = false;
  bool m_hasLineSpacing = false;
};

// One parsed fragment. Its characters are a slice of the contents (which must outlive it) or of
// its own m_text; a copy shares that string's buffer, so its pointers stay valid while m_text is
// left unchanged.
class TextProps : public OdMTextPlacedFragment {
public:
  // Fills the measurement through the drawing context's text extents for the database; `raw`
  // leaves percent codes undecoded. A fragment without characters that is not stacked keeps
  // its values.
  void measure(OdRxObject* database, bool raw);
  // Measures both texts of a stacked fraction and sets the stack metrics.
  void measureStack(OdRxObject* database);
  // Slants of an obliqued fragment and the ranges of its decoration lines.
  void measureDecorations();
  // The two placed halves of a measured stacked fraction; the upper one carries the bar.
  void splitStack(OdMTextPlacedFragment& upper, OdMTextPlacedFragment& lower) const;
  // Parses the fragment's characters as contents under its own formatting, measures each piece
  // and appends it placed one below the other; returns the x of the last one.
  double layoutVertically(OdRxObject* database, OdArray<OdMTextPlacedFragment>& out,
                          bool plainText) const;

  // Neither is stacked, and colour, vertical alignment, decoration flags, obliquing, tracking,
  // width factor, text size (within 1e-10) and font object agree.
  bool sameFormat(const TextProps& other) const;
  void setLineBreak() { m_lineBreak = true; }
  // Stacked: either text is not empty; otherwise some characters.
  bool hasText() const;
  // boxMin.x, or 0 when that is negative and the font is a typeface.
  double leftBearing() const;
  // Horizontal: how far the advance reaches beyond the ink; vertical: 0.
  double trailingGap() const;
  // With `measured`: the measured height; else the stack height of a fraction, else the larger
  // of the measured height and the text size.
  double lineHeight(bool measured) const;
  // With `measured`: the measured height; else the stack height of a fraction, else the text
  // size.
  double alignHeight(bool measured) const;
  // A copy of the run (m_textStart, m_textLength); the shared empty string for a length of 0 or
  // less, without reading the run.
  OdString runText() const;
  // The run's text (runText).
  OdString characters() const { return runText(); }
  OdString stackTopString() const;
  OdString stackBottomString() const;

  // Measurement.
  double m_extent = 0.0;      // along the writing direction
  double m_crossExtent = 0.0; // across it
  double m_inkLength = 0.0;
  double m_height = 0.0;
  double m_trailingSpace = 0.0; // part of the ink length taken by trailing spaces
  OdGePoint3d m_boxMin;         // relative to the fragment's start
  OdGePoint3d m_boxMax;
  double m_inkStart = 0.0; // vertical text: left edge of the characters
  double m_advance = 0.0;  // where the next character would start

  // Stacked fraction: both texts lie in m_text.
  const OdChar* m_stackTopText = nullptr;
  OdInt32 m_stackTopLength = 0;
  const OdChar* m_stackBottomText = nullptr;
  OdInt32 m_stackBottomLength = 0;
  OdChar m_stackType = 0; // '/' bar, '#' diagonal bar, '^' no bar
  double m_topInk = 0.0;
  double m_bottomInk = 0.0;
  double m_topExtent = 0.0;
  double m_bottomExtent = 0.0;
  double m_stackInk = 0.0; // width of the whole fraction
  double m_stackHeight = 0.0;
  double m_bottomHeight = 0.0;
  double m_topHeight = 0.0;
  double m_topMinX = 0.0;
  double m_bottomMinX = 0.0;
  double m_topMaxX = 0.0;

  bool m_endOfContents = false; // pushed as the forced last fragment
  bool m_stacked = false;
  bool m_formatChanged = false; // a code, brace or tab lies right before: not merged backwards
  bool m_wideRun = false;
  const OdChar* m_textStart = nullptr; // set while a run of text is pending
  OdInt32 m_textLength = 0;
  const OdChar* m_sourceStart = nullptr; // the contents, codes included, that made the fragment
  OdInt32 m_sourceLength = 0;

  // Decorations.
  double m_slantLeft = 0.0; // how far an obliqued fragment reaches left and right of its box
  double m_slantRight = 0.0;
  double m_underlineStart = 0.0; // shared by underline and strike-through
  double m_underlineEnd = 0.0;
  double m_overlineStart = 0.0;
  double m_overlineEnd = 0.0;

private:
  void measureText(OdRxObject* database, bool raw);
};

using OdMTextFormatStack = std::deque<TextProps>;

class OdMTextIterator : public OdTextIterator {
public:
  // Releases nothing of its own: the base's destruction.
  ~OdMTextIterator() override = default;

  // Walks the contents in the code page with the fonts (which may be null); fonts named by \F
  // and \f codes load through the database's text style services.
  OdMTextIterator(OdRxObject* database, const OdString& contents, OdInt32 codePage, OdFont* font,
                  OdFont* bigFont);

  // Parses the whole contents. The caller pushes the starting formatting on `stack`; the first
  // paragraph record (tab interval 4 x its text size) and then the fragments are appended.
  // True only when the text stopped at "%%v", which MText never asks for.
  bool process(OdList<TextProps>& fragments, OdMTextFormatStack& stack,
               OdArray<OdMTextParagraphProps>& paragraphs, bool plainText);

  // \F and \f do not load fonts, and \p codes end the current fragment.
  void setConversionMode(bool on) { m_conversionMode = on; }
  bool conversionMode() const { return m_conversionMode; }
  // Texts between "%<" and ">%" become fragments of their own.
  void setParseFields(bool on) { m_parseFields = on; }
  bool parseFields() const { return m_parseFields; }
  // Every wide character becomes a fragment of its own, so that lines can break between them.
  void setSplitWideChars(bool on) { m_splitWideChars = on; }
  bool splitWideChars() const { return m_splitWideChars; }
  double currentHeight() const { return m_currentHeight; }
  const OdChar* lastRawPosition() const { return m_lastRawPosition; }

  // Appends the pending text (or, with force, an empty fragment) as a copy of the formatting and
  // starts the next source span.
  void endFragment(OdList<TextProps>& fragments, TextProps& formatting, bool force);
  void lineBreak(OdList<TextProps>& fragments, TextProps& formatting);
  void tabBreak(OdList<TextProps>& fragments, TextProps& formatting);
  void paragraphBreak(OdList<TextProps>& fragments, TextProps& formatting,
                      OdArray<OdMTextParagraphProps>& paragraphs);
  void columnBreak(OdList<TextProps>& fragments, TextProps& formatting);
  // Returns the character that ended the code (0 at the end of the contents).
  OdChar parseFontCode(TextProps& formatting, bool isUpperCaseF);
  void parseStack(OdList<TextProps>& fragments, TextProps& formatting);
  OdChar parseParagraphCode(OdList<TextProps>& fragments, TextProps& formatting,
                            OdMTextParagraphProps& paragraph);
  OdChar parseParagraphOptions(OdMTextParagraphProps& paragraph, OdChar firstOption = 0);

protected:
  OdUInt16 readRawChar() override;

private:
  bool atContentsEnd() const { return atEnd(cursor()); }
  OdChar peekRaw() const { return atContentsEnd() ? OdChar(0) : *cursor(); }
  // Number with an optional x suffix; `relative` tells whether the suffix was there.
  double readNumber(bool& relative);
  OdInt32 readInteger(bool allowSign);
  double readPlainDecimal();
  void readTabStops(OdArray<double>& stops, double scale);
  void appendBreak(OdList<TextProps>& fragments, TextProps& formatting, bool lineBreak,
                   bool paragraphEnd, bool columnBreak, bool tab);
  bool fieldAhead() const;
  void loadFonts(TextProps& formatting, const OdString& bigFontName);
  void handleCode(OdList<TextProps>& fragments, OdMTextFormatStack& stack,
                  OdArray<OdMTextParagraphProps>& paragraphs);

  OdRxObject* m_pDatabase;
  OdString m_contents; // keeps the walked buffer alive
  const OdChar* m_lastRawPosition = nullptr;
  const OdChar* m_codeStart = nullptr; // the backslash of the code being read
  bool m_conversionMode = false;
  bool m_parseFields = false;
  bool m_splitWideChars = true;
  double m_currentHeight = 0.0;
};
