#pragma once
// The view description shared by view records, viewport records and paper-space viewports: a user
// coordinate system (OdUCSInfo) and the camera with its clipping and rendering (OdViInfo).

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdCmColor.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

class OdAuditInfo;
class OdDbDatabase;
class OdDbDwgFiler;
class OdDbObject;

// A user coordinate system.
struct OdUCSInfo {
  OdGePoint3d m_origin;
  OdGeVector3d m_xAxis = OdGeVector3d::kXAxis;
  OdGeVector3d m_yAxis = OdGeVector3d::kYAxis;
  // The orthographic view the UCS was derived from: 0 none, 1 top, 2 bottom, 3 front, 4 back,
  // 5 left, 6 right.
  OdInt32 m_orthographicType = 0;
  double m_elevation = 0.0;
  // The UCS an orthographic UCS is relative to (null: world).
  OdDbObjectId m_baseUcsId;
  // The UCS record the UCS was taken from; null for an unnamed UCS.
  OdDbObjectId m_namedUcsId;
};

// The axes of an orthographic UCS of the type (1 to 6) turned from the base axes; OdError 5 for
// another type.
void oddbOrthographicAxes(OdInt32 orthographicType, const OdGeVector3d& baseX,
                          const OdGeVector3d& baseY, OdGeVector3d& xAxis, OdGeVector3d& yAxis);

// The base system of an orthographic UCS of the type: UCSBASE (model space) or PUCSBASE with its
// origin for the type, or the world axes with the header's origin of that view.
void oddbOrthographicBase(const OdDbDatabase* database, bool modelSpace, OdInt32 type,
                          OdGePoint3d& origin, OdGeVector3d& baseX, OdGeVector3d& baseY,
                          OdDbObjectId& baseId);

struct OdViInfo : OdUCSInfo {
  enum ViewMode : OdUInt8 {
    kPerspective = 0x01,
    kFrontClip = 0x02,
    kBackClip = 0x04,
    kUcsFollow = 0x08,
    kFrontClipAtEye = 0x10,
  };

  // Where the centre lies relative to the target in the view plane.
  OdGePoint2d m_viewCenter;
  // From the target towards the camera.
  OdGeVector3d m_viewDirection = OdGeVector3d::kZAxis;
  OdGePoint3d m_target;
  double m_viewHeight = 1.0;
  double m_lensLength = 50.0;
  double m_frontClipDistance = 0.0;
  double m_backClipDistance = 0.0;
  double m_twistAngle = 0.0;
  OdUInt8 m_renderMode = 0;
  OdDbObjectId m_backgroundId;
  OdDbObjectId m_visualStyleId;
  // The visual style was chosen from the render mode after loading, not read: a save before
  // 2007 leaves it out, as reading that file chooses it again (not filed).
  bool m_visualStyleChosen = false;
  bool m_defaultLightingOn = true;
  OdUInt8 m_defaultLightingType = 1;
  double m_brightness = 0.0;
  double m_contrast = 0.0;
  OdCmColor m_ambientColor;
  // Owned by the record (hard owner).
  OdDbObjectId m_sunId;
  // Filed by viewport records only.
  OdInt16 m_gridMajor = 5;
  OdUInt8 m_viewMode = kFrontClipAtEye;

  bool viewModeBit(OdUInt8 bit) const { return (m_viewMode & bit) != 0; }
  void setViewModeBit(OdUInt8 bit, bool on) {
    m_viewMode = static_cast<OdUInt8>(on ? (m_viewMode | bit) : (m_viewMode & ~bit));
  }
  // Values above 6 are stored as 0.
  void setRenderMode(OdUInt8 renderMode) { m_renderMode = renderMode > 6 ? 0 : renderMode; }

  // DXF group 71 carries the front-clip-at-eye bit inverted.
  static OdInt16 viewModeToDxf(OdUInt8 viewMode) { return static_cast<OdInt16>(viewMode ^ 0x10); }
  static OdUInt8 viewModeFromDxf(OdInt16 value) {
    return static_cast<OdUInt8>((value ^ 0x10) & 0xFF);
  }

  // The view-info block: centre, target, direction, twist, lens, clip distances, four view-mode
  // booleans; from AC1015 the render mode; from AC1021 background, visual style, lighting,
  // brightness, contrast, ambient colour and the sun. Writers of AC1012 to AC1018 declare the sun
  // as hard owned without writing it, so that it is written with the record.
  void readDwg(OdDbDwgFiler* filer);
  void writeDwg(OdDbDwgFiler* filer) const;
  // View height, lens length, direction, view mode, render mode and twist, reported on the object
  // and repaired (the object opened for write) in fix mode.
  void audit(OdAuditInfo* auditInfo, OdDbObject* object, const OdDbDatabase* database);
  // The view-info part of the after-load conversion: a view without a visual style gets the
  // drawing's style named by its render mode (files up to 2004), or "2dWireframe" with render
  // mode 0 (later files).
  void upgradeAfterLoad(OdDbObject* object, int saveType, int version);
};
