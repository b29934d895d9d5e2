#pragma once
// OdTtfFaceDescriptor: the TrueType face that text asks for, as the font lookup reads it.

#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

class OdTtfFaceDescriptor {
public:
  // Bits of the flags word.
  enum : OdUInt32 {
    kCharSetMask = 0x0000FF00, // the Windows character set
    kItalic = 0x01000000,
    kBold = 0x02000000,
  };

  OdTtfFaceDescriptor() = default;
  OdTtfFaceDescriptor(const OdString& typeface, OdUInt32 flags)
      : m_flags(flags), m_typeface(typeface) {}

  OdUInt32 flags() const { return m_flags; }
  void setFlags(OdUInt32 flags) { m_flags = flags; }
  const OdString& typeface() const { return m_typeface; }
  void setTypeface(const OdString& typeface) { m_typeface = typeface; }

  OdUInt8 charSet() const { return static_cast<OdUInt8>((m_flags & kCharSetMask) >> 8); }
  bool isBold() const { return (m_flags & kBold) != 0; }
  bool isItalic() const { return (m_flags & kItalic) != 0; }

private:
  OdUInt32 m_flags = 0;
  OdString m_typeface;
};
