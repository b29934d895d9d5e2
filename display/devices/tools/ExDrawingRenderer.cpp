#include "display/devices/tools/ExDrawingRenderer.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObject.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/solids/OdModelerGeometry.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/objects/OdDbBlockRepresentationData.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/bridge/module/OdGsBridgeModule.h"
#include "display/devices/directx/WinDirectXModule.h"
#include "display/devices/gdi/WinGDIModule.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/OdRasterProcessingServices.h"
#include "graphics/vectorise/render/OdRxRasterServices.h"
#include "platform/win32/module/WinModulePath.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/system/ExProgramModules.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/text/OdUtf8Text.h"
#include "runtime/values/OdPalette.h"
#include "runtime/values/OdRxVariant.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The renderer's modules, then those of every program.
constexpr auto kModules = exProgramModuleTable(
    OdRxStaticModuleEntry{WinGDIModule::kModuleName, &WinGDIModule::createModule},
    OdRxStaticModuleEntry{WinDirectXModule::kModuleName, &WinDirectXModule::createModule},
    OdRxStaticModuleEntry{u"RxRasterServices", &odrxCreateRasterServicesModule},
    OdRxStaticModuleEntry{u"ModelerGeometry", &odrxCreateModelerGeometryModule},
    OdRxStaticModuleEntry{u"RasterProcessor", &odrxCreateRasterProcessorModule},
    OdRxStaticModuleEntry{u"TD_DynBlocks", &odrxCreateDynBlocksModule});

// The host services without the progress lines on the standard output, its warnings on standard
// error when asked; fonts found nowhere else come from the program's font folder (its txt.shx and
// hztxt.shx).
class QuietHost : public ExHostAppServices {
public:
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }

  using ExHostAppServices::warning;
  void warning(const char* group, const OdString& text) override {
    if (printWarnings)
      std::fprintf(stderr, "warning: %s\n", odrxUtf8FromString(text).c_str());
    else
      ExHostAppServices::warning(group, text);
  }
  bool printWarnings = false;

  OdString findFile(const OdString& fileName, OdRxObject* database, OdInt32 hint) override {
    const OdString found = ExHostAppServices::findFile(fileName, database, hint);
    if (!found.isEmpty() || (hint != kFontFile && hint != kCompiledShapeFile))
      return found;
    OdString name = fileName;
    name.replaceChar(u'\\', u'/');
    name = name.midPart(name.findLastChar(u'/') + 1);
    if (name.isEmpty())
      return found;
    if (name.findLastChar(u'.') < 0)
      name += u".shx";
    const OdString candidate =
        OdString(lumdex::programDataFolder(u"Fonts").c_str()) + OdString(u"/") + name;
    OdRxSystemServices* services = odrxSystemServices();
    return services && services->accessFile(candidate, OdFile::kRead) ? candidate : found;
  }
};

OdStaticRxObject<ExSystemServices>& systemServices() {
  static OdStaticRxObject<ExSystemServices> services;
  return services;
}

constexpr double kFitMargin = 1.02;

// The direction a view looks along (-direction, the world z axis up, y when looking along z) and
// its up vector.
void viewAxes(const ExRenderSettings& settings, OdGeVector3d& eye, OdGeVector3d& up) {
  if (!settings.hasDirection) {
    eye = OdGeVector3d::kZAxis;
    up = OdGeVector3d::kYAxis;
    return;
  }
  eye = settings.direction.isZeroLength() ? OdGeVector3d::kZAxis : settings.direction.normal();
  up = eye.isParallelTo(OdGeVector3d::kZAxis) ? OdGeVector3d::kYAxis
                                              : OdGeVector3d::kZAxis.orthoProject(eye).normal();
}

