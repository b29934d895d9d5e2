/*
 * Builds SHX files byte by byte, wraps them in streams and records what a loaded font draws.
 * OdTestShape values pass through odTestDefinition into one of three file builders, and the
 * resulting bytes go to odTestLoadFont. On the drawing side, a test hands the font an
 * OdTestConveyor or the draw object of an OdTestFontDraw and then reads its public record. A byte
 * vector must stay alive and must not be resized while a stream works on it.
 */
#pragma once
// Test helpers of the fonts: SHX files built from their byte layouts, streams over them, and
// geometry that records what a font draws.

#include "database/entities/fonts/OdShxFont.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiConveyorGeometry.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <string>
#include <vector>

using OdTestBytes = std::vector<OdUInt8>;

struct OdTestShape {
  OdUInt16 code;
  std::string name;
  OdTestBytes program; // the byte code, ending with its 0
};

// Low byte first: 0x8140 becomes 0x40, 0x81. Higher bits are dropped, so a length or count above
// 65535 wraps.
inline void odTestPut16(OdTestBytes& out, OdUInt32 value) {
  out.push_back(static_cast<OdUInt8>(value & 0xFF));
  out.push_back(static_cast<OdUInt8>((value >> 8) & 0xFF));
}
// Low word first, so the four bytes are little-endian and the high byte comes last.
inline void odTestPut32(OdTestBytes& out, OdUInt32 value) {
  odTestPut16(out, value & 0xFFFF);
  odTestPut16(out, value >> 16);
}
// The layout is name, zero, program: "circle" with {1, 0x10, 0} takes 6 + 1 + 3 = 10 bytes, and
// this sum is the length the index stores. An empty name is just its zero.
inline OdTestBytes odTestDefinition(const OdTestShape& shape) {
  OdTestBytes bytes(shape.name.begin(), shape.name.end());
  bytes.push_back(0);
  bytes.insert(bytes.end(), shape.program.begin(), shape.program.end());
  return bytes;
}
inline OdTestBytes odTestHeader(const std::string& text) {
  OdTestBytes bytes(text.begin(), text.end());
  bytes.push_back(0x1A);
  return bytes;
}

// A shape file: {first, last, count}, the index {code, length}, the definitions.
inline OdTestBytes odTestShapeFile(const std::vector<OdTestShape>& shapes,
                                   const std::string& header = "AutoCAD-86 shapes 1.0\r\n") {
  OdTestBytes file = odTestHeader(header);
  // First and last are taken by position, not by value, so shapes should be passed in ascending
  // code order.
  odTestPut16(file, shapes.empty() ? 0 : shapes.front().code);
  odTestPut16(file, shapes.empty() ? 0 : shapes.back().code);
  odTestPut16(file, static_cast<OdUInt32>(shapes.size()));
  // Collected apart because the index must be complete before the first definition. This index
  // holds no offsets, so the definitions have to follow in index order, each located by the sum of
  // the lengths before it.
  OdTestBytes definitions;
  for (const OdTestShape& shape : shapes) {
    const OdTestBytes definition = odTestDefinition(shape);
    odTestPut16(file, shape.code);
    odTestPut16(file, static_cast<OdUInt32>(definition.size()));
    definitions.insert(definitions.end(), definition.begin(), definition.end());
  }
  file.insert(file.end(), definitions.begin(), definitions.end());
  return file;
}

// A Unicode font: count, then {code, length, definition} per entry.
inline OdTestBytes odTestUnifontFile(const std::vector<OdTestShape>& shapes) {
  OdTestBytes file = odTestHeader("AutoCAD-86 unifont 1.0\r\n");
  odTestPut16(file, static_cast<OdUInt32>(shapes.size()));
  for (const OdTestShape& shape : shapes) {
    const OdTestBytes definition = odTestDefinition(shape);
    odTestPut16(file, shape.code);
    odTestPut16(file, static_cast<OdUInt32>(definition.size()));
    file.insert(file.end(), definition.begin(), definition.end());
  }
  return file;
}

