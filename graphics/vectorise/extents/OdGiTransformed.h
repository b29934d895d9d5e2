#pragma once
// OdGiTransformed<T>: a world draw (T derives from OdGiWorldDrawImpl) with the model transform
// stack: a linked list of the composed model-to-world matrices, top first, each keeping its
// inverse once it was asked for.

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeVector3d.h"

template <class T>
class OdGiTransformed : public T {
public:
  OdGiTransformed() = default;
  ~OdGiTransformed() override {
    while (m_pTop)
      dropTop();
  }
  OdGiTransformed(const OdGiTransformed&) = delete;
  OdGiTransformed& operator=(const OdGiTransformed&) = delete;

  // The top matrix, the identity when the stack is empty.
  void getModelToWorldTransform(OdGeMatrix3d& transform) const override {
    transform = m_pTop ? m_pTop->matrix : OdGeMatrix3d::kIdentity;
  }
  // The inverse of the top matrix, computed on first use and kept; the identity when empty.
  void getWorldToModelTransform(OdGeMatrix3d& transform) const override {
    if (!m_pTop) {
      transform = OdGeMatrix3d::kIdentity;
      return;
    }
    if (!m_pTop->inverseComputed) {
      m_pTop->inverse = m_pTop->matrix.inverse();
      m_pTop->inverseComputed = true;
    }
    transform = m_pTop->inverse;
  }
  // Pushes top × matrix (the matrix itself on an empty stack).
  void pushModelTransform(const OdGeMatrix3d& transform) override {
    auto* node =
        new Node{m_pTop ? m_pTop->matrix * transform : transform, OdGeMatrix3d(), false, m_pTop};
    m_pTop = node;
  }
  void pushModelTransform(const OdGeVector3d& normal) override {
    pushModelTransform(OdGeMatrix3d::planeToWorld(normal));
  }
  void popModelTransform() override {
    if (m_pTop)
      dropTop();
  }

  bool hasModelTransform() const { return m_pTop != nullptr; }

private:
  struct Node {
    OdGeMatrix3d matrix;
    OdGeMatrix3d inverse;
    bool inverseComputed;
    Node* next;
  };

  void dropTop() {
    Node* top = m_pTop;
    m_pTop = top->next;
    delete top;
  }

  mutable Node* m_pTop = nullptr;
};
