/*
 * Makes small metafiles for the tests and wraps metafile bytes in an object that can be copied and
 * cloned. Each picture is recorded through libuemf into a scratch file, finished, read back into
 * memory and deleted, so callers deal with bytes only. Within a recording, the pen and brush have
 * to be created and selected before the rectangle that uses them.
 */
#include "graphics/devices/gdi/tests/GdiMetafileFixtures.h"

#include <uemf.h>
#include <uwmf.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// libuemf writes files: each fixture gets a name of its own and is read back.
std::string scratchFile(const char* extension) {
  // The process id keeps parallel test processes apart, and the atomic counter keeps calls within
  // one process apart, even from several threads.
  static std::atomic<int> counter{0};
  return (std::filesystem::temp_directory_path() / ("lumdex-gdimf-" + std::to_string(getpid()) +
                                                    "-" + std::to_string(counter++) + extension))
      .string();
}

std::vector<OdUInt8> readAndRemove(const std::string& path) {
  std::vector<OdUInt8> bytes;
  {
    // The inner block closes the stream before the file is removed.
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(path);
  return bytes;
}

} // namespace

// Writes the whole metafile without a size check, so the buffer must hold at least m_bytes.size()
// bytes.
void OdTestMetafile::copyBytes(OdUInt8* buffer) const {
  std::memcpy(buffer, m_bytes.data(), m_bytes.size());
}

OdRxObjectPtr OdTestMetafile::cloneObject() const {
  // The factory takes its bytes by value, so the clone owns a separate copy. It sets nothing else,
  // which is why m_inPlace is carried over by hand.
  OdSmartPtr<OdTestMetafile> copy = odTestMetafile(m_bytes);
  copy->m_inPlace = m_inPlace;
  return copy;
}

OdSmartPtr<OdTestMetafile> odTestMetafile(std::vector<OdUInt8> bytes) {
  OdSmartPtr<OdTestMetafile> metafile = OdRxObjectImpl<OdTestMetafile>::createObject();
  metafile->m_bytes = std::move(bytes);
  return metafile;
}

std::vector<OdUInt8> odTestBlueLeftHalfEmf() {
  const std::string path = scratchFile(".emf");
  EMFTRACK* track = nullptr;
  EMFHANDLES* handles = nullptr;
  emf_start(path.c_str(), 4096, 4096, &track);
  emf_htable_create(32, 32, &handles);
  // 96 dots per inch: a 100-pixel frame is 2646 hundredths of a millimetre.
  auto append = [track](char* record) {
    emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), track, 1);
  };
  // The reference device has 960 pixels over 254 millimetres, which is 96 per inch and agrees with
  // the frame. Bounds are inclusive: 0 to 99 is 100 pixels.
  append(U_EMRHEADER_set(U_RECTL{0, 0, 99, 99}, U_RECTL{0, 0, 2646, 2646}, nullptr, 0, nullptr,
                         sizel_set(960, 960), sizel_set(254, 254), 0));
  uint32_t pen = 0;
  // A null pen draws no outline, so the rectangle consists of its fill alone.
  append(createpen_set(&pen, handles,
                       logpen_set(U_PS_NULL, point32_set(0, 0), colorref3_set(0, 0, 0))));
  append(selectobject_set(pen, handles));
  uint32_t brush = 0;
  append(createbrushindirect_set(&brush, handles,
                                 logbrush_set(U_BS_SOLID, colorref3_set(0, 0, 255), 0)));
  append(selectobject_set(brush, handles));
  // Spills over the left, top and bottom of the 100-pixel frame; only the edge at x = 50 falls
  // inside, which leaves the left half blue.
  append(U_EMRRECTANGLE_set(U_RECTL{-10, -10, 50, 110}));
  append(U_EMREOF_set(0, nullptr, track));
  // Finishing writes the file out, so it must precede the read, and it still needs the handle
  // table that is freed afterwards.
  emf_finish(track, handles);
  emf_free(&track);
  emf_htable_free(&handles);
  return readAndRemove(path);
}

std::vector<OdUInt8> odTestRedQuarterWmf() {
  const std::string path = scratchFile(".wmf");
  WMFTRACK* track = nullptr;
  WMFHANDLES* handles = nullptr;
  wmf_start(path.c_str(), 4096, 4096, &track);
  wmf_htable_create(32, 32, &handles);
  U_PAIRF size{1.0f, 1.0f};
  // The header goes through a call of its own, ahead of the ordinary records.
  wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(&size, 96)), track, 1);
  auto append = [track](char* record) {
    wmf_append(reinterpret_cast<U_METARECORD*>(record), track, 1);
  };
  uint32_t pen = 0;
  append(wcreatepenindirect_set(&pen, handles, U_PEN_set(U_PS_NULL, 0, colorref3_set(0, 0, 0))));
  append(wselectobject_set(pen, handles));
  uint32_t brush = 0;
  append(wcreatebrushindirect_set(&brush, handles,
                                  U_WLOGBRUSH_set(U_BS_SOLID, colorref3_set(255, 0, 0), 0)));
  append(wselectobject_set(brush, handles));
  // Once the placeable header is cut off, nothing in the bytes states the picture's bounds, so the
  // player's mapping decides how much of the output these 76 units cover.
  append(U_WMRRECTANGLE_set(U_RECT16{0, 0, 76, 76}));
  append(U_WMREOF_set());
  wmf_finish(track);
  wmf_free(&track);
  wmf_htable_free(&handles);
  // Without the placeable header that the writer puts first.
  std::vector<OdUInt8> bytes = readAndRemove(path);
  constexpr std::size_t kPlaceableHeader = 22;
  // Output no longer than the header is returned unchanged, which keeps the erase within the
  // vector.
  if (bytes.size() > kPlaceableHeader)
    bytes.erase(bytes.begin(), bytes.begin() + kPlaceableHeader);
  return bytes;
}
