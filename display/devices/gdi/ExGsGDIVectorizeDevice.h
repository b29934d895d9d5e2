#pragma once
// The GDI vectorise device: every view draws through the device's one ExGiGDIGeometry; an update
// paints the background into an off-screen bitmap (the back buffer), lets the views draw, and
// copies the picture to the window's device context in one blit. Without double buffering it
// draws straight into the window's device context.

#include "display/devices/base/ExGsCompositeClientDevice.h"
#include "display/devices/base/ExGsWin32Device.h"
#include "display/devices/gdi/ExGiGDIGeometry.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/plot/OdGiPlotGenerator.h"

#include <memory>

class OdMutex;

// The base device joined with the GDI geometry, which the device input feeds.
class ExGsGDISimpleVectorizeDevice : public OdGsBaseVectorizeDevice, public ExGiGDIGeometry {
public:
  ExGsGDISimpleVectorizeDevice();
  ~ExGsGDISimpleVectorizeDevice() override;

  // The geometry's output rectangle, then the base's.
  void onSize(const OdGsDeviceRect& outputRect) override;
  using OdGsBaseVectorizeDevice::onSize;
  // The base's with the colour's top byte cleared.
  bool setBackgroundColor(OdUInt32 color) override;
  // The base's with every flags byte cleared; the geometry takes the device's palette.
  void setLogicalPalette(const OdUInt32* colors, OdInt32 count) override;

  // Where the views join their conveyors.
  OdGiConveyorConnector& deviceInput() { return m_deviceInput; }
  ExGiGDIGeometry& geometry() { return *this; }
  // Made on first use: its output goes to the device input, wide polylines to the geometry.
  OdGiPlotGenerator& plotGenerator();

private:
  OdGiPlotGeneratorPtr m_plotGenerator;
  OdGiConveyorConnector m_deviceInput;
};

class ExGsGDIVectorizeDevice : public ExGsCompositeClientDevice<ExGsGDISimpleVectorizeDevice>,
                               public ExGsWin32Device {
public:
  OD_RX_HEAP_OPERATORS()

  // The device context that drawing goes to; forgets it when destroyed.
  class HDCStore {
  public:
    explicit HDCStore(HDC dc) : m_dc(dc) {}
    virtual ~HDCStore() = default;
    HDCStore(const HDCStore&) = delete;
    HDCStore& operator=(const HDCStore&) = delete;
    HDC dc() const { return m_dc; }

  protected:
    HDC m_dc;
  };
  // A store that deletes its device context when destroyed.
  class HDCAutoDestroyStore : public HDCStore {
  public:
    using HDCStore::HDCStore;
    ~HDCAutoDestroyStore() override;
  };

  ExGsGDIVectorizeDevice();
  ~ExGsGDIVectorizeDevice() override;

  // One object of two counted bases: the device answers for both, and its counting wrapper
  // (OdRxObjectImpl) counts for both.
  void addReference() override = 0;
  void releaseReference() override = 0;
  OdInt32 getReferenceCount() const override = 0;
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;
  OdRxClass* getRxClass() const override;

  // The property dictionary (this device's ExGsWin32Device part).
  OdSmartPtr<OdRxDictionary> properties() override;
  OdRxDictionaryPtr propertyMap() const override;
  // After the common and window properties: "ClearScreen", "EnableSoftwareHLR", "UseTextOut".
  void fillPropertyMap(OdRxDictionary* map) const override;

  void update(OdGsDeviceRect* updatedRect = nullptr) override;
  void updateScreen() override;
  void onSize(const OdGsDeviceRect& outputRect) override;
  using ExGsGDISimpleVectorizeDevice::onSize;
  bool supportPartialUpdate() const override { return true; }

  // The device's part of context creation: palette mode and palette, back buffer.
  void createContext() override;
  // Forgets the store and the back buffer; the next update builds them again.
  void dropContext() override;

  // Background colour, device context attached, selection and dragging copied, the invalid
  // rectangles clipped and, with "ClearScreen" on an invalid device, the background rectangle.
  void paintBackground();
  // Copies the back buffer to the window unless the regeneration was aborted.
  void present();

  bool clearScreen() const { return m_clearScreen; }
  void setClearScreen(bool on) { m_clearScreen = on; }
  bool softwareHLR() const { return m_softwareHLR; }
  void setSoftwareHLR(bool on) { m_softwareHLR = on; }
  bool useTextOut() const { return m_useTextOut; }
  void setUseTextOut(bool on) { m_useTextOut = on; }
  bool contextCreated() const { return m_contextCreated; }
  bool multithread() const { return m_multithread; }
  HBITMAP backBuffer() const { return m_backBuffer; }
  HDC drawingDC() const { return m_store ? m_store->dc() : nullptr; }
  // The lock of the views in multithread mode, made on first use.
  OdMutex& deviceLock();

protected:
  // The device context drawing goes to: a memory context with the back buffer when double
  // buffering (and not plotting) on screen, else the window's.
  HDC createBackBuffer();
  HBITMAP makeBackBufferBitmap();

  std::unique_ptr<HDCStore> m_store;
  HBITMAP m_backBuffer = nullptr;
  bool m_clearScreen = true;
  // The window device context is the device's own off-screen bitmap: drawing goes straight into
  // it, without a back buffer to blit over.
  bool m_offScreen = false;
  bool m_softwareHLR = false;
  bool m_useTextOut = false;
  bool m_contextCreated = false;
  std::unique_ptr<OdMutex> m_lock;
  bool m_multithread = false;
  // A clip of the invalid rectangles was pushed by paintBackground.
  bool m_backgroundClip = false;

private:
  // Drops the store before the back buffer: a bitmap selected into a device context cannot be
  // deleted.
  void destroyBackBuffer();
  bool userContextPlots() const;
};
