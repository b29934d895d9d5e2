#pragma once
// OdDbVisualStyle ("AcDbVisualStyle", DXF "VISUALSTYLE"): a named visual style of the drawing's
// "ACAD_VISUALSTYLE" dictionary. Here it holds its type and the two settings that decide whether
// it plots as a wire frame (the lighting model of its faces and the model of its edges); the
// style's other settings, its filing and the default styles come with the visual-style code.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdDbVisualStyle : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbVisualStyle)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbObject)
  OD_DB_UNREAD_DXF_FIELDS(OdDbObject)

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Types 4 and 5 are the two wire-frame styles.
  enum Type : OdInt32 { kFlat = 0, kWireframe4 = 4, kWireframe5 = 5 };
  // Face lighting models: 0 invisible faces. Edge models: 1 isolines.
  static constexpr OdInt32 kInvisibleFaces = 0;
  static constexpr OdInt32 kIsolines = 1;

  // Getters: read gate; setters: write gate.
  OdInt32 type() const;
  void setType(OdInt32 type);
  OdInt32 faceLightingModel() const;
  void setFaceLightingModel(OdInt32 model);
  OdInt32 edgeModel() const;
  void setEdgeModel(OdInt32 model);
  // Whether objects shade-plotted with the style plot as a wire frame: types 4 and 5, or
  // invisible faces with isolines as edges.
  bool isWireframe() const;

protected:
  explicit OdDbVisualStyle(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbVisualStylePtr = OdSmartPtr<OdDbVisualStyle>;
