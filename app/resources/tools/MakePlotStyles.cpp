// Writes the plot-style tables the program ships, through the engine's own table writer:
//   lumdex_make_plotstyles <folder>
// monochrome.ctb, a colour-dependent table whose 255 styles all plot black, and monochrome.stb,
// a named table with the style "Normal" (the object's colour) and "Monochrome" (black).

#include "display/bridge/plotstyles/OdPsPlotStyleFile.h"
#include "display/bridge/plotstyles/OdPsPlotStyleTableImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/RxInit.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The kUseStyleColor bit makes a plot take m_color instead of the object's own colour. The
// "Normal" style in main leaves the bit out and so keeps the object's colour.
OdPsPlotStyleValues black() {
  OdPsPlotStyleValues values;
  values.m_color = OdCmPackedColor(0xC2000000u);
  values.m_colorPolicy = OdPsPlotStyleValues::kDither | OdPsPlotStyleValues::kUseStyleColor;
  return values;
}

void setCommon(OdPsPlotStyleTable* table, const char16_t* description) {
  table->setDescription(description);
  table->setScaleFactor(1.0);
}

// The table is written to memory first and then copied to disk in one piece. Writing leaves the
// stream's position at its end, so it must go back to 0 before the bytes are read. A file that
// could not be opened also returns false, because the failed state lasts through the write.
bool write(const OdPsPlotStyleTable* table, const std::string& path) {
  const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(4096);
  odpsWritePlotStyleTable(stream.get(), table);
  std::vector<char> bytes(stream->length());
  stream->seek(0, OdSeek::kFromStart);
  stream->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  OdStaticRxObject<ExSystemServices> services;
  // The runtime has to be running before the first table is created.
  odrxStartRuntime(&services);
  bool written = false;
  // The table pointers live inside this block, so they are released before odrxStopRuntime, also
  // when an error is thrown.
  try {
    const OdPsPlotStyleTablePtr colours = OdPsPlotStyleTableImpl::createObject();
    colours->setColorDependent(true);
    setCommon(colours.get(), u"");
    // Index 0 gets no style: the names run from Color_1 to Color_255.
    for (int index = 1; index <= 255; ++index) {
      OdString name;
      name.format(u"Color_%d", index);
      colours->addNewPlotStyle(name)->setValues(black());
    }

    const OdPsPlotStyleTablePtr named = OdPsPlotStyleTableImpl::createObject();
    setCommon(named.get(), u"");
    OdPsPlotStyleValues normal;
    normal.m_colorPolicy = OdPsPlotStyleValues::kDither;
    named->addNewPlotStyle(u"Normal")->setValues(normal);
    named->addNewPlotStyle(u"Monochrome")->setValues(black());

    // If the first file fails, the second is not tried and the exit code is 1.
    written = write(colours.get(), folder + "/monochrome.ctb") &&
              write(named.get(), folder + "/monochrome.stb");
  } catch (const OdError& error) {
    std::fprintf(stderr, "plot-style tables: error %d\n", static_cast<int>(error.code()));
  }
  odrxStopRuntime();
  return written ? 0 : 1;
}