// Makes the view ready to be fitted to what it draws: without clipping, lineweights not displayed
// (every line is one pixel wide). The extents are measured in a parallel view of one unit at the
// origin looking along the settings' direction (a top view with y up without one); with `asDrawn`
// a top view that already looks down the z axis with y up is measured as it is, as a zoom to
// extents does (its graphics cache may still serve it; unbounded lines reach as far as it shows).
// Whether the view was set to the one unit at the origin.
bool prepareFit(OdGsView& view, bool asDrawn, const ExRenderSettings& settings) {
  view.setLineweightToDcScale(0.0);
  view.setEnableFrontClip(false);
  view.setEnableBackClip(false);
  OdGeVector3d eye;
  OdGeVector3d up;
  viewAxes(settings, eye, up);
  const OdGeVector3d direction = view.position() - view.target();
  if (asDrawn && !settings.hasDirection && !view.isPerspective() &&
      direction.isCodirectionalTo(OdGeVector3d::kZAxis) && view.upVector().isCodirectionalTo(up))
    return false;
  view.setView(OdGePoint3d::kOrigin + eye, OdGePoint3d::kOrigin, up, 1.0, 1.0);
  return true;
}

// Fits a view prepared by prepareFit to what it draws, measured in the view as it is (its eye
// coordinates, along its axes, are measured from its target), with the margin.
void fitMeasured(OdGsView& view, const ExRenderSettings& settings) {
  OdGsDeviceRect rect;
  view.getViewport(rect);
  const double pixelsWide = std::max(std::abs(double(rect.x1) - double(rect.x0)), 1.0);
  const double pixelsHigh = std::max(std::abs(double(rect.y1) - double(rect.y0)), 1.0);
  OdGeBoundBlock3d box;
  auto& vectorizeView = dynamic_cast<OdGsBaseVectorizeView&>(view);
  if (!vectorizeView.eyeExtents(box))
    return;
  OdGeVector3d eye;
  OdGeVector3d up;
  viewAxes(settings, eye, up);
  // A top view's eye coordinates are the world's less its target.
  const OdGeVector3d offset =
      settings.hasDirection ? OdGeVector3d() : OdGeVector3d(view.target().x, view.target().y, 0.0);
  const OdGePoint3d low = box.minPoint() + offset;
  const OdGePoint3d high = box.maxPoint() + offset;
  const double aspect = pixelsWide / pixelsHigh;
  double fieldWidth = std::max(high.x - low.x, 1e-10) * kFitMargin;
  double fieldHeight = std::max(high.y - low.y, 1e-10) * kFitMargin;
  if (fieldWidth / fieldHeight > aspect)
    fieldHeight = fieldWidth / aspect;
  else
    fieldWidth = fieldHeight * aspect;
  if (settings.hasDirection) {
    const OdGeVector3d xAxis = up.crossProduct(eye);
    const OdGePoint3d target = OdGePoint3d::kOrigin + xAxis * ((low.x + high.x) / 2.0) +
                               up * ((low.y + high.y) / 2.0) + eye * ((low.z + high.z) / 2.0);
    const double depth = std::max(high.z - low.z, 1.0);
    view.setView(target + eye * depth, target, up, fieldWidth, fieldHeight);
    return;
  }
  const OdGePoint3d target((low.x + high.x) / 2.0, (low.y + high.y) / 2.0, 0.0);
  view.setView(target + OdGeVector3d(0.0, 0.0, 1.0), target, up, fieldWidth, fieldHeight);
}

} // namespace

OdUInt32 ExRenderedImage::pixel(OdUInt32 x, OdUInt32 y) const {
  const OdUInt8* p = bits.data() + std::size_t(height - 1 - y) * scanLineSize + std::size_t(x) * 3;
  return (OdUInt32(p[2]) << 16) | (OdUInt32(p[1]) << 8) | p[0];
}

// --- Engine -------------------------------------------------------------------------------------

ExRenderEngineScope::ExRenderEngineScope() : m_previousTable(odrxStaticModuleTable()) {
  odrxSetStaticModuleTable(kModules.data());
  try {
    oddbStartGraphicsEngine(&systemServices());
  } catch (...) {
    odrxSetStaticModuleTable(m_previousTable);
    throw;
  }
}

