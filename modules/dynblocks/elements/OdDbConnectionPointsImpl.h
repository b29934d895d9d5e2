#pragma once
// OdDbConnectionPointsImpl<N, Base>: gives an implementation N named connection points, each
// tied to a named value of another node. Points are found by name without regard to letter case,
// in table order; the first match counts. The owning class files the points: in DWG each as its
// node id and the other node's value name, in DXF point i as groups firstIdCode + i and
// firstNameCode + i.

#include "modules/dynblocks/graph/OdDbEvalGraph.h"

#include "database/core/values/OdDbFiler.h"
#include "platform/win32/text/WinCase.h"

#include <utility>

// A row of a class's point table.
struct OdDbConnectionPointName {
  const OdChar* name;
  OdInt32 valueType; // the group code of the value's kind
};

struct OdDbConnectionPoint {
  OdDbEvalNodeId nodeId = 0; // 0: not connected
  OdString otherName;
  OdString pointName;
  OdInt32 valueType = 0;
};

template <int N, class Base>
class OdDbConnectionPointsImpl : public Base {
public:
  static_assert(N > 0, "a connection-points implementation has points");

  explicit OdDbConnectionPointsImpl(const OdDbConnectionPointName (&table)[N]) {
    for (int i = 0; i < N; ++i) {
      m_points[i].pointName = OdString(table[i].name);
      m_points[i].valueType = table[i].valueType;
    }
  }

  // These replace the element implementation's connection operations where Base has them.
  bool connect(const OdString& name, OdDbEvalNodeId nodeId, const OdString& otherName) {
    OdDbConnectionPoint* point = find(name);
    if (!point)
      return false;
    point->nodeId = nodeId;
    point->otherName = otherName;
    return true;
  }
  // The other name compares exactly.
  bool disconnect(const OdString& name, OdDbEvalNodeId nodeId, const OdString& otherName) {
    for (OdDbConnectionPoint& point : m_points) {
      if (namesMatch(point.pointName, name) && point.nodeId == nodeId &&
          point.otherName == otherName) {
        point.nodeId = 0;
        point.otherName.makeEmpty();
        return true;
      }
    }
    return false;
  }
  bool hasConnection(const OdString& name) const { return find(name) != nullptr; }
  bool connectionType(const OdString& name, OdInt32& type) const {
    const OdDbConnectionPoint* point = find(name);
    if (!point)
      return false;
    type = point->valueType;
    return true;
  }
  void connectionNames(OdArray<OdString>& names) const {
    for (const OdDbConnectionPoint& point : m_points)
      names.append(point.pointName);
  }
  bool connectedNodes(const OdString& name, OdDbEvalNodeIdArray& nodeIds) const {
    if (const OdDbConnectionPoint* point = find(name))
      nodeIds.append(point->nodeId);
    return true;
  }
  bool connectedNames(const OdString& name, OdDbEvalNodeId nodeId, OdArray<OdString>& names) const {
    const OdDbConnectionPoint* point = find(name);
    if (point && point->nodeId == nodeId)
      names.append(point->otherName);
    return true;
  }
  // The node must be a connectable (OdError_NotThatKindOfClass otherwise); the first point of the
  // name whose type the node answers for the other name decides. False without graph or node.
  bool canConnect(const OdDbEvalExpr* self, const OdString& name, OdDbEvalNodeId nodeId,
                  const OdString& otherName) const {
    for (const OdDbConnectionPoint& point : m_points) {
      if (!namesMatch(point.pointName, name))
        continue;
      const OdDbEvalGraphPtr graph = self->owningGraph();
      const OdDbEvalExprPtr node =
          graph.isNull() ? OdDbEvalExprPtr() : graph->openNode(nodeId, OdDb::kForRead);
      if (node.isNull())
        return false;
      OdInt32 type = 0;
      if (OdDbEvalConnectable::castChecked(node.get())->connectionType(otherName, type))
        return type == point.valueType;
    }
    return false;
  }

  void writePointsDwg(OdDbDwgFiler* filer) const {
    for (const OdDbConnectionPoint& point : m_points) {
      filer->writeUInt32(point.nodeId);
      filer->writeString(point.otherName);
    }
  }
  void readPointsDwg(OdDbDwgFiler* filer) {
    for (OdDbConnectionPoint& point : m_points) {
      point.nodeId = filer->readUInt32();
      point.otherName = filer->readString();
    }
  }
  void writePointsDxf(OdDbDxfFiler* filer, int firstIdCode, int firstNameCode) const {
    for (int i = 0; i < N; ++i) {
      filer->writeUInt32(firstIdCode + i, m_points[i].nodeId);
      filer->writeString(firstNameCode + i, m_points[i].otherName);
    }
  }
  // Until the subclass ends; the first group of neither range goes back to the filer.
  void readPointsDxf(OdDbDxfFiler* filer, int firstIdCode, int firstNameCode) {
    while (!filer->atSubclassDataEnd()) {
      const int code = filer->nextItem();
      if (code >= firstIdCode && code < firstIdCode + N) {
        m_points[code - firstIdCode].nodeId = filer->readUInt32();
      } else if (code >= firstNameCode && code < firstNameCode + N) {
        m_points[code - firstNameCode].otherName = filer->readStringValue();
      } else {
        filer->pushBackItem();
        return;
      }
    }
  }

  const OdDbConnectionPoint& point(int index) const { return m_points[index]; }

protected:
  OdDbConnectionPoint m_points[N];

private:
  static bool namesMatch(const OdString& pointName, const OdString& name) {
    return CompareStringW(0, NORM_IGNORECASE, pointName.wideChars(), pointName.length(),
                          name.wideChars(), name.length()) == CSTR_EQUAL;
  }
  const OdDbConnectionPoint* find(const OdString& name) const {
    for (const OdDbConnectionPoint& point : m_points) {
      if (namesMatch(point.pointName, name))
        return &point;
    }
    return nullptr;
  }
  OdDbConnectionPoint* find(const OdString& name) {
    return const_cast<OdDbConnectionPoint*>(std::as_const(*this).find(name));
  }
};
