#pragma once
// Path and environment helpers shared by the default host services and their validator.

#include "runtime/text/OdString.h"

// The environment variable's value as UTF-16; empty when unset.
OdString oddbHostEnvironmentText(const char* name);
// The path with every "\" turned into "/".
OdString oddbHostWithSlashes(const OdString& path);
// The name inside the folder, one "/" between them; the name alone for an empty folder.
OdString oddbHostJoinFolder(const OdString& folder, const OdString& name);
