/*
 * Maps an HRESULT to a symbolic name and a short description, both taken from one table that is
 * searched from the top. Codes outside the table get fixed fallback texts, so neither lookup
 * returns null.
 */
#include "platform/d3d9/WinD3d9.h"

namespace {

struct ErrorText {
  HRESULT hr;
  const char* name;
  const char* description;
};

// A new code needs only a row here, as both lookups go through find(). The first match wins, so a
// duplicate code further down would never be reached.
constexpr ErrorText kErrors[] = {
    {S_OK, "S_OK", "No error occurred"},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST", "Device lost"},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET", "Device not reset"},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", "Not available"},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL", "Invalid call"},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALDXERROR", "Driver internal error"},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY", "Out of video memory"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Ran out of memory"},
    {E_POINTER, "E_POINTER", "Invalid pointer"},
    {E_FAIL, "E_FAIL", "An undetermined error occurred"},
};

const ErrorText* find(HRESULT hr) {
  for (const ErrorText& error : kErrors)
    if (error.hr == hr)
      return &error;
  return nullptr;
}

} // namespace

const char* lumdex::d3d9::errorName(HRESULT hr) {
  const ErrorText* error = find(hr);
  return error ? error->name : "Unknown";
}

const char* lumdex::d3d9::errorDescription(HRESULT hr) {
  const ErrorText* error = find(hr);
  return error ? error->description : "n/a";
}
