// The selection walk of the graphics vectorizer: the area in eye coordinates, a selection node
// at the end of the conveyor, and the view's root drawables drawn through it. Everything the walk
// changes on the vectorizer is restored before it returns.

#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"

#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/query/OdGsViewQueryShape.h"
#include "graphics/system/vectorizer/OdSiSelectVisitor.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/OdGsSelectionReactor.h"
#include "graphics/vectorise/conveyor/OdGiEmptyGeometry.h"
#include "graphics/vectorise/perspective/OdGiPerspectivePreprocessor.h"
#include "graphics/vectorise/select/OdGiSelectProc.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"
#include "graphics/vectorise/xform/OdGiXform.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <cmath>
#include <utility>

namespace {

constexpr OdUInt32 kAwareSelection = 0x40;
constexpr OdUInt32 kStateSelectionNode = 0x4;
constexpr OdUInt32 kStateContainer = 0x200;
constexpr OdUInt32 kStateContainerDrawn = 0x20;

// The path of no drawable: what the reactor is probed with.
class EmptyPath : public OdGiPathNode {
public:
  const OdGiPathNode* parent() const override { return nullptr; }
  OdDbStub* persistentDrawableId() const override { return nullptr; }
  const OdGiDrawable* transientDrawable() const override { return nullptr; }
  OdGsMarker selectionMarker() const override { return -1; }
};

// A pipeline node made through its class (OdError 254 unregistered, 63 another class).
template <class Node>
OdSmartPtr<Node> newNode() {
  OdRxObjectPtr object = OdRxClassMembers::createInstanceOf(Node::classDescriptor());
  if (!object)
    throw OdError(eNotInitializedYet);
  return Node::castChecked(object.get());
}

// Adds the vectorizer's outputs as sources of the first node of the selection chain and gives
// them back their destinations when it goes.
class SelectionOutputRedirect {
public:
  SelectionOutputRedirect(OdGsBaseVectorizer& vectorizer, OdGiConveyorNode& firstNode)
      : m_firstNode(firstNode), m_output(vectorizer.output()),
        m_previous(&m_output.destGeometry()) {
    // The embranchment's first output carries the same geometry as the branch: it is muted for
    // the walk, so that every primitive reaches the chain once.
    OdGiConveyorOutput& second = vectorizer.drawContextOfBase();
    if (&second != &m_output) {
      m_second = &second;
      m_previousSecond = &second.destGeometry();
      second.setDestGeometry(odgiEmptyGeometry);
    }
    m_firstNode.input().addSourceNode(m_output);
  }
  ~SelectionOutputRedirect() {
    if (m_second)
      m_second->setDestGeometry(*m_previousSecond);
    m_firstNode.input().removeSourceNode(m_output);
    m_output.setDestGeometry(*m_previous);
  }
  SelectionOutputRedirect(const SelectionOutputRedirect&) = delete;
  SelectionOutputRedirect& operator=(const SelectionOutputRedirect&) = delete;

private:
  OdGiConveyorNode& m_firstNode;
  OdGiConveyorOutput& m_output;
  OdGiConveyorGeometry* m_previous;
  OdGiConveyorOutput* m_second = nullptr;
  OdGiConveyorGeometry* m_previousSecond = nullptr;
};

} // namespace

void OdSiSelectVisitor::visit(OdSiEntity* entity, bool) {
  auto* node = dynamic_cast<OdGsEntityNode*>(entity);
  if (!node || (node->hasFlag(OdGsEntityNode::kSkipDisplay) &&
                !node->hasFlag(OdGsNode::kSelectableWhenSkipped)))
    return;
  const OdGiDrawablePtr drawable = node->underlyingDrawable();
  if (drawable.isNull())
    return;
  if (!node->isReference())
    node->hitTest(*m_pVectorizer);
  else if (!m_bDrawsDirectly || !node->hitTest(*m_pVectorizer, *this, m_nMode))
    m_pVectorizer->draw(drawable.get());
}

