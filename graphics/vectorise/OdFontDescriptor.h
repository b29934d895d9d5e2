#pragma once
// OdFontDescriptor: the font a text style names: descriptor flags, font file name and typeface.

#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

class OdFontDescriptor {
public:
  // Bits of the flags: bold and italic, the Windows character set, pitch and family.
  enum : OdUInt32 {
    kBold = 0x02000000u,
    kItalic = 0x01000000u,
    kCharsetMask = 0x0000FF00u,
    kPitchAndFamilyMask = 0x000000FFu,
  };

  OdFontDescriptor() = default;
  OdFontDescriptor(OdUInt32 flags, const OdString& fileName, const OdString& typeface)
      : m_flags(flags), m_fileName(fileName), m_typeface(typeface) {}

  OdUInt32 flags() const { return m_flags; }
  void setFlags(OdUInt32 flags) { m_flags = flags; }
  const OdString& fileName() const { return m_fileName; }
  void setFileName(const OdString& fileName) { m_fileName = fileName; }
  const OdString& typeface() const { return m_typeface; }
  void setTypeface(const OdString& typeface) { m_typeface = typeface; }

  bool isBold() const { return (m_flags & kBold) != 0; }
  bool isItalic() const { return (m_flags & kItalic) != 0; }
  void setBold(bool on) { m_flags = on ? (m_flags | kBold) : (m_flags & ~kBold); }
  void setItalic(bool on) { m_flags = on ? (m_flags | kItalic) : (m_flags & ~kItalic); }
  int charset() const { return static_cast<int>((m_flags & kCharsetMask) >> 8); }
  int pitchAndFamily() const { return static_cast<int>(m_flags & kPitchAndFamilyMask); }

private:
  OdUInt32 m_flags = 0;
  OdString m_fileName;
  OdString m_typeface;
};
