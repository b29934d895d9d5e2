#pragma once
// The view of devices that shade with materials: a vectorize view joined with the material
// vectorizer and its pool of further vectorizers.

#include "graphics/system/vectorizer/OdGsBaseMaterialVectorizer.h"
#include "graphics/system/view/OdGsBaseViewVectorizer.h"

using OdGsBaseMaterialViewMT = OdGsBaseVectorizeViewJoinMT<OdGsBaseMaterialViewPC>;