ExRenderEngineScope::~ExRenderEngineScope() {
  oddbStopGraphicsEngine();
  odrxSetStaticModuleTable(m_previousTable);
}

const OdRxStaticModuleEntry* ExRenderEngineScope::moduleTable() {
  return kModules.data();
}

// --- Devices and pictures -----------------------------------------------------------------------

OdGsBaseVectorizeDevicePtr exCreateRenderDevice(const OdString& moduleName) {
  const OdGsModulePtr module = odrxGetDynamicLinker()->loadModule(moduleName);
  if (module.isNull())
    throw OdError(eNotInitializedYet);
  const OdGsBaseVectorizeDevicePtr device =
      OdGsBaseVectorizeDevice::cast(module->createBitmapDevice().get());
  if (device.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdUInt32* standard = odcmPaletteForBackground(0);
  OdUInt32 palette[256];
  std::copy(standard, standard + 256, palette);
  palette[0] = 0;
  device->setLogicalPalette(palette, 256);
  device->setBackgroundColor(0);
  return device;
}

namespace {

// The 24-bit raster image of a bitmap device; OdError for a device without one.
const OdGiRasterImage& renderedRaster(OdGsDevice* device) {
  const OdRxObjectPtr property = device->properties()->getByKey(u"RasterImage");
  const OdGiRasterImage* raster = OdGiRasterImage::cast(property.get()).get();
  if (!raster)
    throw OdError(eNotThatKindOfClass);
  if (raster->colorDepth() != 24)
    throw OdError(eNotImplementedYet);
  // The property answers the device itself, which outlives the smart pointer.
  return *raster;
}

} // namespace

ExRenderedImage exReadRenderedImage(OdGsDevice* device) {
  const OdGiRasterImage& raster = renderedRaster(device);
  ExRenderedImage image;
  image.width = raster.pixelWidth();
  image.height = raster.pixelHeight();
  image.scanLineSize = raster.scanLineSize();
  const std::size_t size = std::size_t(image.scanLineSize) * image.height;
  if (const OdUInt8* bits = size ? raster.scanLinesData() : nullptr) {
    image.bits.assign(bits, bits + size); // one copy, nothing cleared first
  } else {
    image.bits.resize(size);
    if (image.height)
      raster.scanLines(image.bits.data(), 0, image.height);
  }
  return image;
}

// --- Renderer -----------------------------------------------------------------------------------

struct ExDrawingRenderer::Parts {
  OdStaticRxObject<QuietHost> host;
  OdDbDatabasePtr database;
  OdSmartPtr<OdGiContextForDbDatabase> context;
  OdGsBaseVectorizeDevicePtr device;
  OdGsLayoutHelperPtr helper;
  bool paper = false; // a paper layout: its overall view is fitted

  ~Parts() {
    // Helper and device go before the drawing they draw.
    helper.release();
    device.release();
    context.release();
    database.release();
  }
};

ExDrawingRenderer::ExDrawingRenderer(const OdString& path, OdUInt32 width, OdUInt32 height,
                                     const OdString& layoutName, bool modelCache,
                                     OdAuditInfo* recover, const ExRenderSettings& settings)
    : m_settings(settings), m_parts(std::make_unique<Parts>()) {
  if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF)
    throw OdError(eInvalidInput);
  if (settings.renderMode > OdGsView::kGouraudShadedWithWireframe)
    throw OdError(eInvalidInput);
  Parts& parts = *m_parts;
  parts.host.printWarnings = settings.printWarnings;
  parts.host.setMtMode(settings.multithreaded ? kExMtModeProgram : 0);
  if (recover) {
    const OdSmartPtr<OdRdFileBuf> file = OdRdFileBuf::createObject();
    file->open(path, OdFile::kDenyNo, OdFile::kRead, OdFile::kOpenExisting);
    parts.database = parts.host.recoverDrawingStream(file.get(), recover);
  } else {
    parts.database = parts.host.readDrawing(path);
  }
  parts.device = exCreateRenderDevice(settings.deviceModule);
  OdVariant multithread;
  multithread.setBool((parts.host.getMtMode() & kExMtModeRegen) != 0);
  parts.device->properties()->putByKey(u"EnableMultithread",
                                       OdRxVariant::createValue(multithread).get());
  parts.context = OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  parts.context->setDatabase(parts.database.get());
  parts.context->enableGsModel(modelCache);
  if (!layoutName.isEmpty()) {
    const OdDbObjectId layoutId = parts.database->findLayoutNamed(layoutName);
    if (layoutId.isNull())
      throw OdError(eKeyNotFound);
    parts.helper =
        oddbBuildLayoutHelperForLayout(layoutId, parts.device.get(), parts.context.get());
    const OdGsPaperLayoutHelperPtr paper = OdGsPaperLayoutHelper::cast(parts.helper.get());
    if (!paper.isNull()) {
      // The sheet fills the picture; the helper places the viewports on it.
      parts.helper->onSize(OdGsDeviceRect{0, OdInt32(height), OdInt32(width), 0});
      parts.paper = true;
      if (settings.renderMode >= 0)
        setRenderMode(settings.renderMode);
      fitViews(false);
      return;
    }
  } else {
    // Model space through its layout helper, one view per tiled viewport.
    parts.helper = oddbBuildModelLayoutHelper(parts.device.get(), parts.context.get());
  }
  // Each view placed on the output by its viewport's corners.
  parts.helper->onSize(OdGsDeviceRect{0, OdInt32(height), OdInt32(width), 0});
  if (settings.renderMode >= 0)
    setRenderMode(settings.renderMode);
  fitViews(false);
}

