#pragma once
// The graphics cache's stub queries over the database's id stubs; the database module installs
// them at its start and removes them at its stop.

class OdGsStubQueries;

// The process-wide implementation (never deleted).
const OdGsStubQueries& oddbGsStubQueries() noexcept;
void oddbInstallGsStubQueries();
void oddbRemoveGsStubQueries();
