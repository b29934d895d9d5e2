#pragma once
// Input streams of the DWF reader: the interface every reader reads from, a stream over bytes in
// memory (what a package entry extracts to), a stream that reports each read to a monitor, and a
// stream over a file.

#include "platform/dwf/DwfString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class DWFInputStream {
public:
  // Seek origins.
  static constexpr int kFromStart = 0;
  static constexpr int kFromCurrent = 1;
  static constexpr int kFromEnd = 2;

  virtual ~DWFInputStream() = default;
  // The bytes that a read could still give.
  virtual std::size_t available() const = 0;
  // Reads up to `bytesToRead` bytes; fewer at the end, 0 there.
  virtual std::size_t read(void* buffer, std::size_t bytesToRead) = 0;
  // Moves by `offset` from the origin and returns the new position from the start.
  virtual std::int64_t seek(int origin, std::int64_t offset) = 0;
};

// Bytes in memory, owned or borrowed. Seeking outside 0 .. size throws DWFIOException, as does
// an unknown origin.
class DWFBufferInputStream : public DWFInputStream {
public:
  explicit DWFBufferInputStream(std::vector<std::uint8_t> bytes);
  // Borrows the bytes, which must outlive the stream.
  DWFBufferInputStream(const void* bytes, std::size_t size);

  std::size_t available() const override;
  std::size_t read(void* buffer, std::size_t bytesToRead) override;
  std::int64_t seek(int origin, std::int64_t offset) override;

  std::size_t size() const { return m_size; }
  const std::uint8_t* data() const { return m_data; }

private:
  std::vector<std::uint8_t> m_owned;
  const std::uint8_t* m_data = nullptr;
  std::size_t m_size = 0;
  std::size_t m_position = 0;
};

// A stream that calls its monitor after each read with the bytes asked for and the bytes read.
class DWFMonitoredInputStream : public DWFInputStream {
public:
  class Monitor {
  public:
    virtual ~Monitor() = default;
    virtual void notify(const void* buffer, std::size_t bytesRequested, std::size_t bytesRead) = 0;
  };

  // Owns the stream when `ownStream` is set, else borrows it.
  DWFMonitoredInputStream(DWFInputStream* stream, bool ownStream);
  ~DWFMonitoredInputStream() override;
  DWFMonitoredInputStream(const DWFMonitoredInputStream&) = delete;
  DWFMonitoredInputStream& operator=(const DWFMonitoredInputStream&) = delete;

  // Replaces the monitor (null: none); owned when `ownMonitor` is set.
  void attach(Monitor* monitor, bool ownMonitor);
  void detach();

  std::size_t available() const override;
  std::size_t read(void* buffer, std::size_t bytesToRead) override;
  std::int64_t seek(int origin, std::int64_t offset) override;

private:
  DWFInputStream* m_stream;
  bool m_ownStream;
  Monitor* m_monitor = nullptr;
  bool m_ownMonitor = false;
};

// A file read from disk. The path is UTF-16 with "\" or "/" separators; a file that cannot be
// opened throws DWFIOException.
class DWFFileInputStream : public DWFInputStream {
public:
  explicit DWFFileInputStream(const DWFString& path);
  ~DWFFileInputStream() override;
  DWFFileInputStream(const DWFFileInputStream&) = delete;
  DWFFileInputStream& operator=(const DWFFileInputStream&) = delete;

  std::size_t available() const override;
  std::size_t read(void* buffer, std::size_t bytesToRead) override;
  std::int64_t seek(int origin, std::int64_t offset) override;

private:
  std::FILE* m_file = nullptr;
  std::int64_t m_size = 0;
};
