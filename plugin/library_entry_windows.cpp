// Load-time entry of the Windows library. The C runtime has constructed the
// globals before DllMain runs and destroys them, pluginModule included, after
// DLL_PROCESS_DETACH.
#include "plugin/plugin_module.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // A failure leaves pluginModule empty; the library loads all the same.
  if (reason == DLL_PROCESS_ATTACH) ZUT::Module::Create(instance, pluginModule);
  return TRUE;
}
