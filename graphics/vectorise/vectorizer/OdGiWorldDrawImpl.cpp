#include "graphics/vectorise/vectorizer/OdGiWorldDrawImpl.h"

#include "graphics/vectorise/OdGiContext.h"

OdGiWorldDrawImpl::OdGiWorldDrawImpl() : m_pDrawContext(&odgiDummyContext()) {}
