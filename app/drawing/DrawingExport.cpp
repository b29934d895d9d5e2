#include "app/drawing/DrawingExport.h"

#include "app/documents/PictureView.h"
#include "app/drawing/DwgViewer.h"
#include "app/drawing/PrintPage.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/module/OdGsModule.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/values/OdPalette.h"

#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/mfc/AfxPrint.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace lumdex::app {

namespace {

// The margin a zoom to extents leaves, as the drawing view's.
constexpr double kExtentsMargin = 1.02;
constexpr OdChar kPdfDevice[] = u"DWG To PDF.pc3";

// The bitmap device of the module, else of "WinGDI.txv"; OdError when neither gives one.
OdGsDevicePtr createBitmapDevice(const OdString& moduleName) {
  for (const OdString& name : {moduleName, OdString(u"WinGDI.txv")}) {
    const OdSmartPtr<OdGsModule> module =
        OdGsModule::cast(odrxGetDynamicLinker()->loadModule(name, true).get());
    if (OdGsDevicePtr device = module.isNull() ? OdGsDevicePtr() : module->createBitmapDevice();
        !device.isNull())
      return device;
  }
  throw OdError(eNotInitializedYet);
}

// Each view of model space, or the sheet's overall view, fitted to what it shows.
void zoomToExtents(OdGsLayoutHelper& helper) {
  if (const OdGsPaperLayoutHelperPtr paper = OdGsPaperLayoutHelper::cast(&helper);
      !paper.isNull()) {
    oddbRestoreViewsFromDatabase(&helper);
    if (const OdSmartPtr<OdGsView> overall = paper->overallView(); !overall.isNull())
      OdAbstractViewPE::cast(overall.get())->zoomExtents(overall.get(), nullptr, kExtentsMargin);
    return;
  }
  for (OdInt32 i = 0; i < helper.numViews(); ++i)
    if (OdGsView* view = helper.viewAt(i))
      OdAbstractViewPE::cast(view)->zoomExtents(view, nullptr, kExtentsMargin);
}

// The 24-bit picture of the device as a GDI+ bitmap; null when it cannot be made.
GpBitmap* bitmapOf(const OdGiRasterImage& raster) {
  const OdUInt32 width = raster.pixelWidth();
  const OdUInt32 height = raster.pixelHeight();
  if (width == 0 || height == 0 || raster.colorDepth() != 24)
    return nullptr;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = LONG(width);
  format.bmiHeader.biHeight = LONG(height);
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 24;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) {
    if (dib)
      DeleteObject(dib);
    return nullptr;
  }
  // Both are bottom-up rows of blue, green, red padded to 4 bytes.
  const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
  const std::size_t lineSize = raster.scanLineSize();
  std::vector<OdUInt8> lines(lineSize * height);
  raster.scanLines(lines.data(), 0, height);
  for (OdUInt32 line = 0; line < height; ++line)
    std::memcpy(static_cast<OdUInt8*>(bits) + line * stride, lines.data() + line * lineSize,
                std::min(stride, lineSize));
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromHBITMAP(dib, nullptr, &bitmap) != Gdiplus::Ok)
    bitmap = nullptr;
  DeleteObject(dib);
  return bitmap;
}

// Whether the layout draws nothing: model space without entities, a sheet without entities but
// its overall viewport.
bool drawsNothing(const OdDbLayout& layout) {
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(
      layout.getBlockTableRecordId().openObjectOrNull(OdDb::kForRead).get());
  if (block.isNull())
    return true;
  const OdDbObjectId overall =
      layout.isModelLayout() ? OdDbObjectId() : layout.getFirstViewportId();
  bool overallSeen = !overall.isNull();
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbObjectId id = it->objectId();
    if (id == overall)
      continue;
    // Without a viewport list the first viewport of the sheet is its overall one.
    if (!layout.isModelLayout() && !overallSeen) {
      const OdDbObjectPtr entity = it->entity();
      if (!OdDbViewport::cast(entity.get()).isNull()) {
        overallSeen = true;
        continue;
      }
    }
    return false;
  }
  return true;
}

