#pragma once
// The module "RxRasterServices": reads picture files and streams into memory images and writes
// images back, through FreeImage (Photoshop pictures through the program's own decoder, which
// damaged files cannot fault). Images come back as OdExGiRasterImage: scan line 0 is the
// bottom row, rows are aligned to 4 bytes and palettes hold entries blue, green, red, reserved.

#include "graphics/vectorise/render/OdRxRasterServices.h"
#include "runtime/containers/OdArray.h"

class OdExGiRasterImage : public OdGiRasterImage {
public:
  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return m_depth; }
  // By palette and depth: BGRA for a palette or 32 bits, BGR for 24, 5-5-5 for 16, else none.
  OdGiPixelFormat pixelFormat() const override;
  OdUInt32 scanLinesAlignment() const override { return 4; }
  // The resolutions and units (3: pixels per metre; 0: none).
  OdInt32 defaultResolution(double& xPerUnit, double& yPerUnit) const override;
  OdUInt32 numColors() const override { return m_palette.length() / 4; }
  // Entry `index` with red in bits 0-7; OdError_InvalidIndex beyond the palette.
  OdUInt32 color(OdUInt32 index) const override;
  OdUInt32 paletteDataSize() const override { return m_palette.length(); }
  void paletteData(OdUInt8* buffer) const override;
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override;
  const OdUInt8* scanLinesData() const override;
  // A copy sharing the pixel and palette arrays until either side changes them.
  OdRxObjectPtr cloneObject() const override;

  OdUInt32 m_width = 0;
  OdUInt32 m_height = 0;
  OdUInt16 m_depth = 0;
  double m_xResolution = 0.0;
  double m_yResolution = 0.0;
  OdInt32 m_units = 0;
  OdArray<OdUInt8> m_pixels;
  OdArray<OdUInt8> m_palette;
};

class ExRasterModule : public OdRxRasterServices {
public:
  static const OdChar* const kModuleName;
  // Type codes, four characters lowest byte first.
  static constexpr OdUInt32 kUnknown = 0xFFFFFFFF;
  static constexpr OdUInt32 kJPEG = 0x4745504A;
  static constexpr OdUInt32 kTGA = 0x20414754;
  static constexpr OdUInt32 kTIFF = 0x46464954;
  static constexpr OdUInt32 kGIF = 0x20464947;
  static constexpr OdUInt32 kICO = 0x204F4349;
  // Option keys and TIFF compression values.
  static constexpr OdUInt32 kFormatKey = 0x20544D46;       // "FMT "
  static constexpr OdUInt32 kTiffCompression = 0x504D4354; // "TCMP"
  static constexpr OdUInt32 kJpegQuality = 0x5954514A;     // "JQTY"
  static constexpr OdUInt32 kZip = 0x2050495A;             // "ZIP "
  static constexpr OdUInt32 kLzw = 0x20575A4C;             // "LZW "

  void initApp() override;
  void uninitApp() override;

  // Null when the file cannot be opened or decoded, or is not of the "FMT " type.
  OdGiRasterImagePtr loadRasterImage(const OdString& fileName,
                                     const OdUInt32* options = nullptr) override;
  // From the stream's position; null for data of another "FMT " type or that cannot be decoded.
  OdGiRasterImagePtr loadRasterImage(OdStreamBuf* stream,
                                     const OdUInt32* options = nullptr) override;
  // Through FreeImage in the type's format; false for an unknown type, no image or no stream.
  bool saveRasterImage(const OdGiRasterImage* image, OdUInt32 type, OdStreamBuf* stream,
                       const OdUInt32* options = nullptr) override;
  // To a file; false when it cannot be created or written.
  bool saveRasterImage(const OdGiRasterImage* image, const OdString& fileName, OdUInt32 type,
                       const OdUInt32* options = nullptr) override;
  // To a file whose type comes from its name: ".bmp" in any case, else FreeImage's format of
  // the name; false for an unknown type.
  bool saveRasterImage(const OdGiRasterImage* image, const OdString& fileName,
                       const OdUInt32* options) override;
  // The picture of `source` (of the "FMT " type in `sourceOptions`, when given) written to
  // `destination` in `type` with the save options of `destinationOptions`; the destination is
  // rewound after a successful save.
  bool convertRasterImage(OdStreamBuf* source, OdStreamBuf* destination, OdUInt32 type,
                          const OdUInt32* sourceOptions = nullptr,
                          const OdUInt32* destinationOptions = nullptr) override;
  // The type of the data at the stream's position (which is kept), or of a file's contents;
  // kUnknown when unknown or unreadable.
  OdUInt32 getImageFormat(OdStreamBuf* stream) const override;
  OdUInt32 getImageFormat(const OdString& fileName) const override;
  bool isRasterImageTypeSupported(OdUInt32 type) const override;
  // "BMP ", then the codes of the enabled formats 1 to 34.
  OdArray<OdUInt32> getRasterImageTypes() const override;
  // ".jpg" and "JPEG - JFIF Compliant (*.jpg;*.jif;*.jpeg;*.jpe)" for "JPEG"; empty for types
  // that cannot be written.
  OdString mapTypeToExtension(OdUInt32 type, OdString* filter) const override;
  // The type of an extension ("jpg") or file name ("A.JPG"); kUnknown when unknown.
  OdUInt32 mapExtensionToType(const OdString& extension) const override;

  // The code of a FreeImage format number (kUnknown outside 0 to 34), and the format of the six
  // codes that can be written ("BMP ", "JPEG", "PNG ", "TGA ", "TIFF", "GIF "; else -1).
  static OdUInt32 formatToType(int format);
  static int typeToFormat(OdUInt32 type);

  // The entry of the static module tables.
  static OdRxModule* createModule(const OdString& moduleName);
};