void ExDrawingRenderer::setRenderMode(OdInt32 mode) {
  Parts& parts = *m_parts;
  for (OdInt32 i = 0; i < parts.helper->numViews(); ++i)
    parts.helper->viewAt(i)->setMode(mode);
  if (parts.paper)
    OdGsPaperLayoutHelper::cast(parts.helper.get())->overallView()->setMode(mode);
}

void ExDrawingRenderer::fitToExtents() {
  fitViews(true);
}

void ExDrawingRenderer::fitViews(bool asDrawn) {
  Parts& parts = *m_parts;
  std::vector<OdGsViewPtr> views;
  if (parts.paper) {
    views.push_back(OdGsPaperLayoutHelper::cast(parts.helper.get())->overallView());
  } else {
    for (OdInt32 i = 0; i < parts.helper->numViews(); ++i)
      views.push_back(parts.helper->viewAt(i));
  }
  const ExRenderSettings settings = parts.paper ? ExRenderSettings() : m_settings;
  bool moved = false;
  bool depthBuffered = false;
  for (const OdGsViewPtr& view : views) {
    moved = prepareFit(*view, asDrawn, settings) || moved;
    double minDepth = 0.0;
    double maxDepth = 0.0;
    depthBuffered =
        dynamic_cast<OdGsViewImpl&>(*view).depthRange(minDepth, maxDepth) || depthBuffered;
  }
  // With the graphics cache its first pass draws in the views the extents are measured in: they
  // come from its recordings, and the render draws again only what the fit's view change reaches.
  // A device that draws through a depth buffer fixes the frame it keeps its recordings in at its
  // first pass: it is given the fitted views for that.
  if (moved && !depthBuffered && gsModel())
    parts.helper->update();
  for (const OdGsViewPtr& view : views)
    fitMeasured(*view, settings);
}

ExDrawingRenderer::~ExDrawingRenderer() = default;

ExRenderedImage ExDrawingRenderer::render() {
  update();
  return exReadRenderedImage(m_parts->helper.get());
}

