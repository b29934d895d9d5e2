#pragma once
// OdStringBuf: reads a text file line by line from a byte stream in whatever encoding its
// signature (BOM) names, decoding each line to UTF-16. Hatch pattern files are read with it.

#include "runtime/objects/RxObject.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdString.h"

class OdStringBuf : public OdRxObject {
public:
  enum Encoding : OdInt32 {
    kUnknown = 0,
    kAnsi = 1, // no signature
    kUtf8 = 2,
    kUtf16Le = 3,
    kUtf16Be = 4,
    kUtf32Le = 5,
    kUtf32Be = 6,
  };

  static OdSmartPtr<OdStringBuf> createObject();

  // Keeps a counted reference to the stream, detects its encoding and answers it; the stream
  // stands at its start afterwards.
  OdInt32 setStream(OdStreamBuf* stream);
  // The encoding from the first four bytes of the stream (which is sought back to its start).
  OdInt32 detectEncoding();
  OdInt32 encoding() const { return m_encoding; }
  // Bytes of one encoded character: 2 for UTF-16, 4 for UTF-32, else 1.
  int charSize() const;
  // The next 16-bit unit; a code point beyond U+FFFF gives its high surrogate here and its low
  // surrogate in `lowSurrogate` (else 0). UTF-32 U+FFFF and values above U+10FFFF become '?'.
  OdChar getChar(OdChar& lowSurrogate);
  // The next line without its line end. Two line-end characters in a row (CR LF, LF CR, CR CR,
  // LF LF) make one line end. A stream at its end gives an empty line; the caller tests the end.
  virtual void readLine(OdString& line);

  static OdChar utf32LeToUtf16(const OdUInt8 bytes[4], OdChar& lowSurrogate);
  static OdChar utf32BeToUtf16(const OdUInt8 bytes[4], OdChar& lowSurrogate);

protected:
  OdStringBuf() = default;

private:
  OdStreamBufPtr m_stream;
  OdInt32 m_encoding = kUnknown;
};
using OdStringBufPtr = OdSmartPtr<OdStringBuf>;