void OdSiSelectVisitor::searchIndex(const OdGeExtents3d& containerExtents,
                                    const OdSiSpatialIndex& index, const OdGePoint2d* points,
                                    OdInt32 count) {
  OdGeExtents3d extents;
  index.extents(extents);
  if (containerExtents.isValidExtents())
    extents.addExt(containerExtents);
  OdGsQueryShapeStorage storage;
  const OdSiShape& shape = odgsViewQueryShape(storage, m_pVectorizer->view(), extents,
                                              OdUInt32(count > 0 ? count : 0), points);
  m_pQueryShape = &shape;
  struct ShapeReset {
    const OdSiShape*& shape;
    ~ShapeReset() { shape = nullptr; }
  } reset{m_pQueryShape};
  index.query(shape, *this);
}

void OdGsBaseVectorizer::selectByArea(const OdGePoint2d* points, OdInt32 count,
                                      OdGsSelectionReactor* reactor, OdInt32 mode) {
  OdGsViewImpl& gsView = view();
  beginVectorization();
  struct Ending {
    OdGsBaseVectorizer& vectorizer;
    ~Ending() { vectorizer.endVectorization(); }
  } ending{*this};

  // Probe the reactor once.
  const OdUInt32 savedAware = awareFlags();
  if (reactor) {
    const EmptyPath probe;
    if (reactor->reportPath(probe, viewport()) != OdGsSelectionReactor::kNotImplemented)
      setAwareFlags(awareFlags() | kAwareSelection);
  }
  struct AwareRestore {
    OdGsBaseVectorizer& vectorizer;
    OdUInt32 flags;
    ~AwareRestore() { vectorizer.setAwareFlags(flags); }
  } awareRestore{*this, savedAware};

  // The area in eye coordinates; a single pick becomes a square of one device unit.
  // The identity for a singular screen matrix.
  OdGeMatrix3d toEye;
  odgeProjectiveInverse(gsView.eyeToScreenMatrix(), toEye);
  const double z0 = gsView.isPerspective() ? gsView.projectionMatrix()(2, 3) : 0.0;
  OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>> area;
  auto addPoint = [&](double x, double y) {
    double eye[4];
    for (int row = 0; row < 4; ++row)
      eye[row] = toEye(row, 0) * x + toEye(row, 1) * y + toEye(row, 2) * z0 + toEye(row, 3);
    const double w = eye[3] != 0.0 ? eye[3] : 1.0;
    area.append(OdGePoint2d(eye[0] / w, eye[1] / w));
  };
  for (OdInt32 index = 0; index < count && points; ++index)
    addPoint(points[index].x, points[index].y);
  if (count == 1 && points)
    addPoint(points[0].x + 1.0, points[0].y + 1.0);

  // The selection node and, for a perspective view drawn through the conveyor, the perspective
  // nodes in front of it.
  OdSmartPtr<OdGiSelectProc> selectProc = newNode<OdGiSelectProc>();
  selectProc->setDrawContext(this);
  // The area's own count: a pick's square has two corners (the caller's count of 1 would leave
  // the node a single point, which selects nothing).
  selectProc->set(area.isEmpty() ? nullptr : area.asArrayPtr(), OdInt32(area.length()), mode,
                  reactor);
  selectProc->setDeviation(static_cast<const OdGiDeviation*>(this));

  const bool drawsDirectly = deviceQueryC();
  const OdGeMatrix3d savedDeviceTransform = deviceTransform();
  if (drawsDirectly) {
    OdGeMatrix3d worldToEye = getWorldToEyeTransform();
    if (gsView.isPerspective())
      worldToEye = gsView.perspectiveMatrix() * worldToEye;
    setDeviceTransform(worldToEye);
  }
  struct DeviceRestore {
    OdGsBaseVectorizer& vectorizer;
    bool replaced;
    OdGeMatrix3d transform;
    ~DeviceRestore() {
      if (replaced)
        vectorizer.setDeviceTransform(transform);
    }
  } deviceRestore{*this, drawsDirectly, savedDeviceTransform};

  OdSmartPtr<OdGiPerspectivePreprocessor> preprocessor;
  OdGiXformPtr perspective;
  OdGiConveyorNode* firstNode = selectProc.get();
  if (!drawsDirectly && gsView.isPerspective()) {
    preprocessor = newNode<OdGiPerspectivePreprocessor>();
    preprocessor->setDeviation(static_cast<const OdGiDeviation*>(this));
    preprocessor->setDrawContext(this);
    perspective = newNode<OdGiXform>();
    perspective->setTransform(gsView.perspectiveMatrix());
    perspective->input().addSourceNode(preprocessor->output());
    selectProc->input().addSourceNode(perspective->output());
    firstNode = preprocessor.get();
  }

  // The conveyor's output is in eye coordinates for the walk, where the area is.
  const OdGeMatrix3d savedOutputTransform = eyeToOutputTransform();
  setEyeToOutputTransform(OdGeMatrix3d());
  struct OutputTransformRestore {
    OdGsBaseVectorizer& vectorizer;
    OdGeMatrix3d transform;
    ~OutputTransformRestore() { vectorizer.setEyeToOutputTransform(transform); }
  } outputTransformRestore{*this, savedOutputTransform};

  OdGiConveyorNode* const savedNode = m_selectionNode;
  m_selectionNode = selectProc.get();
  struct NodeRestore {
    OdGiConveyorNode*& slot;
    OdGiConveyorNode* node;
    ~NodeRestore() { slot = node; }
  } nodeRestore{m_selectionNode, savedNode};

  const SelectionOutputRedirect redirect(*this, *firstNode);
  const OdUInt32 savedState = stateFlags();
  struct StateRestore {
    OdGsBaseVectorizer& vectorizer;
    OdUInt32 flags;
    ~StateRestore() { vectorizer.setStateFlags(flags); }
  } stateRestore{*this, savedState};
  setStateFlags(stateFlags() & ~kStateSelectionNode);

  // A root drawable with a built container is searched through the container's spatial index;
  // any other is drawn whole through the selection node. The index is queried with the area's
  // own count, as the node is given it (a pick's second corner counts).
  if (!regenAbort()) {
    for (OdGsViewImpl::DrawableHolder& holder : gsView.drawables()) {
      auto* node = static_cast<OdGsNode*>(gsView.rootNode(holder));
      auto* container = dynamic_cast<OdGsContainerNode*>(node);
      // A container whose entity list was never collected (no update yet) has an empty index:
      // its drawable is drawn whole instead.
      if (container && container->spatialIndex() &&
          container->hasFlag(OdGsContainerNode::kListBuilt)) {
        OdGiLocalDrawableDesc desc(drawableDescSlot());
        desc.m_persistId = container->drawableId();
        const OdGiDrawablePtr drawable =
            container->isDrawableById() ? OdGiDrawablePtr() : container->underlyingDrawable();
        desc.m_pDrawable = drawable.get();
        setStateFlags(stateFlags() | kStateContainer | kStateContainerDrawn);
        OdSiSelectVisitor visitor(this, reactor, mode, drawsDirectly);
        OdGeExtents3d extents;
        container->extents(extents);
        visitor.searchIndex(extents, *container->spatialIndex(),
                            area.isEmpty() ? nullptr : area.asArrayPtr(), OdInt32(area.length()));
      } else {
        setStateFlags(stateFlags() & ~kStateContainer);
        if (OdGiDrawablePtr drawable = gsView.openRootDrawable(holder))
          draw(drawable.get());
      }
      setStateFlags(stateFlags() & ~kStateContainerDrawn);
      if (regenAbort())
        break;
    }
  }
  selectProc->finishDrawable(OdGiSelectProc::kEndOfSelection);
}
