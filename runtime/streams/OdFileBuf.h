#pragma once
// File streams: OdRdFileBuf reads (through a read-only view of the whole file when it can be
// mapped, else through the handle); OdWrFileBuf writes, gathering small writes in 8192 bytes.
// Failures are OdError_FileException with the code and the stream's file name.

#include "runtime/OdTypes.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdString.h"

#include "platform/win32/file/WinFile.h"

// A counted stream on a file handle; every operation works on the handle directly.
class OdBaseFileBuf : public OdRxObjectImpl<OdStreamBuf, OdStreamBuf> {
public:
  ~OdBaseFileBuf() override;
  OdBaseFileBuf(const OdBaseFileBuf&) = delete;
  OdBaseFileBuf& operator=(const OdBaseFileBuf&) = delete;

  OdString fileName() override;
  // The handle position is not below the file size.
  bool isEof() override;
  OdUInt64 tell() override;
  OdUInt64 length() override;
  // Cuts the file at the handle position.
  void truncate() override;
  // Origin 1 moves from the position, 2 from the end, any other value from the start.
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override;
  // OdError 55 when the read fails, 46 when the file ends first.
  OdUInt8 getByte() override;
  void getBytes(void* buffer, OdUInt32 count) override;
  // OdError 50 when the write fails or is short.
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt32 count) override;
  // Reads the range and writes it to the destination; OdError 20 without destination, 46 when
  // the start cannot be reached, 9 when no buffer can be had (the position is restored).
  void copyDataTo(OdStreamBuf* destination, OdUInt64 start = 0, OdUInt64 end = 0) override;
  OdUInt32 getShareMode() override;

  // Closes any open file first, then opens `fileName` with OdFile share mode, access bits and
  // creation disposition. OdError 51 for an empty name; OdError_FileException 48 when the file
  // cannot be opened.
  virtual void open(const OdString& fileName, OdUInt32 shareMode, OdUInt32 accessMode,
                    OdUInt32 creationDisposition);
  // Releases the file (flushing the system's buffers when anything was written); the stream may
  // be opened again.
  virtual void close();

protected:
  OdBaseFileBuf() = default;

  [[noreturn]] void fail(OdResult code) const;
  bool isOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
  OdUInt64 handlePosition();
  OdUInt64 handleSize();
  // One WriteFile of all the bytes; on failure the write-failed flag and OdError 50.
  void writeToHandle(const void* buffer, OdUInt32 count);

  bool m_bWriteFailed = false;
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  OdString m_fileName;
  OdUInt32 m_shareMode = 0;
  bool m_bWritten = false;
};

class OdRdFileBuf : public OdBaseFileBuf {
public:
  static OdSmartPtr<OdRdFileBuf> createObject();
  ~OdRdFileBuf() override;

  bool isEof() override;
  OdUInt64 tell() override;
  OdUInt64 length() override;
  // Writing is refused: OdError 50.
  void truncate() override;
  // Mapped: OdError 55 for a target outside the file (the position stays); an unknown origin
  // changes nothing.
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override;
  OdUInt8 getByte() override;
  // Mapped: OdError 46 before anything is copied when fewer than `count` bytes remain.
  void getBytes(void* buffer, OdUInt32 count) override;
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt32 count) override;
  // Mapped: one write of the range from the view; the position does not move.
  void copyDataTo(OdStreamBuf* destination, OdUInt64 start = 0, OdUInt64 end = 0) override;

  // Refuses the write bit (OdError_FileException 48, nothing opened); maps the file when it is
  // opened existing (dispositions 3 and 4), silently reading through the handle when it cannot.
  void open(const OdString& fileName, OdUInt32 shareMode, OdUInt32 accessMode,
            OdUInt32 creationDisposition) override;
  void close() override;

protected:
  OdRdFileBuf() = default;

private:
  bool isMapped() const { return m_pView != nullptr; }
  void map();
  void unmap() noexcept;

  HANDLE m_hMapping = INVALID_HANDLE_VALUE;
  const OdUInt8* m_pView = nullptr;
  OdUInt64 m_nSize = 0;
  OdUInt64 m_nPosition = 0;
};

class OdWrFileBuf : public OdBaseFileBuf {
public:
  static constexpr OdUInt32 kBufferSize = 8192;

  static OdSmartPtr<OdWrFileBuf> createObject();
  // Closes; a failure of the final write is dropped (an explicit close reports it).
  ~OdWrFileBuf() override;

  // File pointer plus the bytes waiting in the buffer.
  OdUInt64 tell() override;
  OdUInt64 length() override;
  // Reading and moving write the buffer out first.
  OdUInt64 seek(OdInt64 offset, OdInt32 origin) override;
  OdUInt8 getByte() override;
  void getBytes(void* buffer, OdUInt32 count) override;
  // Gathered in the buffer; a write larger than the buffer goes straight to the file after the
  // bytes already gathered.
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt32 count) override;
  void copyDataTo(OdStreamBuf* destination, OdUInt64 start = 0, OdUInt64 end = 0) override;

  // Refuses read access alone (OdError_FileException 48).
  void open(const OdString& fileName, OdUInt32 shareMode, OdUInt32 accessMode,
            OdUInt32 creationDisposition) override;
  // Writes the buffer out unless a write failed before, then releases the file. A failing final
  // write still releases the file, then throws OdError 50.
  void close() override;
  // Writes the buffered bytes to the file.
  void flush() override;

protected:
  OdWrFileBuf() = default;

private:
  OdUInt8 m_buffer[kBufferSize];
  OdUInt32 m_nBuffered = 0;
};
