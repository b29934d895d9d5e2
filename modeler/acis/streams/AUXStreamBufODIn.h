#pragma once
// The byte source of the ACIS readers: an OdStreamBuf read in binary mode (raw little-endian
// values) or text mode (SAT tokens). In text mode a limit may end the readable bytes early: a
// SAB text block is read as SAT text up to its end and no further.

#include "runtime/OdTypes.h"

class OdStreamBuf;

namespace ACIS {

// Room for one SAT word and its terminator: a word has at most 255 bytes.
inline constexpr int kAcisWordBuffer = 256;

class AUXStreamBufODIn {
public:
  virtual ~AUXStreamBufODIn() = default;

  virtual OdUInt64 tell() = 0;
  // whence 0 start, 1 current position, 2 end.
  virtual void seek(OdInt64 offset, OdInt32 whence) = 0;
  virtual void getBytes(void* buffer, OdUInt32 count) = 0;
  // SAT: after white space, a record number "-N" gives -N (zero or below) and the source stands
  // after it; anything else gives the count of bytes read (1 and more), which the caller steps
  // back over.
  virtual OdInt32 readRecordNumberToken() = 0;
  // Binary mode: readRawLong; text mode: parseLong.
  virtual OdInt32 readLong() = 0;
  virtual OdUInt8 getByte() = 0;
  virtual char getChar() = 0;
  // Binary mode: two bytes, low first; text mode: 0, nothing read.
  virtual OdUInt16 readUInt16() = 0;
  // Binary mode: readRawDouble; text mode: parseDouble.
  virtual double readDouble() = 0;
  // After white space, the bytes up to the next white space (consumed) or the end; the length.
  // More than 255 bytes throw ABException 2.
  virtual int readWord(char (&buffer)[kAcisWordBuffer]) = 0;
  virtual bool isBinary() const = 0;
  // Returns the previous mode; binary mode drops the text limit.
  virtual bool setBinary(bool binary) = 0;
  // One token after white space, converted: a long (at most 29 bytes; leading digits, 0 when
  // none) or a double (at most 59 bytes); longer tokens throw ABException 2.
  virtual OdInt32 parseLong() = 0;
  virtual double parseDouble() = 0;
  virtual OdInt32 readRawLong() = 0;
  // A zero of the stored sign for a double whose exponent bits are all 0 (zeros, subnormals), 0.0
  // for one whose exponent bits are all 1 (infinities, NaN).
  virtual double readRawDouble() = 0;

  // The bytes that can still be read (up to the text limit in text mode).
  virtual OdUInt64 bytesLeft() = 0;
  virtual bool isEof() = 0;
  // In text mode the bytes end at this position; reading beyond it throws ABException 2.
  virtual void setTextLimit(OdUInt64 position) = 0;
};

// Reads the stream through a window of bytes; the stream stands after the last byte taken when
// the source goes.
class AUXStreamBufODInImpl final : public AUXStreamBufODIn {
public:
  // The stream is not owned and is only read, through this source, while it lives; binary mode at
  // first.
  explicit AUXStreamBufODInImpl(OdStreamBuf* stream);
  ~AUXStreamBufODInImpl() override;
  AUXStreamBufODInImpl(const AUXStreamBufODInImpl&) = delete;
  AUXStreamBufODInImpl& operator=(const AUXStreamBufODInImpl&) = delete;

  OdUInt64 tell() override;
  void seek(OdInt64 offset, OdInt32 whence) override;
  void getBytes(void* buffer, OdUInt32 count) override;
  OdInt32 readRecordNumberToken() override;
  OdInt32 readLong() override;
  OdUInt8 getByte() override;
  char getChar() override;
  OdUInt16 readUInt16() override;
  double readDouble() override;
  int readWord(char (&buffer)[kAcisWordBuffer]) override;
  bool isBinary() const override { return m_binary; }
  bool setBinary(bool binary) override;
  OdInt32 parseLong() override;
  double parseDouble() override;
  OdInt32 readRawLong() override;
  double readRawDouble() override;
  OdUInt64 bytesLeft() override;
  bool isEof() override;
  void setTextLimit(OdUInt64 position) override;

private:
  // Skips white space and collects one token into `buffer` (zero-terminated); more than
  // `maxLength` bytes throw ABException 2.
  int readToken(char* buffer, int maxLength);

  // Fills the window from the position; past the end the stream's own error is thrown.
  void fillWindow();

  static constexpr OdUInt32 kWindowSize = 4096;

  OdStreamBuf* m_stream;
  OdUInt64 m_length;
  OdUInt64 m_position;
  bool m_binary = true;
  OdUInt64 m_textLimit;
  // Bytes [m_windowStart, m_windowStart + m_windowLength) of the stream.
  OdUInt64 m_windowStart = 0;
  OdUInt32 m_windowLength = 0;
  OdUInt8 m_window[kWindowSize];
};

} // namespace ACIS
