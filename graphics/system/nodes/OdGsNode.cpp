/*
 * Ties a cache node to its drawable and to its model. The constructor records only the key, an id
 * or a pointer; setToDrawable then makes the link in both directions and enters the node in the
 * model's list, and the destructor undoes the drawable's side through detachFromDrawable.
 * Drawables held by id are opened through the model whenever they are needed, so callers must
 * expect a null result. The remaining virtual methods are neutral defaults for node kinds that
 * cache nothing of the sort.
 */
#include "graphics/system/nodes/OdGsNode.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/model/OdGsStubQueries.h"
#include "graphics/system/nodes/OdGsNodeAllocator.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"
#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdGsNode, OdGsCache, nullptr)

void* OdGsNode::operator new(std::size_t size) {
  return odgsAllocNode(size);
}

void OdGsNode::operator delete(void* block) noexcept {
  odgsReleaseNode(block);
}

OdGsNode::OdGsNode(OdGsBaseModel* model, const OdGiDrawable* drawable) : m_pModel(model) {
  if (!drawable)
    return;
  // A persistent drawable is remembered by id and reopened on demand; for any other the pointer is
  // kept uncounted, so the drawable has to outlive the node or be forgotten first.
  if (drawable->isPersistent()) {
    m_pDrawable = drawable->id();
    m_nFlags |= kDrawableById;
  } else {
    m_pDrawable = const_cast<OdGiDrawable*>(drawable);
  }
}

OdGsNode::~OdGsNode() {
  if (hasFlag(kBoundToDrawable))
    detachFromDrawable();
}

void OdGsNode::describe(OdGiDrawableDesc& desc) const noexcept {
  desc.m_persistId = drawableId();
  desc.m_pDrawable = isDrawableById() ? nullptr : static_cast<const OdGiDrawable*>(m_pDrawable);
}

OdGsModel* OdGsNode::model() const {
  return m_pModel;
}

OdSmartPtr<OdGiDrawable> OdGsNode::underlyingDrawable() const {
  if (!m_pDrawable)
    return OdGiDrawablePtr();
  if (isDrawableById())
    return m_pModel ? m_pModel->open(static_cast<OdDbStub*>(m_pDrawable)) : OdGiDrawablePtr();
  return OdGiDrawablePtr(static_cast<OdGiDrawable*>(m_pDrawable));
}

bool OdGsNode::extents(OdGeExtents3d&) const {
  return false;
}

void OdGsNode::update(OdGsUpdateContext&, OdGsContainerNode*, OdSiSpatialIndex*) {}

void OdGsNode::display(OdGsDisplayContext&) {}

void OdGsNode::applyLayerChanges(OdGsViewImpl&) {}

void OdGsNode::highlight(bool on, bool whole) {
  setFlags(kHighlighted, on);
  // Switching off clears both bits, even when whole is true.
  setFlags(kHighlightedWhole, on && whole);
}

void OdGsNode::destroySubitems() {}

namespace {
// A depth, not a bool, so that nested scopes work: the flag holds until the outermost scope ends.
// Being per thread, it does not affect nodes deleted on other threads.
thread_local int tTeardownDepth = 0;
} // namespace

bool OdGsNode::isTearingDown() noexcept {
  return tTeardownDepth > 0;
}

OdGsNode::TeardownScope::TeardownScope() noexcept {
  ++tTeardownDepth;
}

OdGsNode::TeardownScope::~TeardownScope() {
  --tTeardownDepth;
}

bool OdGsNode::viewExtents(const OdGsView* view, OdGeExtents3d& result) const {
  return view ? false : extents(result);
}

OdInt32 OdGsNode::maxLineweightUsed() const {
  return 0;
}

void OdGsNode::setToDrawable(OdGiDrawable* drawable) {
  m_nFlags |= kBoundToDrawable; // set first: a throwing setGsNode leaves the destructor to undo it
  drawable->setGsNode(this);
  if (!drawable->isPersistent())
    m_nFlags |= kInvalid;
  // Linked last, so a setGsNode that throws leaves the node outside the model's list.
  if (m_pModel)
    m_pModel->linkNode(this);
}

// Leaves m_pDrawable null on every path, which makes a second call, such as the destructor's,
// return at once although kBoundToDrawable is still set.
void OdGsNode::detachFromDrawable() {
  if (!m_pDrawable)
    return;
  // The drawable the model is being told of the erasure of does not open by its id any more:
  // its link is cleared directly.
  if (OdGiDrawable* erasing = m_pModel ? m_pModel->drawableBeingErased() : nullptr) {
    // The keys compare alike for both ways of holding a drawable: ids for persistent ones,
    // addresses for the others.
    if (drawableKeyOf(erasing) == m_pDrawable) {
      if (erasing->gsNode() == this)
        erasing->setGsNode(nullptr);
      m_pDrawable = nullptr;
      return;
    }
  }
  // Null when the id no longer opens; there is then no link to clear and the key is just dropped.
  const OdGiDrawablePtr drawable = underlyingDrawable();
  if (!drawable.isNull())
    clearDrawableLink(drawable.get(), drawableId(), this, m_pModel);
  m_pDrawable = nullptr;
}

void OdGsNode::clearDrawableLink(OdGiDrawable* drawable, OdDbStub* stub, OdGsNode* node,
                                 OdGsBaseModel* model) {
  if (!drawable->gsNode())
    return;
  if (drawable->gsNode() != node && stub &&
      (odgsStubFlags(stub) & OdGsStubQueries::kRedirected) != 0) {
    // The node may belong to the object of the unredirected stub.
    struct Restore {
      OdDbStub* stub;
      ~Restore() { odgsSetStubFlags(stub, OdGsStubQueries::kRedirected); }
    };
    OdGiDrawablePtr own;
    {
      // With the flag off, opening the stub gives its own object instead of the one it is
      // redirected to.
      odgsClearStubFlags(stub, OdGsStubQueries::kRedirected);
      const Restore restore{stub};
      own = model ? model->open(stub) : OdGiDrawablePtr();
    }
    if (!own.isNull() && own->gsNode() == node)
      own->setGsNode(nullptr);
  }
  drawable->setGsNode(nullptr);
}
