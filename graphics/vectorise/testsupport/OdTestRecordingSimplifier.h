#pragma once
// A geometry simplifier for tests that keeps what reaches its outputs: every polyline, polygon
// and triangle with its points and the effective traits of the draw context at that moment.
// OdTestVectorizer is a base vectoriser whose output goes to one (no deviation, render mode 0).

#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"

#include <string>
#include <vector>

struct OdTestSimplifiedPrimitive {
  enum Kind { kPolyline, kPolygon, kTriangle };

  Kind kind = kPolyline;
  std::vector<OdGePoint3d> points;
  OdGiSubEntityTraitsValues traits;
  // The selection marker of the polyline being drawn (polylines only).
  OdGsMarker marker = -1;
};

class OdTestRecordingSimplifier : public OdGiGeometrySimplifier {
public:
  const std::vector<OdTestSimplifiedPrimitive>& primitives() const { return m_primitives; }
  void clear() { m_primitives.clear(); }
  std::vector<OdTestSimplifiedPrimitive> primitivesOf(OdTestSimplifiedPrimitive::Kind kind) const;
  // The primitives, one per line.
  std::string describe() const;

  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                  const OdGeVector3d* normal) override;
  void triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) override;
  using OdGiGeometrySimplifier::polygonOut;
  using OdGiGeometrySimplifier::polylineOut;

private:
  OdTestSimplifiedPrimitive& add(OdTestSimplifiedPrimitive::Kind kind);

  std::vector<OdTestSimplifiedPrimitive> m_primitives;
};

// A base vectoriser whose conveyor ends in a recording simplifier bound to it.
class OdTestVectorizer : public OdGiBaseVectorizer {
public:
  // The drawing context (null: the dummy one).
  explicit OdTestVectorizer(OdGiContext* context = nullptr);

  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }

  // One pass: beginVectorization, the drawable drawn as a top-level drawable, endVectorization.
  void drawPass(const OdGiDrawable* drawable);
  OdTestRecordingSimplifier& simplifier() { return m_simplifier; }

private:
  OdTestRecordingSimplifier m_simplifier;
};
