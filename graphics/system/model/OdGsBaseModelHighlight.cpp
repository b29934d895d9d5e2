// The highlight walk of the model: a drawable path is walked down the cache nodes, the
// highlighted subentities are kept in the entity nodes' highlight branches and the containers
// count their highlighted entities; then the views redraw the region of the drawable, or the
// drawable is regenerated when the device cannot redraw highlighting by region.

#include "graphics/system/model/OdGsBaseModel.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiPathNode.h"

#include <vector>

namespace {

using Elements = std::vector<const OdGiPathNode*>;

class HighlightWalk {
public:
  HighlightWalk(OdGsBaseModel& model, bool on) : m_model(model), m_on(on) {}

  bool markersChanged = false;
  bool highlightChanged = false;

  // The node of the element's drawable, made when it has none; null when it does not open.
  OdGsNode* nodeForElement(const OdGiPathNode& element) const {
    OdGiDrawablePtr opened;
    const OdGiDrawable* drawable = element.transientDrawable();
    if (!drawable) {
      opened = m_model.open(element.persistentDrawableId());
      drawable = opened.get();
    }
    return drawable ? m_model.newNode(const_cast<OdGiDrawable*>(drawable)) : nullptr;
  }

  bool highlightElements(const Elements& e, std::size_t i) {
    OdGsNode* q = nodeForElement(*e[i]);
    if (!q)
      return false;
    if (q->hasFlag(OdGsContainerNode::kContainerNode)) {
      if (i != 0)
        return false;
      const OdUInt32 delta = e.size() == 1 ? 0 : (highlightElements(e, 1) ? 1 : 0);
      return static_cast<OdGsContainerNode*>(q)->adjustHighlightedCount(delta, m_on, e.size() == 1);
    }
    if (q->nodeType() == OdGsNode::kBlockNodeType ||
        (m_on && q->hasFlag(OdGsNode::kHighlightedWhole)))
      return false;
    auto* entity = dynamic_cast<OdGsEntityNode*>(q);
    if (!entity)
      return false;
    if (i + 1 == e.size()) {
      const bool before = entity->hasFlag(OdGsNode::kHighlighted);
      if (highlightLeaf(*entity, e[i]->selectionMarker()))
        markersChanged = true;
      return highlightSwitched(*entity, before);
    }
    if (entity->isReference() && namesBlockOf(*entity, *e[i + 1])) {
      // The reference's own element, then what lies inside its block; the block elements of
      // nested references are left out (never the last element).
      Elements passed{e[i]};
      for (std::size_t k = i + 2; k < e.size(); ++k)
        if (k + 1 == e.size() || !isBlockElement(*e[k]))
          passed.push_back(e[k]);
      return highlightEntity(*entity, passed, 0);
    }
    return highlightEntity(*entity, e, i);
  }

private:
  bool highlightSwitched(const OdGsNode& node, bool before) {
    if (node.hasFlag(OdGsNode::kHighlighted) == before)
      return false;
    highlightChanged = true;
    return true;
  }

  // Whether the element names the reference's block node (by id when it has one).
  static bool namesBlockOf(const OdGsEntityNode& reference, const OdGiPathNode& element) {
    const OdGsNode* block = reference.blockNode();
    if (!block)
      return false;
    if (OdDbStub* id = element.persistentDrawableId())
      return block->isDrawableById() && block->drawableId() == id;
    return !block->isDrawableById() && block->drawableKey() == element.transientDrawable();
  }

  // Whether the element's drawable already has a block node of this model. Elements are not
  // given nodes for the question.
  bool isBlockElement(const OdGiPathNode& element) const {
    OdGiDrawablePtr opened;
    const OdGiDrawable* drawable = element.transientDrawable();
    if (!drawable) {
      opened = m_model.open(element.persistentDrawableId());
      drawable = opened.get();
    }
    const auto* node = drawable ? dynamic_cast<const OdGsNode*>(drawable->gsNode()) : nullptr;
    return node && node->baseModel() == &m_model && node->nodeType() == OdGsNode::kBlockNodeType;
  }

  // A branch for the node's drawable, by id or by the opened drawable.
  static OdGsHighlightBranchPtr newBranch(const OdGsEntityNode& node, OdGsMarker marker) {
    if (node.isDrawableById())
      return OdGsHighlightBranch::create(node.drawableId(), marker);
    const OdGiDrawablePtr drawable = node.underlyingDrawable();
    return OdGsHighlightBranch::create(drawable.get(), marker);
  }

  static OdGsHighlightBranch* childOf(OdGsHighlightBranch& branch, const OdGiPathNode& element,
                                      bool add) {
    if (OdDbStub* id = element.persistentDrawableId())
      return add ? branch.addChild(id) : branch.findChild(id);
    return add ? branch.addChild(element.transientDrawable())
               : branch.findChild(element.transientDrawable());
  }

  static bool isBare(const OdGsHighlightBranch& branch) {
    return branch.markers().isEmpty() && branch.children().isEmpty();
  }

