#pragma once
// The ASCII DXF filer object: the line buffers and the number precision that reading and writing
// a text DXF file use. Its reading and writing come with the DXF reader and writer.

#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdAnsiString.h"

// The part every DXF filer object shares.
class OdDbCommonDxfFilerImpl : public OdRxObject {
public:
  OdDbCommonDxfFilerImpl() = default;
  OdDbCommonDxfFilerImpl(const OdDbCommonDxfFilerImpl&) = delete;
  OdDbCommonDxfFilerImpl& operator=(const OdDbCommonDxfFilerImpl&) = delete;
};

class OdDbAsciiDxfFilerImpl : public OdDbCommonDxfFilerImpl {
public:
  static constexpr int kBufferSize = 1024;
  static constexpr int kDefaultPrecision = 16;

  // An empty text, a line buffer of 1024 bytes, a wide buffer of 1024 units and precision 16.
  OdDbAsciiDxfFilerImpl();

  // The number of significant decimals reals are written with (0..16), and the rounding value
  // that goes with it: 0.5 x 10^-precision.
  int precision() const { return m_precision; }
  double roundingValue() const { return m_roundingValue; }
  // Out-of-range precisions are clamped to 0..16.
  void setPrecision(int precision);

  const OdAnsiString& lineBuffer() const { return m_lineBuffer; }
  const OdArray<OdChar>& wideBuffer() const { return m_wideBuffer; }

private:
  OdAnsiString m_text;
  OdInt32 m_values[3] = {0, 0, 0};
  OdAnsiString m_lineBuffer;
  OdInt32 m_precision = kDefaultPrecision;
  double m_roundingValue;
  OdArray<OdChar> m_wideBuffer;
};
using OdDbAsciiDxfFilerImplPtr = OdSmartPtr<OdDbAsciiDxfFilerImpl>;

// A new ASCII DXF filer object with its count at 1.
OdDbAsciiDxfFilerImplPtr oddbCreateAsciiDxfFiler();
