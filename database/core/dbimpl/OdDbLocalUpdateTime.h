#pragma once
// The drawing's last-update time in local time, kept out of the database's class header so that
// its few users do not rebuild every includer of it.

#include "runtime/values/OdJulianDateTime.h"

class OdDbDatabase;

// The stored last-update time (TDUUPDATE) converted from universal to local time; what stored
// indexes compare their own date with. A date the conversion cannot place keeps what it reached.
OdJulianDateTime oddbLocalUpdateTime(const OdDbDatabase* database);