  // The elements from `first` on: the entity's own first, then those below it.
  bool highlightEntity(OdGsEntityNode& q, const Elements& f, std::size_t first) {
    const OdGsMarker marker = f[first]->selectionMarker();
    OdGsHighlightBranch* branch = q.highlightBranch();
    const bool before = q.hasFlag(OdGsNode::kHighlighted);
    if (branch && m_on) {
      addBranchPath(*branch, f, first + 1);
      return false;
    }
    if (branch) {
      removeBranchPath(*branch, f, first);
      if (isBare(*branch)) {
        q.setHighlightBranch(nullptr);
        q.highlight(false, true);
      }
      return highlightSwitched(q, before);
    }
    if (!m_on)
      return false;
    const OdGsHighlightBranchPtr created = newBranch(q, marker);
    if (created.isNull())
      return false;
    if (marker > 0)
      markersChanged = true;
    addBranchPath(*created, f, first + 1);
    q.setHighlightBranch(created.get());
    q.highlight(true, false);
    return highlightSwitched(q, before);
  }

  void addBranchPath(OdGsHighlightBranch& start, const Elements& f, std::size_t from) {
    OdGsHighlightBranch* branch = &start;
    for (std::size_t k = from; k < f.size() && branch; ++k) {
      const OdUInt32 children = branch->children().length();
      OdGsHighlightBranch* child = childOf(*branch, *f[k], true);
      if (branch->children().length() != children)
        highlightChanged = true;
      const OdGsMarker marker = f[k]->selectionMarker();
      if (child && marker > 0 && child->addMarker(marker))
        markersChanged = true;
      branch = child;
    }
  }

  void removeBranchPath(OdGsHighlightBranch& branch, const Elements& f, std::size_t from) {
    const OdGsMarker marker = f[from]->selectionMarker();
    if (marker > 0 && branch.removeMarker(marker))
      markersChanged = true;
    if (from + 1 >= f.size())
      return;
    OdGsHighlightBranch* child = childOf(branch, *f[from + 1], false);
    if (!child)
      return;
    removeBranchPath(*child, f, from + 1);
    if (isBare(*child)) {
      branch.removeChild(child);
      highlightChanged = true;
    }
  }

  // Whether the number of highlighted markers changed.
  bool highlightLeaf(OdGsEntityNode& q, OdGsMarker marker) {
    const auto markerCount = [&q]() -> OdUInt32 {
      return q.highlightBranch() ? q.highlightBranch()->markers().length() : 0;
    };
    const OdUInt32 before = markerCount();
    if (marker <= 0) {
      q.highlight(m_on, true);
    } else {
      if (q.hasFlag(OdGsNode::kHighlightedWhole))
        return false;
      OdGsHighlightBranch* branch = q.highlightBranch();
      if (m_on) {
        if (branch)
          branch->addMarker(marker);
        else
          q.setHighlightBranch(newBranch(q, marker).get());
      } else if (branch) {
        branch->removeMarker(marker);
        if (isBare(*branch))
          q.setHighlightBranch(nullptr);
      }
      q.highlight(q.highlightBranch() != nullptr, false);
    }
    return markerCount() != before;
  }

  OdGsBaseModel& m_model;
  const bool m_on;
};

} // namespace

void OdGsBaseModel::highlight(const OdGiPathNode& path, bool highlightOn, const OdGsView*) {
  Elements elements;
  for (const OdGiPathNode* element = &path; element; element = element->parent())
    elements.insert(elements.begin(), element);
  HighlightWalk walk(*this, highlightOn);
  walk.highlightElements(elements, 0);

  const OdGiPathNode& targetElement = *elements[elements.size() >= 2 ? 1 : 0];
  OdGsNode* target = walk.nodeForElement(targetElement);
  if (!target || !(walk.markersChanged || walk.highlightChanged))
    return;

  // Region redraw where the device redraws highlighting by region.
  const OdGsBaseVectorizeDevice* device = firstViewDevice();
  if (device &&
      (!walk.highlightChanged || (device->flags() & OdGsBaseVectorizeDevice::kModelFlag3)) &&
      (!walk.markersChanged || (device->flags() & OdGsBaseVectorizeDevice::kModelFlag4))) {
    const auto* entity = dynamic_cast<const OdGsEntityNode*>(target);
    // A copy: the views are not ours to trust while they redraw.
    const OdArray<ViewRef, OdMemoryAllocator<ViewRef>> views = m_views;
    for (const ViewRef& ref : views) {
      OdGeExtents3d extents;
      if (target->viewExtents(ref.view, extents))
        ref.view->invalidateExtents(extents, target->maxLineweightUsed());
      else if (entity && entity->isReference())
        ref.view->invalidateDrawable(targetElement);
    }
    return;
  }

  // Otherwise the drawable is regenerated.
  const OdGiDrawablePtr drawable = target->underlyingDrawable();
  if (drawable.isNull())
    return;
  OdGiDrawablePtr parent;
  if (elements.size() >= 2) {
    if (const OdGiDrawable* root = elements[0]->transientDrawable())
      parent = const_cast<OdGiDrawable*>(root);
    else
      parent = open(elements[0]->persistentDrawableId());
  }
  onModified(drawable.get(), parent.get());
}
