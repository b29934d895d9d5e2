#include "platform/gdi/testsupport/UemfWriter.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace gditest {
namespace {

// libuemf writes files: each metafile gets a name of its own.
std::string scratchFile(const char* extension) {
  static std::atomic<int> counter{0};
  return (std::filesystem::temp_directory_path() /
          ("lumdex-uemf-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + extension))
      .string();
}

std::vector<std::uint8_t> readAndRemove(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(path);
  return bytes;
}

} // namespace

EmfWriter::EmfWriter() : m_path(scratchFile(".emf")) {
  emf_start(m_path.c_str(), 4096, 4096, &m_track);
  emf_htable_create(32, 32, &m_handles);
}

EmfWriter::~EmfWriter() {
  emf_free(&m_track);
  emf_htable_free(&m_handles);
}

void EmfWriter::append(char* record) {
  emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), m_track, 1);
}

void EmfWriter::selectPen(std::uint16_t style, U_COLORREF color) {
  std::uint32_t pen = 0;
  append(createpen_set(&pen, m_handles, logpen_set(style, point32_set(0, 0), color)));
  append(selectobject_set(pen, m_handles));
}

void EmfWriter::selectSolidBrush(U_COLORREF color) {
  std::uint32_t brush = 0;
  append(createbrushindirect_set(&brush, m_handles, logbrush_set(U_BS_SOLID, color, 0)));
  append(selectobject_set(brush, m_handles));
}

std::vector<std::uint8_t> EmfWriter::finish() {
  append(U_EMREOF_set(0, nullptr, m_track));
  emf_finish(m_track, m_handles);
  return readAndRemove(m_path);
}

WmfWriter::WmfWriter(U_PAIRF size, unsigned int dpi) : m_path(scratchFile(".wmf")) {
  wmf_start(m_path.c_str(), 4096, 4096, &m_track);
  wmf_htable_create(32, 32, &m_handles);
  wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(&size, dpi)), m_track, 1);
}

WmfWriter::~WmfWriter() {
  wmf_free(&m_track);
  wmf_htable_free(&m_handles);
}

void WmfWriter::append(char* record) {
  wmf_append(reinterpret_cast<U_METARECORD*>(record), m_track, 1);
}

void WmfWriter::selectPen(std::uint16_t style, U_COLORREF color) {
  std::uint32_t pen = 0;
  append(wcreatepenindirect_set(&pen, m_handles, U_PEN_set(style, 0, color)));
  append(wselectobject_set(pen, m_handles));
}

void WmfWriter::selectSolidBrush(U_COLORREF color) {
  std::uint32_t brush = 0;
  append(wcreatebrushindirect_set(&brush, m_handles, U_WLOGBRUSH_set(U_BS_SOLID, color, 0)));
  append(wselectobject_set(brush, m_handles));
}

std::vector<std::uint8_t> WmfWriter::finish() {
  append(U_WMREOF_set());
  wmf_finish(m_track);
  return readAndRemove(m_path);
}

} // namespace gditest
