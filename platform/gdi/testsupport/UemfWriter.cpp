/*
 * Drives libuemf's writer through one metafile, with the Enhanced flag choosing the EMF or WMF
 * calls at compile time. The constructor opens a scratch file, makes the handle table and writes
 * the header. Records then go through append to the shared track, and finish closes the file,
 * reads it back and removes it. The header has to come first and finish last, once, because
 * nothing can be appended to a closed file.
 */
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
  // The process id keeps test processes running side by side apart, the counter keeps writers
  // within one process apart. In process 812 the first writer, if a WMF one, gets
  // lumdex-uemf-812-0.wmf.
  static std::atomic<int> counter{0};
  return (std::filesystem::temp_directory_path() /
          ("lumdex-uemf-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + extension))
      .string();
}

std::vector<std::uint8_t> readAndRemove(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  {
    // The inner block closes the stream before the file is removed. A file that cannot be opened
    // gives an empty vector.
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(path);
  return bytes;
}

} // namespace

template <bool Enhanced>
UemfWriter<Enhanced>::UemfWriter(char* header) : m_path(scratchFile(Enhanced ? ".emf" : ".wmf")) {
  if constexpr (Enhanced) {
    // The track must be started before the header can be appended to it.
    emf_start(m_path.c_str(), 4096, 4096, &m_track);
    emf_htable_create(32, 32, &m_handles);
    append(header);
  } else {
    wmf_start(m_path.c_str(), 4096, 4096, &m_track);
    wmf_htable_create(32, 32, &m_handles);
    wmf_header_append(reinterpret_cast<U_METARECORD*>(header), m_track, 1);
  }
}

template <bool Enhanced>
UemfWriter<Enhanced>::~UemfWriter() {
  // Frees the track and the handle table, which finish leaves allocated.
  if constexpr (Enhanced) {
    emf_free(&m_track);
    emf_htable_free(&m_handles);
  } else {
    wmf_free(&m_track);
    wmf_htable_free(&m_handles);
  }
}

template <bool Enhanced>
void UemfWriter<Enhanced>::append(char* record) {
  if constexpr (Enhanced)
    emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), m_track, 1);
  else
    wmf_append(reinterpret_cast<U_METARECORD*>(record), m_track, 1);
}

template <bool Enhanced>
void UemfWriter<Enhanced>::selectPen(std::uint16_t style, U_COLORREF color) {
  std::uint32_t pen = 0;
  if constexpr (Enhanced) {
    // The create call takes a slot in the handle table and stores its number in pen, so it has to
    // run before the select record that names this number.
    append(createpen_set(&pen, m_handles, logpen_set(style, point32_set(0, 0), color)));
    append(selectobject_set(pen, m_handles));
  } else {
    append(wcreatepenindirect_set(&pen, m_handles, U_PEN_set(style, 0, color)));
    append(wselectobject_set(pen, m_handles));
  }
}

template <bool Enhanced>
void UemfWriter<Enhanced>::selectSolidBrush(U_COLORREF color) {
  std::uint32_t brush = 0;
  if constexpr (Enhanced) {
    append(createbrushindirect_set(&brush, m_handles, logbrush_set(U_BS_SOLID, color, 0)));
    append(selectobject_set(brush, m_handles));
  } else {
    append(wcreatebrushindirect_set(&brush, m_handles, U_WLOGBRUSH_set(U_BS_SOLID, color, 0)));
    append(wselectobject_set(brush, m_handles));
  }
}

template <bool Enhanced>
std::vector<std::uint8_t> UemfWriter<Enhanced>::finish() {
  if constexpr (Enhanced) {
    // The end record must be in the file before it is finished, and the file must be finished
    // before it is read back, or the bytes would lack the header's final totals.
    append(U_EMREOF_set(0, nullptr, m_track));
    emf_finish(m_track, m_handles);
  } else {
    append(U_WMREOF_set());
    wmf_finish(m_track);
  }
  return readAndRemove(m_path);
}

// The member bodies are visible only here, so both variants are instantiated here to match the
// header's extern declarations.
template class UemfWriter<true>;
template class UemfWriter<false>;

} // namespace gditest