// The layouts to print: every one in tab order, or the active one.
std::vector<OdDbObjectId> layoutsToPrint(OdDbDatabase* database, bool all) {
  if (!all)
    return {database->getActiveLayoutId()};
  std::vector<std::pair<OdInt32, OdDbObjectId>> ordered;
  const OdDbDictionaryPtr layouts = OdDbDictionary::castChecked(
      database->getLayoutDictionaryId().openObjectOrThrow(OdDb::kForRead));
  for (OdDbDictionaryIteratorPtr it = layouts->newEntryIterator(); !it->atEnd(); it->advance())
    if (const OdDbLayoutPtr layout = OdDbLayout::cast(it->openedObject().get()); !layout.isNull())
      ordered.emplace_back(layout->getTabOrder(), it->entryId());
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<OdDbObjectId> ids;
  for (const auto& entry : ordered)
    ids.push_back(entry.second);
  return ids;
}

// The PDF plot device's canonical medium of the settings' paper, upright, and the plot rotation
// that turns it to the settings' direction.
const char16_t* PdfPaperMedium(const PdfSettings& settings, short& rotation) {
  static const char16_t* const kMedia[] = {
      u"ISO_A0_(841.00_x_1189.00_MM)", u"ISO_A1_(594.00_x_841.00_MM)",
      u"ISO_A2_(420.00_x_594.00_MM)", u"ISO_A3_(297.00_x_420.00_MM)",
      u"ISO_A4_(210.00_x_297.00_MM)"};
  // An upright medium, turned a quarter for landscape.
  rotation = settings.direction == 1 ? 0 : 1;
  return kMedia[settings.paper >= 0 && settings.paper <= 4 ? settings.paper : 3];
}

} // namespace

std::vector<OdDbObjectId> PdfLayoutsToPrint(OdDbDatabase* database, bool allLayouts,
                                            std::vector<OdString>* leftOut) {
  if (!database)
    throw OdError(eNoDatabase);
  std::vector<OdDbObjectId> printed;
  for (const OdDbObjectId& id : layoutsToPrint(database, allLayouts)) {
    const OdDbLayoutPtr layout = OdDbLayout::castChecked(id.openObjectOrThrow(OdDb::kForRead));
    if (!drawsNothing(*layout))
      printed.push_back(id);
    else if (leftOut)
      leftOut->push_back(layout->getLayoutName());
  }
  return printed;
}

bool WriteDrawingPicture(OdDbDatabase* database, const OdString& displayDevice,
                         const PictureSettings& settings, const OdString& path) {
  if (!database)
    throw OdError(eNoDatabase);
  if (settings.width <= 0 || settings.height <= 0 || settings.width > 0x7FFF ||
      settings.height > 0x7FFF)
    throw OdError(eInvalidInput);
  static const char16_t* const kMimeTypes[] = {u"image/bmp", u"image/jpeg", u"image/png",
                                               u"image/tiff"};
  CLSID encoder{};
  if (settings.type < 0 || settings.type > 3 ||
      FindImageEncoder(kMimeTypes[settings.type], &encoder) < 0)
    throw OdError(eNotImplementedYet);

  const OdGsDevicePtr device = createBitmapDevice(displayDevice);
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(database);
  context->setUseContextualColors(true);
  context->setContextFlagE(true);
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
  if (helper.isNull())
    throw OdError(eNullObjectPointer);
  // The palette for the background, its first entry the background itself.
  OdUInt32 palette[256];
  const OdUInt32* standard = odcmPaletteForBackground(settings.background);
  std::copy(standard, standard + 256, palette);
  palette[0] = settings.background;
  if (auto* vectorizer = dynamic_cast<OdGsBaseVectorizeDevice*>(helper->underlyingDevice().get())) {
    vectorizer->setLogicalPalette(palette, 256);
    vectorizer->setBackgroundColor(settings.background);
  }
  context->setBackgroundColor(settings.background);
  helper->onSize(OdGsDeviceRect{0, settings.height, settings.width, 0});
  zoomToExtents(*helper);
  helper->update();

  const OdRxDictionaryPtr properties = helper->properties();
  const OdRxObjectPtr property =
      properties.isNull() ? OdRxObjectPtr() : properties->getByKey(u"RasterImage");
  const OdGiRasterImage* raster = OdGiRasterImage::cast(property.get()).get();
  if (!raster)
    throw OdError(eNotThatKindOfClass);
  GpBitmap* bitmap = bitmapOf(*raster);
  if (!bitmap)
    throw OdError(eOutOfMemory);
  const bool saved =
      GdipSaveImageToFile(bitmap, path.wideChars(), &encoder, nullptr) == Gdiplus::Ok;
  GdipDisposeImage(bitmap);
  return saved;
}

