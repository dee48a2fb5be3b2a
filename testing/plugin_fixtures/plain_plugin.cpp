// PlainPlugin.so: a plug-in without "SetComponentSupplier".

extern "C" __attribute__((visibility("default"))) int PlainPluginValue() {
    return 1;
}
