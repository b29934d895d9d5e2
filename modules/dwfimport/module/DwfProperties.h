#pragma once
// The settings and results of one DWF import, seen as a dictionary of twelve named properties
// listed in the order DwfPath, Password, PaperWidth, PaperHeight, Database, Background,
// PreserveColorIndices, LayoutNumber, ImportW3d, Stream, UseStableImageNames, ProcessGradients.
// Values cross as OdRxVariant objects, except Database (an OdDbDatabase) and Stream (an
// OdStreamBuf), which cross as the objects themselves; a null object clears them.

#include "runtime/objects/OdRxDispatchImpl.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdStreamBuf;

namespace TD_DWF_IMPORT {

class DwfProperties : public OdRxDispatchImpl<OdRxDictionary> {
public:
  DwfProperties();
  ~DwfProperties() override;
  DwfProperties(const DwfProperties&) = delete;
  DwfProperties& operator=(const DwfProperties&) = delete;

  // The map shared by every DwfProperties object, made on first use.
  OdRxDictionaryPtr propertyMap() const override;
  void fillPropertyMap(OdRxDictionary* map) const override;

  const OdString& dwfPath() const { return m_dwfPath; }
  void setDwfPath(const OdString& value) { m_dwfPath = value; }
  const OdString& password() const { return m_password; }
  void setPassword(const OdString& value) { m_password = value; }
  double paperWidth() const { return m_paperWidth; }
  void setPaperWidth(double value) { m_paperWidth = value; }
  double paperHeight() const { return m_paperHeight; }
  void setPaperHeight(double value) { m_paperHeight = value; }
  OdDbDatabase* database() const { return m_database.get(); }
  void setDatabase(OdDbDatabase* value);
  // The background colour: red in the low byte, green in the next, blue in the third.
  OdInt32 background() const { return m_background; }
  void setBackground(OdInt32 value) { m_background = value; }
  bool preserveColorIndices() const { return m_preserveColorIndices; }
  void setPreserveColorIndices(bool value) { m_preserveColorIndices = value; }
  // -1 imports every sheet; n only the sheet numbered n (from 0).
  OdInt32 layoutNumber() const { return m_layoutNumber; }
  void setLayoutNumber(OdInt32 value) { m_layoutNumber = value; }
  bool importW3d() const { return m_importW3d; }
  void setImportW3d(bool value) { m_importW3d = value; }
  OdStreamBuf* stream() const { return m_stream.get(); }
  void setStream(OdStreamBuf* value);
  bool useStableImageNames() const { return m_useStableImageNames; }
  void setUseStableImageNames(bool value) { m_useStableImageNames = value; }
  bool processGradients() const { return m_processGradients; }
  void setProcessGradients(bool value) { m_processGradients = value; }

private:
  OdString m_password;
  OdString m_dwfPath;
  double m_paperWidth = 297.0;
  double m_paperHeight = 210.0;
  OdSmartPtr<OdDbDatabase> m_database;
  OdInt32 m_background = -1;
  bool m_preserveColorIndices = true;
  OdInt32 m_layoutNumber = -1;
  bool m_importW3d = true;
  OdSmartPtr<OdStreamBuf> m_stream;
  bool m_useStableImageNames = true;
  bool m_processGradients = true;
};

using DwfPropertiesPtr = OdSmartPtr<DwfProperties>;

} // namespace TD_DWF_IMPORT