bool WriteDrawingPdf(OdDbDatabase* database, const PdfSettings& settings, const OdString& path) {
  if (!database)
    throw OdError(eNoDatabase);
  OdDbHostAppServices* host = database->appServices();
  OdDbPlotSettingsValidator* validator = host ? host->defaultPlotSettingsValidator() : nullptr;
  if (!validator)
    throw OdError(eNotInitializedYet);
  short rotation = 0;
  const OdString medium(PdfPaperMedium(settings, rotation));
  const std::vector<OdDbObjectId> layouts = PdfLayoutsToPrint(database, settings.allLayouts);
  if (layouts.empty())
    return false;
  // Every layout on the PDF device's paper, its extents fitted and centred. Each is current while
  // it is set, so that the plotted view derived from the values is its own; a sheet never shown
  // has no viewport to derive from yet, which leaves the values set.
  double width = 0.0;
  double height = 0.0;
  for (const OdDbObjectId& id : layouts) {
    database->setCurrentLayout(id);
    const OdDbLayoutPtr layout = OdDbLayout::castChecked(id.openObjectOrThrow(OdDb::kForWrite));
    validator->setPlotDevice(layout.get(), OdString(kPdfDevice), medium);
    validator->setPlotRotation(layout.get(), rotation);
    validator->setPlotType(layout.get(), OdDbPlotSettings::kExtents);
    validator->setUseStandardScale(layout.get(), true);
    validator->setStandardScaleType(layout.get(), OdDbPlotSettings::kScaleToFit);
    validator->setPlotCentered(layout.get(), true);
    if (!IsPdfPlotDevice(layout->plotDeviceName()) ||
        layout->canonicalMediaName().compareIgnoringCase(medium) != 0 ||
        layout->plotType() != OdDbPlotSettings::kExtents)
      throw OdError(eInvalidInput);
    layout->paperSize(width, height);
  }

  HDC page = CreatePdfPage(OdString(kPdfDevice), width, height, rotation, path);
  if (!page)
    throw OdError(eInvalidInput);
  CDC dc;
  dc.Attach(page);
  dc.m_bPrinting = TRUE;
  struct Release {
    CDC& dc;
    ~Release() { DeleteDC(dc.Detach()); }
  } release{dc};
  const OdString title = path.midPart(path.findLastChar(u'/') + 1);
  const DOCINFOW document{sizeof(DOCINFOW), title.wideChars(), nullptr, nullptr, 0};
  if (StartDocW(page, &document) <= 0)
    return false;
  try {
    for (const OdDbObjectId& id : layouts) {
      database->setCurrentLayout(id);
      if (StartPage(page) <= 0) {
        AbortDoc(page);
        return false;
      }
      // The print path of a drawing view without a window, a new one for each layout.
      CDwgViewer printer;
      printer.setDatabase(database);
      printer.PrintActiveLayout(&dc, nullptr);
      if (EndPage(page) <= 0) {
        AbortDoc(page);
        return false;
      }
    }
  } catch (...) {
    AbortDoc(page);
    throw;
  }
  return EndDoc(page) > 0;
}

} // namespace lumdex::app
