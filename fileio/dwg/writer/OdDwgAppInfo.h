#pragma once
// OdDwgAppInfo: the record of the "AcDb:AppInfo" section of DWG files of 2004 and later, which
// names the application that wrote the file, built afresh for every save.

#include "runtime/text/OdString.h"

class OdDwgFileWriter;

struct OdDwgAppInfo {
  // The engine version the record gives, lowest byte first: 3.8.1.0.
  static constexpr OdUInt32 kEngineVersion = 0x00010803;

  OdInt32 m_classVersion = 0;
  OdString m_name;
  OdInt32 m_secondNumber = 0;
  OdString m_version;
  OdString m_productInformation;

  // "AppInfoDataList", class version 2, second number 3, version "3.8.1.0" and the product
  // information of the engine.
  void init();
  // The 2004 form: name, class version, "4001", product information, version.
  void write2004(OdDwgFileWriter& writer) const;
  // The form of 2007 and later: class version, name, second number, 16 zero bytes, version, 16
  // zero bytes, an empty comment, 16 zero bytes, product information.
  void write2007(OdDwgFileWriter& writer) const;
};
