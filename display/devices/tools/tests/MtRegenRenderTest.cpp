// Drawings read and regenerated on the threads of the "ThreadPool" module give the pictures of a
// read and a regeneration on one thread, pixel for pixel, through the graphics cache as the
// viewer draws: every R13-2013 drawing of the corpus with the GDI device, a choice of them (3D
// solids, blocks, texts, hatches, every release) with the Direct3D device; and drawn without the
// cache, as lumdex-render draws by default, after a read on threads and on one.

#include "display/devices/tools/ExDrawingRenderer.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

std::string corpusPath(const std::string& file) {
  return std::string(LUMDEX_CORPUS_DIR) + "/" + file;
}

ExRenderedImage renderOn(const std::string& file, const OdChar* device, bool cache,
                         bool multithreaded) {
  ExRenderSettings settings;
  settings.deviceModule = device;
  settings.multithreaded = multithreaded;
  ExDrawingRenderer renderer(OdString(OdAnsiString(corpusPath(file).c_str())), 640, 480, OdString(),
                             cache, nullptr, settings);
  return renderer.render();
}

// Where two pictures differ first, as "x,y", or empty.
std::string firstDifference(const ExRenderedImage& single, const ExRenderedImage& threaded) {
  if (single.width != threaded.width || single.height != threaded.height)
    return "size";
  for (OdUInt32 y = 0; y < single.height; ++y)
    for (OdUInt32 x = 0; x < single.width; ++x)
      if (single.pixel(x, y) != threaded.pixel(x, y))
        return std::to_string(x) + "," + std::to_string(y);
  return std::string();
}

struct Case {
  const OdChar* device;
  // Empty: every R13-2013 drawing of the corpus.
  std::vector<std::string> files;
  bool cache = true;
};

void PrintTo(const Case& value, std::ostream* os) {
  *os << OdString(value.device).ansiChars();
}

class MtRegenRender : public ::testing::TestWithParam<Case> {
protected:
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }
  static inline ExRenderEngineScope* s_engine = nullptr;
};

TEST_P(MtRegenRender, CorpusDrawingsGiveTheSingleThreadedPicture) {
  std::vector<std::string> files = GetParam().files;
  if (files.empty())
    files = exCorpusDwgFiles(LUMDEX_CORPUS_DIR);
  ASSERT_FALSE(files.empty());
  std::size_t compared = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ExRenderedImage single;
    try {
      single = renderOn(file, GetParam().device, GetParam().cache, false);
    } catch (const OdError&) {
      continue; // drawings the renderer refuses are another test's
    }
    const ExRenderedImage threaded = renderOn(file, GetParam().device, GetParam().cache, true);
    EXPECT_EQ(firstDifference(single, threaded), "");
    EXPECT_EQ(odThreadsCounter().load(), 1);
    ++compared;
  }
  EXPECT_GE(compared, files.size() * 9 / 10);
}

const std::vector<std::string> kChoice = {
    "acadsharp/sample_AC1015.dwg",   "acadsharp/sample_AC1018.dwg",   "acadsharp/sample_AC1027.dwg",
    "libredwg/2007/ATMOS-DC22S.dwg", "libredwg/2000/entities-3d.dwg", "libredwg/2004/material.dwg",
    "libredwg/2010/Text.dwg",        "libredwg/2013/gh44-error.dwg",  "libredwg/example_2007.dwg",
    "libredwg/example_r14.dwg"};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const char* const names[] = {"Gdi", "DirectX", "GdiWithoutCache"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Devices, MtRegenRender,
                         ::testing::Values(Case{u"WinGDI.txv", {}},
                                           Case{u"WinDirectX.txv", kChoice},
                                           Case{u"WinGDI.txv", kChoice, false}),
                         caseName);

} // namespace
