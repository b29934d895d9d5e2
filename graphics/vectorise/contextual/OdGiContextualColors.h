#pragma once
// Contextual colours: 15 colours and 3 flags that drawables drawing glyphs of their own (lights,
// cameras) take from the kind of view they appear in (OdGiViewport::contextualColors). The
// drawing context fills one set per view from the defaults of one of five context types (0 a 2D
// view, 1 a view flagged as such by its host, 2 a parallel 3D view, 3 a perspective one, 4
// unused) and refills it when the type changes. The light glyphs read colour 3 (11 for web
// lights), the camera glyph colours 12 to 14. A redirector forwards every query to another set.
// Colour indexes run 0 to 14 and flag indexes 0 to 2; others throw OdError 28.

#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/RxObject.h"

class OdGiContextualColors : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiContextualColors);

public:
  virtual OdCmPackedColor color0() const = 0;
  virtual OdCmPackedColor color1() const = 0;
  virtual OdCmPackedColor color2() const = 0;
  virtual bool flag0() const = 0;
  virtual bool flag1() const = 0;
  virtual bool flag2() const = 0;
  virtual OdCmPackedColor color3() const = 0;
  virtual OdCmPackedColor color4() const = 0;
  virtual OdCmPackedColor color5() const = 0;
  virtual OdCmPackedColor color6() const = 0;
  virtual OdCmPackedColor color7() const = 0;
  virtual OdCmPackedColor color8() const = 0;
  virtual OdCmPackedColor color9() const = 0;
  virtual OdCmPackedColor color10() const = 0;
  virtual OdCmPackedColor color11() const = 0;
  virtual OdCmPackedColor color12() const = 0;
  virtual OdCmPackedColor color13() const = 0;
  virtual OdCmPackedColor color14() const = 0;
  // Sets the bits in the flag word, or clears them when `set` is false.
  virtual void setContextFlags(OdUInt32 bits, bool set = true) = 0;
  // Whether any of the bits is set.
  virtual bool contextFlagsSet(OdUInt32 bits) const = 0;
  virtual OdCmPackedColor colorAt(OdUInt32 index) const = 0;
  virtual bool flagAt(OdUInt32 index) const = 0;
};
using OdGiContextualColorsPtr = OdSmartPtr<OdGiContextualColors>;

// The contextual colours with setters, a context type and the defaults of the types.
class OdGiContextualColorsImpl : public OdGiContextualColors {
  OD_RX_DECLARE_CLASS(OdGiContextualColorsImpl);

public:
  enum { kNumColors = 15, kNumFlags = 3 };

  virtual void setContextType(OdInt32 type) = 0;
  virtual OdInt32 contextType() const = 0;
  virtual void setColorAt(OdUInt32 index, const OdCmPackedColor& color) = 0;
  virtual void setFlagAt(OdUInt32 index, OdUInt8 flag) = 0;
  // The defaults of the context type, written in index order through setColorAt and setFlagAt;
  // nothing for a type outside 0 to 4.
  virtual void setDefaultColors();
};
using OdGiContextualColorsImplPtr = OdSmartPtr<OdGiContextualColorsImpl>;

// The concrete set: colours 0 (no bits), flags 0, flag word 0 and type -1 when new.
class OdGiContextualColorsImplImpl : public OdGiContextualColorsImpl {
public:
  static OdRxObjectPtr pseudoConstructor();

