#pragma once
// Views that carry their vectorizers. OdGsBaseViewVectorizer is a view that is its own single
// vectorizer (what the "OdGsViewImpl" class creates). OdGsBaseVectorizeViewJoin<T> embeds one
// vectorizer of class T and answers objectToDeviceMatrix from it; OdGsBaseVectorizeViewJoinMT<T>
// adds a pool of hidden clone views whose vectorizers draw for this view, one more for each
// vectorizer taken at once.

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "runtime/objects/OdError.h"

class OdGsBaseViewVectorizer : public OdGsBaseVectorizeView, public OdGsBaseVectorizer {
public:
  OdGsBaseViewVectorizer();
  ~OdGsBaseViewVectorizer() override;

  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;
  OdRxClass* getRxClass() const override;
  OdInt32 maxVectorizers() const override { return 1; }
  OdGsBaseVectorizer* getVectorizer(bool) override { return this; }
  void releaseVectorizer(OdGsBaseVectorizer*) override {}

  // A new counted view of this class (the pseudo-constructor of "OdGsViewImpl").
  static OdRxObjectPtr pseudoConstructor();

protected:
  void clearLinetypeCache() override { linetyper().dropCache(); }
};

// A view joined with one vectorizer of class T.
template <class T>
class OdGsBaseVectorizeViewJoin : public OdGsBaseVectorizeView, public T {
public:
  OdGsBaseVectorizeViewJoin() { T::setView(static_cast<OdGsBaseVectorizeView*>(this)); }

  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override {
    if (OdRxObjectPtr found = OdGsBaseVectorizeView::queryProtocol(protocolClass))
      return found;
    return T::queryProtocol(protocolClass);
  }
  OdRxClass* getRxClass() const override { return OdGsBaseVectorizeView::getRxClass(); }
  // The embedded vectorizer's model transform included.
  OdGeMatrix3d objectToDeviceMatrix() const override {
    return T::eyeToOutputTransform() * T::modelToViewProc().modelToEyeTransform();
  }
  void updateDeviceGeometry() override {}
  OdInt32 maxVectorizers() const override { return 1; }
  OdGsBaseVectorizer* getVectorizer(bool) override { return this; }
  void releaseVectorizer(OdGsBaseVectorizer*) override {}

protected:
  void clearLinetypeCache() override { T::linetyper().dropCache(); }
};

// A view joined with a vectorizer of class T and a pool of clone views for further ones.
template <class T>
class OdGsBaseVectorizeViewJoinMT : public OdGsBaseVectorizeViewJoin<T> {
public:
  using Join = OdGsBaseVectorizeViewJoin<T>;

  // 4 while the device asks for multithreaded work, else 1.
  OdInt32 maxVectorizers() const override {
    const OdGsBaseVectorizeDevice* device = this->baseDevice();
    return device && (device->options() & OdGsBaseVectorizeDevice::kMtRegen) ? 4 : 1;
  }

  OdGsBaseVectorizer* getVectorizer(bool) override {
    const OdInt32 users = m_users++;
    if (users == 0)
      return this;
    while (static_cast<OdInt32>(m_pool.length()) < users) {
      OdGsClientViewInfo& info = this->clientInfo();
      const OdInt32 savedId = info.viewportId;
      const OdUInt32 savedFlags = info.viewportFlags;
      info.viewportId = static_cast<OdInt32>(this->viewId());
      info.viewportFlags |= OdGsClientViewInfo::kSetViewportId;
      OdGsViewPtr clone;
      try {
        clone = this->cloneView(false, false);
      } catch (...) {
        info.viewportId = savedId;
        info.viewportFlags = savedFlags;
        throw;
      }
      info.viewportId = savedId;
      info.viewportFlags = savedFlags;
      auto* pooled = dynamic_cast<OdGsBaseVectorizeViewJoinMT*>(clone.get());
      if (!pooled)
        throw OdError(eNotThatKindOfClass);
      static_cast<T&>(*pooled).setView(static_cast<OdGsBaseVectorizeView*>(this));
      m_pool.append(clone);
    }
    const OdGsViewPtr& entry = m_pool[static_cast<OdUInt32>(users - 1)];
    return &static_cast<T&>(*dynamic_cast<OdGsBaseVectorizeViewJoinMT*>(entry.get()));
  }

  void releaseVectorizer(OdGsBaseVectorizer*) override {
    if (m_users > 0)
      --m_users;
  }

  OdUInt32 poolSize() const { return m_pool.length(); }

private:
  OdArray<OdGsViewPtr, OdObjectsAllocator<OdGsViewPtr>> m_pool;
  OdInt32 m_users = 0;
};

using OdGsBaseVectorizeViewMT = OdGsBaseVectorizeViewJoinMT<OdGsBaseVectorizer>;
