#include "database/entities/fonts/OdShxFont.h"
#include <gtest/gtest.h>
