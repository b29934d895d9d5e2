// The program: the framework's entry with the one application object.

#include "app/shell/LumdexApp.h"
#include "platform/mfc/AfxEntry.h"

CLumdexApp theApp;

int main(int argc, char** argv) {
  return lumdex::mfc::applicationMain(argc, argv);
}
