#pragma once
// OdDbGsPath: the drawable path a database object hands to the graphics system to name the
// cached geometry it means (highlighting). A chain of nodes, newest first: each node holds the
// next outer node, an object id, a counted drawable or none, and a selection marker. The path
// owns its nodes.

#include "database/core/objects/OdDbObject.h"
#include "graphics/vectorise/OdGiPathNode.h"

#include <memory>

class OdDbGsPath {
public:
  class Node : public OdGiPathNode {
  public:
    Node(std::unique_ptr<Node> outer, const OdDbObjectId& id, const OdGiDrawable* drawable,
         OdGsMarker marker);

    const OdGiPathNode* parent() const override { return m_pOuter.get(); }
    OdDbStub* persistentDrawableId() const override { return m_id.stub(); }
    const OdGiDrawable* transientDrawable() const override { return m_pDrawable.get(); }
    OdGsMarker selectionMarker() const override { return m_marker; }

    const OdDbObjectId& objectId() const { return m_id; }
    // Hands the outer nodes over, for a clear that walks without recursion.
    std::unique_ptr<Node> takeOuter() { return std::move(m_pOuter); }

  private:
    std::unique_ptr<Node> m_pOuter;
    OdDbObjectId m_id;
    OdGiDrawablePtr m_pDrawable;
    OdGsMarker m_marker;
  };

  OdDbGsPath() = default;
  ~OdDbGsPath();
  OdDbGsPath(const OdDbGsPath&) = delete;
  OdDbGsPath& operator=(const OdDbGsPath&) = delete;

  // Pushes a node holding the drawable (a reference is added), the id and the marker.
  void addNode(const OdGiDrawable* drawable, const OdDbObjectId& id, OdGsMarker marker);
  // Pushes a node with the id and no drawable.
  void addNodeById(const OdDbObjectId& id, OdGsMarker marker);
  // Releases every node's drawable and frees the nodes.
  void clear();
  // The path of the ids, outermost first: clears, then pushes the owner of the first id (opened
  // for read), each id but the last with marker 0, and the last with the marker. OdError 5 for
  // no ids.
  void setFromIds(const OdDbObjectIdArray& ids, OdGsMarker marker);

  // The innermost node; null for an empty path.
  const Node* head() const { return m_pHead.get(); }
  bool isEmpty() const { return !m_pHead; }

private:
  std::unique_ptr<Node> m_pHead;
};
