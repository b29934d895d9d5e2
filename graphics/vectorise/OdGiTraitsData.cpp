#include "graphics/vectorise/OdGiTraitsData.h"

OdGiRenderSettingsTraitsData::~OdGiRenderSettingsTraitsData() = default;
