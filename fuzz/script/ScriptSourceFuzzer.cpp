// Script engine: any source (text or bytes) compiles or reports a compile error, and any run
// ends, within its limits, with success or a runtime error; nothing else is harmed.
#include "framework/script/Script.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 65536)
        return 0;
    fw::script::Context context;
    context.addMethod("Echo", -1, [](const fw::script::Values &a) { return a; });
    fw::script::Script script;
    script.memoryLimit = 8u * 1024 * 1024;
    script.timeLimitMicroseconds = 20e3;
    script.setContext(&context);
    script.onPrint = [](const QString &) {};
    script.setSource(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (script.run())
        (void)script.run();
    return 0;
}
