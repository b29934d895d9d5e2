#pragma once
// The face record of a TrueType font: its device context, the logical font matched to the
// descriptor and the metrics scaled with it; and a logical font made and selected for one call.

#include "database/entities/fonts/OdTrueTypeFont.h"

#include "platform/fonts/WinFont.h"

struct OdTtfFaceRecord {
  HDC dc = nullptr;
  LOGFONTW logFont{};
  OdString typeface; // as asked, or read from the file
  int charset = 0;   // of the search in progress
  bool bold = false;
  bool italic = false;
  bool acceptAnything = false;
  bool accepted = false;
  double ascent = 0.0;
  double descent = 0.0;
  double height = 0.0;
  double internalLeading = 0.0;
  double averageWidth = 0.0;
};

// The identity transformation of outline requests.
const MAT2& odTtfIdentity();

// Creates the logical font and selects it into the device context; the destructor selects the
// previous object back and deletes the font.
class OdTtfSelectedFont {
public:
  OdTtfSelectedFont(HDC dc, const LOGFONTW& logFont);
  ~OdTtfSelectedFont();
  OdTtfSelectedFont(const OdTtfSelectedFont&) = delete;
  OdTtfSelectedFont& operator=(const OdTtfSelectedFont&) = delete;

  bool isValid() const { return m_font != nullptr; }

private:
  HDC m_dc;
  HFONT m_font;
  HGDIOBJ m_previous = nullptr;
};
