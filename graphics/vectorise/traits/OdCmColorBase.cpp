/*
 * Defines the colour interface's virtual destructor out of line, with default behaviour.
 */
#include "graphics/vectorise/traits/OdCmColorBase.h"

OdCmColorBase::~OdCmColorBase() = default;
