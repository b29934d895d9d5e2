/*
 * Makes one object both the view and its only vectorizer: the constructor points the vectorizer
 * half at the view half, and a protocol query asks the view half first and the vectorizer half
 * only when that finds nothing.
 */
#include "graphics/system/view/OdGsBaseViewVectorizer.h"

#include "runtime/objects/RxObjectImpl.h"

OdGsBaseViewVectorizer::OdGsBaseViewVectorizer() {
  OdGsBaseVectorizer::setView(static_cast<OdGsBaseVectorizeView*>(this));
}

OdGsBaseViewVectorizer::~OdGsBaseViewVectorizer() = default;

OdRxObjectPtr OdGsBaseViewVectorizer::queryProtocol(const OdRxClass* protocolClass) const {
  if (OdRxObjectPtr found = OdGsBaseVectorizeView::queryProtocol(protocolClass))
    return found;
  return OdGsBaseVectorizer::queryProtocol(protocolClass);
}

OdRxClass* OdGsBaseViewVectorizer::getRxClass() const {
  return OdGsBaseVectorizeView::getRxClass();
}

OdRxObjectPtr OdGsBaseViewVectorizer::pseudoConstructor() {
  return OdRxObjectImpl<OdGsBaseViewVectorizer, OdGsViewImpl>::createObject();
}