// A big font: {header word, index count, range count}, the ranges, the index {code, length,
// file offset}, the definitions; the first shape is the font information.
inline OdTestBytes odTestBigFontFile(const std::vector<std::pair<OdUInt16, OdUInt16>>& ranges,
                                     const std::vector<OdTestShape>& shapes) {
  OdTestBytes file = odTestHeader("AutoCAD-86 bigfont 1.0\r\n");
  odTestPut16(file, 0);
  odTestPut16(file, static_cast<OdUInt32>(shapes.size()));
  odTestPut16(file, static_cast<OdUInt32>(ranges.size()));
  for (const auto& [first, last] : ranges) {
    odTestPut16(file, first);
    odTestPut16(file, last);
  }
  // Offsets count from the start of the file. With two ranges and two shapes, 25 header bytes + 6
  // + 8 = 39, and 2 * 8 of index puts the first definition at 55; if that one is 10 bytes long,
  // the next is at 65.
  OdUInt32 offset = static_cast<OdUInt32>(file.size() + 8 * shapes.size());
  OdTestBytes definitions;
  for (const OdTestShape& shape : shapes) {
    const OdTestBytes definition = odTestDefinition(shape);
    odTestPut16(file, shape.code);
    odTestPut16(file, static_cast<OdUInt32>(definition.size()));
    odTestPut32(file, offset);
    offset += static_cast<OdUInt32>(definition.size());
    definitions.insert(definitions.end(), definition.begin(), definition.end());
  }
  file.insert(file.end(), definitions.begin(), definitions.end());
  return file;
}

// A stream over the bytes (which must outlive it).
inline OdStreamBufPtr odTestStream(OdTestBytes& bytes) {
  // The non-const reference refuses a temporary vector, whose bytes would be gone after the
  // statement.
  return OdFlatMemStream::createNew(bytes.data(), bytes.size());
}

// The temporary stream lives until createFromStream has returned. The result can be null, as it is
// for a stream of two bytes, so tests check it before use.
inline OdShxFontPtr odTestLoadFont(OdTestBytes& bytes) {
  return OdShxFont::createFromStream(odTestStream(bytes).get());
}

// What a font drew, in the order drawn.
struct OdTestGlyphRecord {
  std::vector<std::vector<OdGePoint3d>> polylines;
  std::vector<std::vector<OdGePoint3d>> arcs; // start, point, end
  std::vector<std::pair<OdGePoint3d, double>> circles;
};

class OdTestConveyor : public OdGiConveyorGeometry {
public:
  void polylineProc(OdInt32 count, const OdGePoint3d* points, const OdGeVector3d*,
                    const OdGeVector3d*, OdGsMarker) override {
    // Copies the points, so the caller's array need not outlive the call.
    record.polylines.emplace_back(points, points + count);
  }
  void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                       OdGiArcType, const OdGeVector3d*) override {
    record.arcs.push_back({start, point, end});
  }
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d&,
                  const OdGeVector3d*) override {
    record.circles.emplace_back(center, radius);
  }

  OdTestGlyphRecord record;
};

// A drawing object whose geometry records polylines, three-point arcs and circles.
class OdTestFontDraw {
public:
  // Both members keep a reference to this object, so a copy of it would still record into the
  // original.
  OdTestFontDraw() : m_geometry(*this), m_draw(*this) {}
  OdGiCommonDraw* draw() { return &m_draw; }

  OdTestGlyphRecord record;
  OdGiRegenType regenType = kOdGiRegenStandardDisplay;

private:
  class Geometry : public OdGiGeometry {
  public:
    explicit Geometry(OdTestFontDraw& owner) : m_owner(owner) {}
    void circle(const OdGePoint3d& center, double radius, const OdGeVector3d&) override {
      m_owner.record.circles.emplace_back(center, radius);
    }
    // The centre and radius form is ignored; only arcs given by three points reach the record.
    void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                     OdGiArcType) override {}
    void circularArc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                     OdGiArcType) override {
      m_owner.record.arcs.push_back({start, point, end});
    }
    void polyline(OdInt32 count, const OdGePoint3d* points, const OdGeVector3d*,
                  OdGsMarker) override {
      m_owner.record.polylines.emplace_back(points, points + count);
    }
    void polygon(OdInt32, const OdGePoint3d*) override {}
    void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
    void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
    void draw(const OdGiDrawable*) override {}
    void pushModelTransform(const OdGeMatrix3d&) override {}
    void popModelTransform() override {}

  private:
    OdTestFontDraw& m_owner;
  };
  class Draw : public OdGiCommonDraw {
  public:
    explicit Draw(OdTestFontDraw& owner) : m_owner(owner) {}
    // The method is const, but the owner is held by reference, so its geometry can still be
    // returned as non-const.
    OdGiGeometry& geometry() const override { return m_owner.m_geometry; }
    OdGiSubEntityTraits& subEntityTraits() const override { return m_owner.m_traits; }
    // Read at each call, so a test may change the mode between two draws on one object.
    OdGiRegenType regenType() const override { return m_owner.regenType; }
    bool regenAbort() const override { return false; }
    OdGiContext* context() const override { return nullptr; }

  private:
    OdTestFontDraw& m_owner;
  };

  OdStaticRxObject<OdTestSubEntityTraits> m_traits;
  OdStaticRxObject<Geometry> m_geometry;
  OdStaticRxObject<Draw> m_draw;
};
