/*
 * Reads bytes from memory or from a regular file, and wraps another stream so that a monitor hears
 * of its reads. The memory and file streams turn a seek into an absolute position through one
 * shared check, which throws before anything moves when the target lies outside 0 .. size. In
 * both, a read that returns less than asked means the end was reached. The wrapper forwards its
 * calls and can own the stream, the monitor, both or neither.
 */
#include "platform/dwf/DwfStreams.h"

#include "platform/dwf/DwfException.h"
#include "platform/win32/WinFileName.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <sys/stat.h>

namespace {

// The position `offset` from the origin names, checked against 0 .. size.
std::int64_t targetOf(int origin, std::int64_t offset, std::int64_t current, std::int64_t size) {
  std::int64_t base = 0;
  switch (origin) {
  case DWFInputStream::kFromStart:
    base = 0;
    break;
  case DWFInputStream::kFromCurrent:
    base = current;
    break;
  case DWFInputStream::kFromEnd:
    // Offsets from the end are added, not subtracted: with size 100, -10 gives 90 and 1 is
    // refused.
    base = size;
    break;
  default:
    throw DWFIOException(u"Unknown seek origin");
  }
  // Both lie in 0 .. size, so the sum cannot overflow unless the offset is far outside.
  if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) ||
      base + offset < 0 || base + offset > size)
    throw DWFIOException(u"Seek outside the stream");
  // The size itself is a valid target: a stream positioned there has nothing left to read.
  return base + offset;
}

} // namespace

// m_data points into m_owned, so this relies on m_owned being initialised before it.
DWFBufferInputStream::DWFBufferInputStream(std::vector<std::uint8_t> bytes)
    : m_owned(std::move(bytes)), m_data(m_owned.data()), m_size(m_owned.size()) {}

// The bytes are borrowed, not copied, so the caller must keep them alive while the stream is used.
// A null pointer makes an empty stream, whatever the size given.
DWFBufferInputStream::DWFBufferInputStream(const void* bytes, std::size_t size)
    : m_data(static_cast<const std::uint8_t*>(bytes)), m_size(bytes ? size : 0) {}

std::size_t DWFBufferInputStream::available() const {
  return m_size - m_position;
}

std::size_t DWFBufferInputStream::read(void* buffer, std::size_t bytesToRead) {
  const std::size_t count = std::min(bytesToRead, m_size - m_position);
  if (count > 0) {
    std::memcpy(buffer, m_data + m_position, count);
    m_position += count;
  }
  return count;
}

std::int64_t DWFBufferInputStream::seek(int origin, std::int64_t offset) {
  m_position =
      std::size_t(targetOf(origin, offset, std::int64_t(m_position), std::int64_t(m_size)));
  return std::int64_t(m_position);
}

DWFMonitoredInputStream::DWFMonitoredInputStream(DWFInputStream* stream, bool ownStream)
    : m_stream(stream), m_ownStream(ownStream) {
  // Every forwarding method dereferences m_stream unchecked, so null is refused here.
  if (!stream)
    throw DWFException(u"No stream to monitor");
}

DWFMonitoredInputStream::~DWFMonitoredInputStream() {
  detach();
  if (m_ownStream)
    delete m_stream;
}

void DWFMonitoredInputStream::attach(Monitor* monitor, bool ownMonitor) {
  // Attaching the same monitor again changes only its ownership; going through detach() could
  // delete the very object being attached.
  if (monitor == m_monitor) {
    m_ownMonitor = ownMonitor;
    return;
  }
  detach();
  m_monitor = monitor;
  m_ownMonitor = monitor && ownMonitor;
}

void DWFMonitoredInputStream::detach() {
  if (m_ownMonitor)
    delete m_monitor;
  m_monitor = nullptr;
  m_ownMonitor = false;
}

std::size_t DWFMonitoredInputStream::available() const {
  return m_stream->available();
}

std::size_t DWFMonitoredInputStream::read(void* buffer, std::size_t bytesToRead) {
  const std::size_t count = m_stream->read(buffer, bytesToRead);
  // The monitor is told after the read, so it sees the filled buffer and both the requested and
  // the actual count, including 0. A read that throws is not reported.
  if (m_monitor)
    m_monitor->notify(buffer, bytesToRead, count);
  return count;
}

std::int64_t DWFMonitoredInputStream::seek(int origin, std::int64_t offset) {
  return m_stream->seek(origin, offset);
}

DWFFileInputStream::DWFFileInputStream(const DWFString& path) {
  const std::string systemPath = lumdex::systemPathForReading(path.c_str(), false);
  m_file = std::fopen(systemPath.c_str(), "rb");
  struct stat facts {};
  if (!m_file || fstat(fileno(m_file), &facts) != 0 || !S_ISREG(facts.st_mode)) {
    // The destructor does not run when a constructor throws, so a file that opened but is not
    // regular must be closed here.
    if (m_file)
      std::fclose(m_file);
    m_file = nullptr;
    throw DWFIOException(DWFString(u"Cannot open the file ").str() + path.str());
  }
  // The size is taken once, at opening; available() and seek() keep to it even if the file grows
  // later.
  m_size = facts.st_size;
}

DWFFileInputStream::~DWFFileInputStream() {
  std::fclose(m_file);
}

std::size_t DWFFileInputStream::available() const {
  const std::int64_t position = ftello(m_file);
  return position < 0 || position > m_size ? 0 : std::size_t(m_size - position);
}

std::size_t DWFFileInputStream::read(void* buffer, std::size_t bytesToRead) {
  const std::size_t count = std::fread(buffer, 1, bytesToRead, m_file);
  // A short count alone is the normal end of the file; only the error flag tells a failure apart.
  if (count < bytesToRead && std::ferror(m_file))
    throw DWFIOException(u"The file cannot be read");
  return count;
}

std::int64_t DWFFileInputStream::seek(int origin, std::int64_t offset) {
  const std::int64_t target = targetOf(origin, offset, ftello(m_file), m_size);
  if (fseeko(m_file, target, SEEK_SET) != 0)
    throw DWFIOException(u"The file cannot be positioned");
  return target;
}
