#pragma once
// A recording viewport draw for tests of code that draws through the drawing interfaces alone:
// every primitive with the selection marker, true colour and model transform in force, the
// transform pushes and pops in order, the material and mapper set, and each shell's arrays. The
// isoline count, deviation, abort answer and view direction are what the test sets.

#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"

#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One primitive as drawn. `kind` is "polyline", "polygon", "circle" (centre form), "circle3"
// (three points), "circularArc" (centre form), "circularArc3" (three points), "ellipArc",
// "nurbs", "shell", "xline" or "ray".
struct OdTestGiPrimitive {
  std::string kind;
  OdGsMarker marker = -1;          // the traits' selection marker in force
  OdUInt32 color = 0;              // the traits' true colour word in force
  int transformDepth = 0;          // model transforms pushed and not popped
  OdGeMatrix3d transform;          // those transforms composed
  std::vector<OdGePoint3d> points; // polyline, polygon and three-point forms; shell vertices
  bool hasNormal = false;
  OdGsMarker baseMarker = -1; // the polyline's own marker argument
  OdGePoint3d center;
  double radius = 0.0;
  OdGeVector3d normal;
  OdGeVector3d startVector;
  double sweep = 0.0;
  std::optional<OdGeEllipArc3d> ellipse;
  std::vector<OdGePoint3d> ellipseEndPoints; // empty when none were given
  std::optional<OdGeNurbCurve3d> nurbsCurve;
  std::vector<OdInt32> faceList;
  std::vector<OdUInt8> edgeVisibility;
  std::vector<OdGeVector3d> faceNormals;
  std::vector<OdGeVector3d> vertexNormals;
};

// A drawing context whose handle lookup answers from a map.
class OdTestGiHandleContext : public OdTestGiContext {
public:
  OdDbStub* stubByHandle(OdUInt64 handle) const override {
    const auto found = m_stubsByHandle.find(handle);
    return found == m_stubsByHandle.end() ? nullptr : found->second;
  }
  std::map<OdUInt64, OdDbStub*> m_stubsByHandle;
};

class OdTestGiDrawRecorder {
public:
  OdTestGiDrawRecorder();
  OdTestGiDrawRecorder(const OdTestGiDrawRecorder&) = delete;
  OdTestGiDrawRecorder& operator=(const OdTestGiDrawRecorder&) = delete;
  ~OdTestGiDrawRecorder();

  OdGiViewportDraw& draw();

  // What the draw answers.
  OdUInt32 m_isolines = 4;
  double m_deviation = 0.0;
  bool m_regenAbort = false;
  OdGeVector3d m_viewDir{0.0, 0.0, 1.0};
  // Called before each primitive is recorded (it may throw to test unwinding).
  std::function<void(const OdTestGiPrimitive&)> m_onPrimitive;

  OdStaticRxObject<OdTestGiHandleContext> m_context;
  std::vector<OdTestGiPrimitive> m_primitives;
  // "push", "pop" and the primitive kinds in call order.
  std::vector<std::string> m_events;
  std::vector<OdGeMatrix3d> m_pushed;

  // Traits state: the values in force and the setters' log.
  OdCmPackedColor m_color{0xC3000007u};
  OdGsMarker m_marker = -1;
  OdDbStub* m_material = nullptr;
  std::optional<OdGiMapper> m_mapper;
  std::vector<OdDbStub*> m_materialsSet;
  std::vector<std::optional<OdGiMapper>> m_mappersSet;

  // Used by the drawing objects.
  void record(OdTestGiPrimitive primitive);
  std::vector<OdGeMatrix3d> m_stack;

private:
  class Impl;
  Impl* m_pImpl;
};
