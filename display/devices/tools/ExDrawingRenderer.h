#pragma once
// The rendering of lumdex-render, shared by the tool, its tests and its benchmark: the engine is
// started with a module table that holds "WinGDI.txv" and "WinDirectX.txv"; a drawing's model
// space is drawn by the bitmap device of one of them (GDI by default) through one view fitted to
// its extents, on black with the standard palette.

#include "geometry/values/OdGeVector3d.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class OdAuditInfo;
class OdDbDatabase;
class OdGeMatrix3d;
class OdGiRasterImage;
class OdGsBaseVectorizeDevice;
class OdGsDevice;
class OdGsModel;
class OdGsView;
struct OdRxStaticModuleEntry;

// How a drawing is drawn: the device module, the view direction and the render mode.
struct ExRenderSettings {
  OdString deviceModule = u"WinGDI.txv";
  // Look along -direction with the world z axis up (y when looking along z); the top view when
  // unset.
  bool hasDirection = false;
  OdGeVector3d direction;
  // 0 to 6; below 0 each view keeps its viewport's mode.
  OdInt32 renderMode = -1;
  // The host's warnings (of the read and of the drawing) as "warning: " lines on standard error.
  bool printWarnings = false;
  // The drawing read and regenerated on the threads of the "ThreadPool" module (the host's
  // "MtMode" and the device's "EnableMultithread"); everything on the calling thread when false.
  bool multithreaded = true;
};

// A bottom-up 24-bit picture: rows of blue, green, red, each padded to 4 bytes.
struct ExRenderedImage {
  OdUInt32 width = 0;
  OdUInt32 height = 0;
  OdUInt32 scanLineSize = 0;
  std::vector<OdUInt8> bits;

  // The pixel (y down) as 0x00RRGGBB.
  OdUInt32 pixel(OdUInt32 x, OdUInt32 y) const;
};

// Starts the engine (the file readers and "WinGDI.txv") for its life; one at a time.
class ExRenderEngineScope {
public:
  ExRenderEngineScope();
  ~ExRenderEngineScope();
  ExRenderEngineScope(const ExRenderEngineScope&) = delete;
  ExRenderEngineScope& operator=(const ExRenderEngineScope&) = delete;

  // "WinGDI.txv", "WinDirectX.txv", the raster, modeler and dynamic-block modules and the end
  // mark.
  static const OdRxStaticModuleEntry* moduleTable();

private:
  const OdRxStaticModuleEntry* m_previousTable;
};

// The bitmap device of the module ("WinGDI.txv" by default), black, with the palette for a
// black background (entry 0 the background); OdError when the module or its bitmap device is
// missing.
OdSmartPtr<OdGsBaseVectorizeDevice>
exCreateRenderDevice(const OdString& moduleName = OdString(u"WinGDI.txv"));
// The 24-bit picture of a bitmap device (its "RasterImage" property) after an update; OdError for
// a device without one.
ExRenderedImage exReadRenderedImage(OdGsDevice* device);

// A drawing opened and set up for rendering; OdError for a drawing that cannot be read. Without
// a layout name model space is drawn; with one, that layout through its layout helper (a paper
// layout's sheet fitted to the picture, its viewports placed on it); OdError eKeyNotFound
// (26) for a name no layout has. With `modelCache` the helper keeps the drawing's geometry in a
// graphics model (context flag 0x2), and later renders play its recordings. With `recover` the
// drawing is read in recover mode, its findings to that audit information.
class ExDrawingRenderer {
public:
  ExDrawingRenderer(const OdString& path, OdUInt32 width, OdUInt32 height,
                    const OdString& layoutName = OdString(), bool modelCache = false,
                    OdAuditInfo* recover = nullptr,
                    const ExRenderSettings& settings = ExRenderSettings());
  ~ExDrawingRenderer();
  ExDrawingRenderer(const ExDrawingRenderer&) = delete;
  ExDrawingRenderer& operator=(const ExDrawingRenderer&) = delete;

  // Updates the device and reads its picture.
  ExRenderedImage render();
  // Updates the device and answers its picture in the device's own memory, valid until the next
  // update or the renderer's end.
  const OdGiRasterImage& update();
  // The graphics model the drawing is cached in; null without the cache.
  OdGsModel* gsModel() const;
  // The drawing rendered.
  OdDbDatabase* database() const;
  // The matrix from world to device pixels of the active view.
  void worldToDeviceMatrix(OdGeMatrix3d& matrix) const;
  // The view drawn (the active one), for drawables a host adds to it.
  OdGsView* activeView() const;
  // Fits the views to what they draw again, measured in the views as they are, as a zoom to
  // extents does (construction measures in a top view at the origin); with the graphics cache
  // from the extents it keeps for a view that was drawn.
  void fitToExtents();

private:
  void fitViews(bool asDrawn);
  void setRenderMode(OdInt32 mode);

  ExRenderSettings m_settings;

  struct Parts;
  std::unique_ptr<Parts> m_parts;
};

// The R13-2013 DWG files (versions AC1012 to AC1027) of a corpus folder, as its "dwg-check.tsv"
// lists them (paths relative to the folder).
std::vector<std::string> exCorpusDwgFiles(const std::string& corpusFolder);

// A picture read back from a PNG file as 24 bits; OdError eCantOpenFile when it cannot be read.
ExRenderedImage exReadPngImage(const std::string& pngPath);

// Renders the drawing and writes it as a 24-bit PNG (nothing is written on failure); OdError
// with eFileWriteError when the file cannot be written.
void exRenderDrawingToPng(const OdString& path, const std::string& pngPath, OdUInt32 width,
                          OdUInt32 height, const OdString& layoutName = OdString(),
                          bool modelCache = false, OdAuditInfo* recover = nullptr,
                          const ExRenderSettings& settings = ExRenderSettings());
// Writes a 24-bit picture of a device (ExDrawingRenderer::update) as a PNG file, as
// exRenderDrawingToPng does.
void exWriteRasterPng(const OdGiRasterImage& raster, const std::string& pngPath);
