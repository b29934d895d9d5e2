// Material textures loaded from a real picture file: written with FreeImage, read through the
// raster services, converted by the raster processor and shared by two texture entries through
// one manager.
#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureEntry.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureManager.h"
#include "modules/rasterprocessor/OdRasterProcessingServicesImpl.h"
#include "modules/rasterservices/ExRasterModule.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/testsupport/TestSupport.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Takes known pixels through the whole load path and then checks that a repeated load costs
// nothing. The fixture puts file services over the real file system in place, registers the raster
// modules and only then acquires the rendering module. The test saves a PNG, has one entry load it
// and compares each word with the source table. A second entry then asks the same manager for the
// same name, and must end up with the same data object without any load notification.
class FileServices : public OdTestSystemServices {
public:
  OdStreamBufPtr createFile(const OdString& fileName, OdUInt32 accessMode, OdUInt32 shareMode,
                            OdUInt32 creationDisposition) override {
    return m_files.createFile(fileName, accessMode, shareMode, creationDisposition);
  }
  bool accessFile(const OdString& fileName, OdUInt32 accessMode) override {
    return m_files.accessFile(fileName, accessMode);
  }

private:
  OdStaticRxObject<ExSystemServices> m_files;
};

// The pair of nulls ends the table.
const OdRxStaticModuleEntry kModules[] = {
    {ExRasterModule::kModuleName, &ExRasterModule::createModule},
    {OdRasterProcessingServicesImpl::kModuleName, &OdRasterProcessingServicesImpl::createModule},
    {nullptr, nullptr}};

// Pixel (x, y) of the 3 × 2 picture as a 0xAARRGGBB word; y counts scan lines as stored.
constexpr OdUInt32 kWords[2][3] = {{0xFF102030, 0x80405060, 0xC0708090},
                                   {0xFFA0B0C0, 0x40D0E0F0, 0xFE010203}};

// One counter serves all three notifications, so a count of 0 means that no load was started,
// finished or failed.
class CountingLoadPE : public OdGiMaterialTextureLoadPE {
public:
  // The object lives on the test's stack, so reference counting must not delete it.
  void addReference() override {}
  void releaseReference() override {}
  void textureLoadStarted(const OdString&, OdRxObject*) override { ++events; }
  void textureLoaded(const OdString&, OdRxObject*) override { ++events; }
  void textureLoadFailed(const OdString&, OdRxObject*) override { ++events; }
  int events = 0;
};

class MaterialTextureLoad : public ::testing::Test {
protected:
  MaterialTextureLoad() {
    odrxSetStaticModuleTable(kModules);
    odgiAcquireModule();
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::string id = std::to_string(::getpid());
    m_folder = std::filesystem::temp_directory_path() / ("lumdex-texture-" + id);
    std::filesystem::create_directories(m_folder);
  }
  // Runs before the members are destroyed, so the modules go while the runtime and the file
  // services still exist.
  ~MaterialTextureLoad() override {
    odgiReleaseModule();
    odrxGetDynamicLinker()->unloadModule(ExRasterModule::kModuleName);
    std::filesystem::remove_all(m_folder);
  }

  OdString writePicture() {
    FIBITMAP* bitmap = FreeImage_Allocate(3, 2, 32);
    for (unsigned y = 0; y < 2; ++y)
      for (unsigned x = 0; x < 3; ++x) {
        const OdUInt32 w = kWords[y][x];
        // RGBQUAD is filled as blue, green, red, alpha: 0xFF102030 gives 0x30, 0x20, 0x10, 0xFF.
        RGBQUAD colour{BYTE(w), BYTE(w >> 8), BYTE(w >> 16), BYTE(w >> 24)};
        FreeImage_SetPixelColor(bitmap, x, y, &colour);
      }
    const std::filesystem::path path = m_folder / "pixels.png";
    // A failed save is recorded without leaving the function, so the bitmap is still freed.
    EXPECT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.string().c_str(), 0));
    FreeImage_Unload(bitmap);
    const std::u16string text = path.u16string();
    return OdString(text.data(), int(text.size()));
  }

  OdTestStartedRuntime m_runtime;
  OdStaticRxObject<FileServices> m_files;
  // Points at m_files, so it must be declared after it; destruction in reverse order then ends the
  // scope first.
  OdTestServicesScope m_installed{&m_files};
  std::filesystem::path m_folder;
};

TEST_F(MaterialTextureLoad, TwoEntriesShareOnePictureReadOnce) {
  const OdString file = writePicture();
  OdRxClass* dataClass = OdGiDefaultMaterialTextureDataImpl::classDescriptor();
  const OdGiMaterialTextureManagerPtr manager = OdGiMaterialTextureManager::createObject();
  const OdGiMaterialTextureEntryPtr first = OdGiMaterialTextureEntry::createObject();
  const OdGiMaterialTextureEntryPtr second = OdGiMaterialTextureEntry::createObject();
  ASSERT_TRUE(first->loadFromFile(OdGiTextureDeviceInfo(), dataClass, nullptr, file, manager));

  OdArray<OdUInt32> pixels;
  OdUInt32 width = 0, height = 0;
  first->textureData()->textureData(pixels, width, height);
  // The sizes are asserted first because the loop indexes by them: (2, 1) reads pixels[5],
  // 0xFE010203.
  ASSERT_EQ(width, 3u);
  ASSERT_EQ(height, 2u);
  for (OdUInt32 y = 0; y < 2; ++y)
    for (OdUInt32 x = 0; x < 3; ++x)
      EXPECT_EQ(pixels[x + y * 3], kWords[y][x]) << std::hex << x << "," << y;

  // Attached only after the first load, whose own notifications would otherwise be counted.
  CountingLoadPE pe;
  OdGiMaterialTextureEntry::classDescriptor()->attachExtension(
      OdGiMaterialTextureLoadPE::classDescriptor(), &pe);
  // The result is kept and checked after the detach, so that the class does not keep a pointer to
  // the local pe.
  const bool loaded =
      second->loadFromFile(OdGiTextureDeviceInfo(), dataClass, nullptr, file, manager);
  OdGiMaterialTextureEntry::classDescriptor()->detachExtension(
      OdGiMaterialTextureLoadPE::classDescriptor());
  EXPECT_TRUE(loaded);
  // Compares addresses: an equal copy of the pixels would not pass.
  EXPECT_EQ(second->textureData().get(), first->textureData().get());
  EXPECT_EQ(pe.events, 0);
}

} // namespace
