#pragma once
// OdDwgR24FileLoader: reads DWG 2010 and 2013 files (version codes 28 to 31). The container is
// that of DWG 2004; the classes and the header variables are read with the 2007 filer (UTF-16
// strings in a part of their own), the objects with the 2010 filer (a short type code, the
// handle area's size in the record head) and the counted texts of the sections are UTF-16.

#include "fileio/dwg/r18/OdDwgR18FileLoader.h"

class OdDwgR24FileLoader : public OdDwgR18FileLoader {
  OD_RX_DECLARE_CLASS(OdDwgR24FileLoader);

public:
  OdDwgR24FileLoader();
  ~OdDwgR24FileLoader() override;

  // A 16-bit count of UTF-16 units, the last of which (the terminator) is dropped.
  void readString16(OdString& result) override;
  // A 32-bit byte count, then that many bytes (rounded down to even) of UTF-16 units.
  void readString32(OdString& result) override;

  // Two 64-bit values, a time stamp, then a count byte of 64-bit pairs; nothing is kept.
  void loadObjFreeSpace() override;
  // A 32-bit value, a text, a 32-bit value, then three times 16 bytes and a text; nothing kept.
  void loadAppInfo() override;
  // 32 bytes, a 32-bit value, a text, a count, then per entry 16 bytes and a text; nothing kept.
  void loadAppInfoHistory() override;
  // Four 32-bit values; nothing is kept.
  void loadRevHistory() override;

protected:
  OdSmartPtr<OdDwgFileSplitStream> createObjectStream() override;
  OdSmartPtr<OdDwgFileStream> createSectionStream() override;
};

using OdDwgR24FileLoaderPtr = OdSmartPtr<OdDwgR24FileLoader>;
