#pragma once
// The byte sinks of the ACIS writers: an OdStreamBuf, or the text collector of a SAB text block.

#include "runtime/OdTypes.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdFormatArg.h"

#include <cstddef>
#include <string>

class OdStreamBuf;

namespace ACIS {

class AUXStreamOutBinaryOD;

class AUXStreamBufODOut {
public:
  virtual ~AUXStreamBufODOut() = default;

  virtual void writeBytes(const void* data, OdUInt32 count) = 0;
  // printf-style text through the engine's formatter (never the C library's).
  virtual void writeFormatted(const char* format, const OdFormatArg* args, std::size_t count) = 0;
  // Little-endian.
  virtual void writeInt32(OdInt32 value) = 0;
  virtual void writeByte(OdUInt8 value) = 0;
  virtual void writeChar(char value) = 0;
  virtual void writeUInt16(OdUInt16 value) = 0;
  // The 8 bytes of the IEEE double, little-endian.
  virtual void writeDouble(double value) = 0;

  template <class... A>
  void format(const char* fmt, const A&... args) {
    const auto captured = odFormatArgs(args...);
    writeFormatted(fmt, captured.data(), captured.size());
  }
};

class AUXStreamBufODOutImpl final : public AUXStreamBufODOut {
public:
  // The stream is not owned.
  explicit AUXStreamBufODOutImpl(OdStreamBuf* stream) : m_stream(stream) {}

  void writeBytes(const void* data, OdUInt32 count) override;
  void writeFormatted(const char* format, const OdFormatArg* args, std::size_t count) override;
  void writeInt32(OdInt32 value) override;
  void writeByte(OdUInt8 value) override;
  void writeChar(char value) override;
  void writeUInt16(OdUInt16 value) override;
  void writeDouble(double value) override;

private:
  OdStreamBuf* m_stream;
  std::string m_buffer;
};

// Collects formatted text (the SAT text of a SAB text block); binary values are not text and are
// dropped.
class AUXStringOutStream final : public AUXStreamBufODOut {
public:
  explicit AUXStringOutStream(AUXStreamOutBinaryOD* owner) : m_owner(owner) {}

  void writeBytes(const void* data, OdUInt32 count) override;
  void writeFormatted(const char* format, const OdFormatArg* args, std::size_t count) override;
  void writeInt32(OdInt32) override {}
  void writeByte(OdUInt8) override {}
  void writeChar(char) override {}
  void writeUInt16(OdUInt16) override {}
  void writeDouble(double) override {}

  const OdAnsiString& text() const { return m_text; }
  void clear() { m_text.makeEmpty(); }
  AUXStreamOutBinaryOD* owner() const { return m_owner; }

private:
  AUXStreamOutBinaryOD* m_owner;
  OdAnsiString m_text;
  std::string m_buffer;
};

} // namespace ACIS