const OdGiRasterImage& ExDrawingRenderer::update() {
  Parts& parts = *m_parts;
  parts.helper->invalidate();
  parts.helper->update();
  return renderedRaster(parts.helper.get());
}

OdGsModel* ExDrawingRenderer::gsModel() const {
  return m_parts->helper->gsModel();
}

OdDbDatabase* ExDrawingRenderer::database() const {
  return m_parts->database.get();
}

void ExDrawingRenderer::worldToDeviceMatrix(OdGeMatrix3d& matrix) const {
  matrix = m_parts->helper->activeView()->worldToDeviceMatrix();
}

OdGsView* ExDrawingRenderer::activeView() const {
  return m_parts->helper->activeView().get();
}

std::vector<std::string> exCorpusDwgFiles(const std::string& corpusFolder) {
  std::vector<std::string> files;
  std::ifstream list(corpusFolder + "/dwg-check.tsv");
  std::string line;
  std::getline(list, line);
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string file, release, magic;
    std::getline(fields, file, '\t');
    std::getline(fields, release, '\t');
    std::getline(fields, magic, '\t');
    if (magic.size() == 6 && magic >= "AC1012" && magic <= "AC1027")
      files.push_back(file);
  }
  return files;
}

void exRenderDrawingToPng(const OdString& path, const std::string& pngPath, OdUInt32 width,
                          OdUInt32 height, const OdString& layoutName, bool modelCache,
                          OdAuditInfo* recover, const ExRenderSettings& settings) {
  ExDrawingRenderer renderer(path, width, height, layoutName, modelCache, recover, settings);
  exWriteRasterPng(renderer.update(), pngPath);
}

void exWriteRasterPng(const OdGiRasterImage& raster, const std::string& pngPath) {
  // FreeImage keeps bottom-up rows of blue, green, red, as the device does: the PNG is written
  // from the device's own memory.
  const OdUInt8* bits = raster.scanLinesData();
  if (!bits)
    throw OdError(eNotImplementedYet);
  FIBITMAP* picture = FreeImage_ConvertFromRawBitsEx(
      FALSE, const_cast<BYTE*>(bits), FIT_BITMAP, int(raster.pixelWidth()),
      int(raster.pixelHeight()), int(raster.scanLineSize()), 24, FI_RGBA_RED_MASK,
      FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
  if (!picture)
    throw OdError(eOutOfMemory);
  const bool saved = FreeImage_Save(FIF_PNG, picture, pngPath.c_str(), 0) != 0;
  FreeImage_Unload(picture);
  if (!saved) {
    std::remove(pngPath.c_str());
    throw OdError(eFileWriteError);
  }
}

ExRenderedImage exReadPngImage(const std::string& pngPath) {
  FIBITMAP* picture = FreeImage_Load(FIF_PNG, pngPath.c_str(), 0);
  if (!picture)
    throw OdError(eCantOpenFile);
  FIBITMAP* bits = FreeImage_ConvertTo24Bits(picture);
  FreeImage_Unload(picture);
  if (!bits)
    throw OdError(eOutOfMemory);
  ExRenderedImage image;
  image.width = FreeImage_GetWidth(bits);
  image.height = FreeImage_GetHeight(bits);
  image.scanLineSize = (image.width * 3 + 3) / 4 * 4;
  image.bits.assign(std::size_t(image.scanLineSize) * image.height, 0);
  // Both bottom-up; FreeImage's order of the colours is its own.
  for (OdUInt32 y = 0; y < image.height; ++y) {
    const BYTE* row = FreeImage_GetScanLine(bits, int(y));
    for (OdUInt32 x = 0; x < image.width; ++x) {
      OdUInt8* out = &image.bits[std::size_t(y) * image.scanLineSize + x * 3];
      out[0] = row[x * 3 + FI_RGBA_BLUE];
      out[1] = row[x * 3 + FI_RGBA_GREEN];
      out[2] = row[x * 3 + FI_RGBA_RED];
    }
  }
  FreeImage_Unload(bits);
  return image;
}
