#pragma once
// The wiring of the conveyor: every stage has an input, to which sources (outputs of earlier
// stages) are added, and an output, which is given the destination geometry of the next stage.
// A source draws straight into the geometry its output was given, so a chain is a set of
// pointers and costs one virtual call per stage. Nothing counts the links: the owner tears a
// chain down as a whole, or unlinks first.
//
// OdGiConveyorNodeImpl<Node, Interface> is the template of every concrete node: Node derives
// from it and from OdGiConveyorGeometry (its own geometry, where its sources draw). A node may
// bypass itself by answering another input geometry (Node::inputGeometry, usually its
// destination) and relinking its sources when that changes. OdGiConveyorEntryPoint is where a
// producer starts a chain; OdGiConveyorConnector a junction whose destination can be swapped for
// all its sources at once.

#include "graphics/vectorise/OdGiConveyorGeometry.h"
#include "graphics/vectorise/conveyor/OdGiEmptyGeometry.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"

class OdGiConveyorContext;
class OdGiConveyorOutput;

class OdGiConveyorInput {
public:
  virtual void addSourceNode(OdGiConveyorOutput& sourceNode) = 0;
  virtual void removeSourceNode(OdGiConveyorOutput& sourceNode) = 0;

protected:
  ~OdGiConveyorInput() = default;
};

class OdGiConveyorOutput {
public:
  virtual void setDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
  virtual OdGiConveyorGeometry& destGeometry() const = 0;

protected:
  ~OdGiConveyorOutput() = default;
};

using OdGiConveyorOutputArray =
    OdArray<OdGiConveyorOutput*, OdMemoryAllocator<OdGiConveyorOutput*>>;

class OdGiConveyorNode : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiConveyorNode);

public:
  virtual OdGiConveyorInput& input() = 0;
  virtual OdGiConveyorOutput& output() = 0;
};
using OdGiConveyorNodePtr = OdSmartPtr<OdGiConveyorNode>;

template <class TNode, class TInterface = OdGiConveyorNode>
class OdGiConveyorNodeImpl : public TInterface,
                             public OdGiConveyorInput,
                             public OdGiConveyorOutput {
public:
  OdGiConveyorInput& input() override { return *this; }
  OdGiConveyorOutput& output() override { return *this; }

  // Appends the source (a source added twice is listed twice) and points it at the input
  // geometry.
  void addSourceNode(OdGiConveyorOutput& sourceNode) override {
    m_sources.append(&sourceNode);
    sourceNode.setDestGeometry(node().inputGeometry());
  }
  // Removes the first entry of the source, if any, and points the source at odgiEmptyGeometry.
  void removeSourceNode(OdGiConveyorOutput& sourceNode) override {
    OdGiConveyorOutputArray::size_type index = 0;
    if (!m_sources.find(&sourceNode, index))
      return;
    m_sources.removeAt(index);
    sourceNode.setDestGeometry(odgiEmptyGeometry);
  }
  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    m_pDestGeom = &destGeometry;
    relinkSources(node().inputGeometry());
  }
  OdGiConveyorGeometry& destGeometry() const override { return *m_pDestGeom; }

  // Stores the destination without telling any source.
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) {
    m_pDestGeom = &destGeometry;
  }
  // Stored for the concrete node's use.
  virtual void setDrawContext(OdGiConveyorContext* drawContext) { m_pDrawCtx = drawContext; }

  // Gives every source, in list order, the geometry.
  void relinkSources(OdGiConveyorGeometry& geometry) {
    for (OdGiConveyorOutputArray::size_type i = 0; i < m_sources.length(); ++i)
      m_sources[i]->setDestGeometry(geometry);
  }
  // The geometry sources are linked to: the node's own unless Node answers otherwise.
  OdGiConveyorGeometry& inputGeometry() { return static_cast<TNode&>(*this); }
  const OdGiConveyorOutputArray& sources() const { return m_sources; }
  OdGiConveyorContext* drawContext() const { return m_pDrawCtx; }

protected:
  OdGiConveyorNodeImpl() : m_sources(1, 1) {}
  OdGiConveyorNodeImpl(const OdGiConveyorNodeImpl&) = delete;
  OdGiConveyorNodeImpl& operator=(const OdGiConveyorNodeImpl&) = delete;

  TNode& node() { return static_cast<TNode&>(*this); }

  OdGiConveyorOutputArray m_sources;
  OdGiConveyorContext* m_pDrawCtx = nullptr;
  OdGiConveyorGeometry* m_pDestGeom = &odgiEmptyGeometry;
};

// Where a producer starts a chain: it draws into destGeometry.
class OdGiConveyorEntryPoint : public OdGiConveyorOutput {
public:
  OdGiConveyorEntryPoint() = default;
  virtual ~OdGiConveyorEntryPoint() = default;
  OdGiConveyorEntryPoint(const OdGiConveyorEntryPoint&) = delete;
  OdGiConveyorEntryPoint& operator=(const OdGiConveyorEntryPoint&) = delete;

  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override { m_pDestGeom = &destGeometry; }
  OdGiConveyorGeometry& destGeometry() const override { return *m_pDestGeom; }

private:
  OdGiConveyorGeometry* m_pDestGeom = &odgiEmptyGeometry;
};

// A junction without geometry: its sources draw straight into its destination.
class OdGiConveyorConnector : public OdGiConveyorInput, public OdGiConveyorOutput {
public:
  OdGiConveyorConnector() = default;
  virtual ~OdGiConveyorConnector() = default;
  OdGiConveyorConnector(const OdGiConveyorConnector&) = delete;
  OdGiConveyorConnector& operator=(const OdGiConveyorConnector&) = delete;

  void addSourceNode(OdGiConveyorOutput& sourceNode) override;
  // The removed source keeps the destination it had.
  void removeSourceNode(OdGiConveyorOutput& sourceNode) override;
  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override;
  OdGiConveyorGeometry& destGeometry() const override { return *m_pDestGeom; }
  const OdGiConveyorOutputArray& sources() const { return m_sources; }

private:
  OdGiConveyorOutputArray m_sources;
  OdGiConveyorGeometry* m_pDestGeom = &odgiEmptyGeometry;
};
