// Modules the loader must refuse: BAD_PLUGIN_KIND 1 has no entry function,
// 2 answers with another interface version.
#include "TestPlugin.h"

#if BAD_PLUGIN_KIND == 1
extern "C" __attribute__((visibility("default"))) int not_a_plugin_entry() { return 0; }
#else
TEST_PLUGIN_ENTRY(uint32_t, const ZamoHostApi*) {
    static ZamoPluginModule module{sizeof(ZamoPluginModule), ZAMO_PLUGIN_ABI + 1, 0, nullptr, nullptr};
    return &module;
}
#endif
