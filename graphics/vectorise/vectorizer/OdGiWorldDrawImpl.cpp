#include "graphics/vectorise/vectorizer/OdGiWorldDrawImpl.h"

#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"

OdGiWorldDrawImpl::OdGiWorldDrawImpl() : m_pDrawContext(&odgiDummyContext()) {}
