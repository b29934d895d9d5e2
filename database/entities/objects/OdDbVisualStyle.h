#pragma once
// OdDbVisualStyle ("AcDbVisualStyle", DXF "VISUALSTYLE"): a named visual style of the drawing's
// "ACAD_VISUALSTYLE" dictionary, filed there under its description. It holds a visual style
// (face, edge and display styles, type, 58 properties with their operation codes), an internal
// flag and one value only the 2007-and-earlier file forms carry; drawn, it hands the style to the
// visual-style traits.

#include "database/core/objects/OdDbVisualStyleBase.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdGiDisplayStyle;
class OdGiEdgeStyle;
class OdGiFaceStyle;
class OdGiVisualStyle;

class OdDbVisualStyle : public OdDbVisualStyleBase {
  OD_DB_DECLARE_CLASS(OdDbVisualStyle)

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Getters: read gate; setters: write gate.
  OdString description() const override;
  void setDescription(const OdString& description) override;
  // The built-in values of the type, then the type; an unknown type changes no value.
  bool setType(OdInt32 type) override;
  OdInt32 type() const override;
  bool internalFlag() const override;
  void setInternalFlag(bool internal) override;
  // Copies of every value of the given style into the embedded one.
  void setFaceStyle(const OdGiFaceStyle& style);
  void setEdgeStyle(const OdGiEdgeStyle& style);
  void setDisplayStyle(const OdGiDisplayStyle& style);
  // Views into the object's own style.
  const OdGiFaceStyle& faceStyle() const;
  const OdGiEdgeStyle& edgeStyle() const;
  const OdGiDisplayStyle& displayStyle() const;
  const OdGiVisualStyle& visualStyle() const;
  // Whether objects shade-plotted with the style plot as a wire frame: types 4 and 5, or faces
  // not shaded (lighting model 0) with isolines (edge model 1).
  bool isWireframe() const;

  // Hands the embedded style to the visual-style traits; no flags.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbVisualStyle(OdDbObjectImpl* impl) noexcept : OdDbVisualStyleBase(impl) {}
};
using OdDbVisualStylePtr = OdSmartPtr<OdDbVisualStyle>;
