#pragma once
// The fields of a page set-up (lengths on paper in millimetres; window and view origin in drawing
// units) and the filing, file dependencies and round trip for older releases that the plot
// settings share with the layout.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbDependentFileName.h"
#include "geometry/values/OdGePoint2d.h"

class OdDbPlotSettingsImpl : public OdDbObjectImpl {
public:
  static OdDbPlotSettingsImpl* getImpl(const OdDbObject* object) {
    return static_cast<OdDbPlotSettingsImpl*>(OdDbObjectImpl::getImpl(object));
  }

  OdGePoint2d m_paperImageOrigin;
  double m_stdScaleFactor = 1.0;
  OdInt16 m_stdScaleType = 16;
  OdString m_styleSheetName;
  OdInt16 m_plotType = 5;
  OdInt16 m_plotRotation = 0;
  OdInt16 m_paperUnits = 0;
  double m_customScaleDenominator = 1.0;
  double m_customScaleNumerator = 1.0;
  OdGePoint2d m_windowUpperRight;
  OdGePoint2d m_windowLowerLeft;
  OdGePoint2d m_plotOrigin;
  double m_paperHeight = 0.0;
  double m_paperWidth = 0.0;
  double m_topMargin = 0.0;
  double m_rightMargin = 0.0;
  double m_bottomMargin = 0.0;
  double m_leftMargin = 0.0;
  OdDbObjectId m_plotViewId;
  OdDbObjectId m_shadePlotId;
  OdString m_canonicalMediaName;
  OdString m_plotDeviceName{u"none_device"};
  // Chosen through the validator; kept for switching devices, never filed in files.
  OdString m_preferredMediaName;
  OdDbDependentFileName m_plotConfigDependency{u"Acad:PlotConfig"};
  OdDbDependentFileName m_plotStyleDependency{u"Acad:PlotStyle"};
  OdString m_pageSetupName;
  OdUInt16 m_plotFlags = 0x2B0;
  OdInt16 m_shadePlotMode = 0;
  OdInt16 m_shadePlotResLevel = 2;
  OdInt16 m_shadePlotCustomDpi = 300;

  // The id of the view record of the name in the database's view table; null when none.
  void setPlotViewByName(OdDbDatabase* database, const OdString& name);
  // The device name into the plot configuration dependency: only names ending in ".pc3" (any
  // letter case) are registered, replacing the entry of the previous name.
  void updatePlotConfigDependency(OdDbDatabase* database);
  // The style sheet name into the plot style dependency, registered at once.
  void updatePlotStyleDependency(OdDbDatabase* database);

  // The plot settings' own fields after the object base's, in DWG and DXF.
  void writePlotSettingsDwg(OdDbDwgFiler* filer) const;
  void readPlotSettingsDwg(OdDbDwgFiler* filer);
  void writePlotSettingsDxf(OdDbDxfFiler* filer) const;
  // 0 without reading anything when the next item is not the "AcDbPlotSettings" marker.
  OdResult readPlotSettingsDxf(OdDbDxfFiler* filer);

  // With SAVEROUNDTRIP on, the shade plot data an older release cannot hold goes into the
  // extension xrecord "ACAD_XREC_ROUNDTRIP"; the load takes it out again.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
};
