#pragma once
// A font for tests that draws every character as the outline of its box: from (0, 0) to (its
// advance, the unit), the advance being the unit times 0.5 plus a tenth of the code modulo 5 (a
// space draws nothing and advances half the unit). The unit is 1 and so is the font's above
// unless the test sets them. It logs each call (code, the parameters' flags, whether it
// went to a conveyor) under a lock, so several threads may draw with it. Its kind bits, above,
// surrogate support and glyph conversion are the test's to set.

#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiConveyorGeometry.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <mutex>
#include <vector>

class OdTestBoxFont : public OdFont {
public:
  struct Call {
    OdUInt32 code = 0; // a surrogate pair logs its code point
    OdUInt16 flags = 0;
    bool toConveyor = false;
    OdInt16 quality = 0;
    double tracking = 0.0;
    // The draw's traits while a character is drawn through a draw.
    double thickness = 0.0;
    OdDbStub* linetype = nullptr;
  };

  static double advanceOf(OdUInt32 code) { return code == u' ' ? 0.5 : 0.5 + 0.1 * (code % 5); }

  OdResult initialize(OdStreamBuf*) override { return eOk; }
  OdResult drawCharacterToConveyor(OdChar character, OdGePoint2d& advance,
                                   OdGiConveyorGeometry* geometry,
                                   const OdCharProperties& properties) override {
    log(character, properties, true);
    return drawBox(character, advance, [&](const OdGePoint3d* points) {
      if (geometry)
        geometry->polylineProc(5, points);
    });
  }
  OdResult drawCharacter(OdChar character, OdGePoint2d& advance, OdGiCommonDraw* draw,
                         const OdCharProperties& properties) override {
    log(character, properties, false, draw);
    return drawBox(character, advance, [&](const OdGePoint3d* points) {
      if (draw)
        draw->geometry().polyline(5, points);
    });
  }
  OdResult drawSurrogatePair(OdChar high, OdChar low, OdGePoint2d& advance,
                             OdGiConveyorGeometry* geometry,
                             const OdCharProperties& properties) override {
    const OdUInt32 code = 0x10000u + ((OdUInt32(high) - 0xD800u) << 10) + (OdUInt32(low) - 0xDC00u);
    log(code, properties, true);
    return drawBox(code, advance, [&](const OdGePoint3d* points) {
      if (geometry)
        geometry->polylineProc(5, points);
    });
  }
  double getAbove() const override { return m_above; }
  double getBelow() const override { return 0.0; }
  OdUInt32 getAvailableChars(OdArray<OdUInt16>&) override { return 0; }
  bool hasCharacter(OdChar) override { return true; }
  bool isShxFont() const override { return m_shx; }
  bool supportsSurrogates() const override { return m_surrogates; }
  void getCharMetrics(OdChar character, OdGePoint2d& advance, OdTextSegment*, OdTextSegment*,
                      const OdCharProperties&) override {
    advance.set(advanceOf(character) * m_unit, 0.0);
  }
  bool needsReordering() const override { return !m_glyphs.empty(); }
  void getCharacterPlacement(const OdString&, OdArray<OdUInt16>& glyphs,
                             OdArray<OdUInt32>*) override {
    glyphs.clear();
    for (OdUInt16 glyph : m_glyphs)
      glyphs.append(glyph);
  }

  std::vector<Call> calls() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
  }
  void clearCalls() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.clear();
  }

  double m_above = 1.0;
  double m_unit = 1.0;
  bool m_shx = false;
  bool m_surrogates = false;
  // Glyph codes the font turns any text into (none: no conversion).
  std::vector<OdUInt16> m_glyphs;
  // Calls are logged only while this is set.
  bool m_logging = true;
  // Drawing this code raises OdError 5 (0: none does).
  OdUInt32 m_throwAt = 0;

private:
  template <class Draw>
  OdResult drawBox(OdUInt32 code, OdGePoint2d& advance, Draw&& draw) const {
    advance.set(0.0, 0.0);
    if (code == 0)
      return eOk;
    if (m_throwAt != 0 && code == m_throwAt)
      throw OdError(eInvalidInput);
    const double width = advanceOf(code) * m_unit;
    advance.set(width, 0.0);
    if (code != u' ') {
      const OdGePoint3d box[5] = {OdGePoint3d(0, 0, 0), OdGePoint3d(width, 0, 0),
                                  OdGePoint3d(width, m_unit, 0), OdGePoint3d(0, m_unit, 0),
                                  OdGePoint3d(0, 0, 0)};
      draw(box);
    }
    return eOk;
  }
  void log(OdUInt32 code, const OdCharProperties& properties, bool toConveyor,
           OdGiCommonDraw* draw = nullptr) {
    if (!m_logging)
      return;
    Call call{code, properties.flags, toConveyor, properties.quality, properties.tracking};
    if (draw) {
      call.thickness = draw->subEntityTraits().thickness();
      call.linetype = draw->subEntityTraits().lineType();
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(call);
  }

  mutable std::mutex m_lock;
  std::vector<Call> m_calls;
};