  OdCmPackedColor color0() const override { return m_colors[0]; }
  OdCmPackedColor color1() const override { return m_colors[1]; }
  OdCmPackedColor color2() const override { return m_colors[2]; }
  bool flag0() const override { return m_flags[0] != 0; }
  bool flag1() const override { return m_flags[1] != 0; }
  bool flag2() const override { return m_flags[2] != 0; }
  OdCmPackedColor color3() const override { return m_colors[3]; }
  OdCmPackedColor color4() const override { return m_colors[4]; }
  OdCmPackedColor color5() const override { return m_colors[5]; }
  OdCmPackedColor color6() const override { return m_colors[6]; }
  OdCmPackedColor color7() const override { return m_colors[7]; }
  OdCmPackedColor color8() const override { return m_colors[8]; }
  OdCmPackedColor color9() const override { return m_colors[9]; }
  OdCmPackedColor color10() const override { return m_colors[10]; }
  OdCmPackedColor color11() const override { return m_colors[11]; }
  OdCmPackedColor color12() const override { return m_colors[12]; }
  OdCmPackedColor color13() const override { return m_colors[13]; }
  OdCmPackedColor color14() const override { return m_colors[14]; }
  void setContextFlags(OdUInt32 bits, bool set = true) override;
  bool contextFlagsSet(OdUInt32 bits) const override { return (m_contextFlags & bits) != 0; }
  OdCmPackedColor colorAt(OdUInt32 index) const override;
  bool flagAt(OdUInt32 index) const override;

  void setContextType(OdInt32 type) override { m_contextType = type; }
  OdInt32 contextType() const override { return m_contextType; }
  void setColorAt(OdUInt32 index, const OdCmPackedColor& color) override;
  void setFlagAt(OdUInt32 index, OdUInt8 flag) override;

  // Colours and flags of another set through this one's setters; type and flag word stay.
  // OdError 4 when the source has no contextual colours.
  void copyFromObject(const OdRxObject* source) override;

private:
  OdCmPackedColor m_colors[kNumColors];
  OdUInt8 m_flags[kNumFlags] = {0, 0, 0};
  OdUInt32 m_contextFlags = 0;
  OdInt32 m_contextType = -1;
};

// Forwards every query to the set it holds; OdError 20 while it holds none.
class OdGiContextualColorsRedir : public OdGiContextualColors {
  OD_RX_DECLARE_CLASS(OdGiContextualColorsRedir);

public:
  // Holds the set with a reference and releases the one held before.
  virtual void setRedirection(OdGiContextualColors* redirection) = 0;
  // The held set, without a reference.
  virtual const OdGiContextualColors* redirection() const = 0;
  virtual OdGiContextualColors* redirection() = 0;
};
using OdGiContextualColorsRedirPtr = OdSmartPtr<OdGiContextualColorsRedir>;

class OdGiContextualColorsRedirImpl : public OdGiContextualColorsRedir {
public:
  static OdRxObjectPtr pseudoConstructor();

  OdCmPackedColor color0() const override { return target().color0(); }
  OdCmPackedColor color1() const override { return target().color1(); }
  OdCmPackedColor color2() const override { return target().color2(); }
  bool flag0() const override { return target().flag0(); }
  bool flag1() const override { return target().flag1(); }
  bool flag2() const override { return target().flag2(); }
  OdCmPackedColor color3() const override { return target().color3(); }
  OdCmPackedColor color4() const override { return target().color4(); }
  OdCmPackedColor color5() const override { return target().color5(); }
  OdCmPackedColor color6() const override { return target().color6(); }
  OdCmPackedColor color7() const override { return target().color7(); }
  OdCmPackedColor color8() const override { return target().color8(); }
  OdCmPackedColor color9() const override { return target().color9(); }
  OdCmPackedColor color10() const override { return target().color10(); }
  OdCmPackedColor color11() const override { return target().color11(); }
  OdCmPackedColor color12() const override { return target().color12(); }
  OdCmPackedColor color13() const override { return target().color13(); }
  OdCmPackedColor color14() const override { return target().color14(); }
  void setContextFlags(OdUInt32 bits, bool set = true) override {
    target().setContextFlags(bits, set);
  }
  bool contextFlagsSet(OdUInt32 bits) const override { return target().contextFlagsSet(bits); }
  OdCmPackedColor colorAt(OdUInt32 index) const override { return target().colorAt(index); }
  bool flagAt(OdUInt32 index) const override { return target().flagAt(index); }

  void setRedirection(OdGiContextualColors* redirection) override;
  const OdGiContextualColors* redirection() const override { return m_pTarget.get(); }
  OdGiContextualColors* redirection() override { return m_pTarget.get(); }

private:
  // OdError 20 while nothing is held.
  OdGiContextualColors& target() const;

  OdGiContextualColorsPtr m_pTarget;
};
